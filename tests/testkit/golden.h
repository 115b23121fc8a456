#pragma once
// A picture against its golden, the one comparison the tests share; under GSX_UPDATE_GOLDEN=1
// the golden is written instead (look at each before committing it).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "testkit/frame.h"

namespace testkit {

struct Rect {
    int32_t x0, y0, x1, y1;
};
inline constexpr Rect kWholeFrame{0, 0, 800, 600};

// The pixels of A and B that differ inside R; the first of them in *fx, *fy.
int32_t differences(const Frame& a, const Frame& b, Rect r, int32_t* fx, int32_t* fy);

// Whether this run writes the goldens rather than comparing with them (GSX_UPDATE_GOLDEN=1).
bool updatingGoldens();

// Puts the golden picture at the path given (its folder is made first).
using GoldenWrite = std::function<void(const std::filesystem::path&)>;

// The pixels of GOT that differ from GOLDEN (alpha aside), -1 when either is missing (a test
// failure) or their sizes differ. When updating, WRITE (or PNG, GOT's bytes as dumped) makes the
// golden instead and 0 is returned.
int32_t goldenDifferences(const Frame& got, const GoldenWrite& write, const std::filesystem::path& golden);
int32_t goldenDifferences(const Frame& got, const std::string& png, const std::filesystem::path& golden);

// The same as a gtest expectation that no pixel differs, the first that does named; WHAT leads
// the messages. With R, only the pixels inside R are compared.
void expectGolden(const Frame& got, const GoldenWrite& write, const std::filesystem::path& golden,
                  const std::string& what = {});
void expectGolden(const Frame& got, const std::string& png, const std::filesystem::path& golden,
                  const std::string& what = {});
void expectGolden(const Frame& got, const std::string& png, const std::filesystem::path& golden, Rect r,
                  const std::string& what = {});

}  // namespace testkit
