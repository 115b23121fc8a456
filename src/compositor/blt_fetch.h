#pragma once
// How the kernels that read pixels at computed places (the palette's colours, the grid warp's
// samples) read them: one plain load each, or one packed gather per register (AVX2). Gathers
// are fast on some processors and slow on others, so each such kernel times both once on a
// small tile at its first use and keeps the faster for the whole run. GSX_FETCH=loads or
// GSX_FETCH=gather forces one; the tests pin one with useFetch. The choice is shown on the
// debug output.
#include <cstdint>
#include <optional>

namespace blt {

enum class Fetch : uint8_t { Loads, Gather };
enum class FetchUser : uint8_t { Palette, Warp };
constexpr int kFetchUsers = 2;

// One run of a kernel's trial tile read the given way.
using FetchTrial = void (*)(Fetch);

// The way that kernel reads: the pinned one, else the one GSX_FETCH forces, else the faster
// of the two as timed by trial on the first call (Loads without AVX2, where no gather exists).
// Safe from any thread; the trial runs once.
Fetch fetchFor(FetchUser who, FetchTrial trial);
// Pins one way for every kernel; std::nullopt gives back the run's own choice.
void useFetch(std::optional<Fetch> f);
const char* fetchName(Fetch f);

}  // namespace blt
