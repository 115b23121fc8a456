#pragma once
// The 5,000 script variables. Strings are stored inline across consecutive variables.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kVarCount = 5000;
extern std::array<int32_t, kVarCount> gVarTable;

// Bounded access: indices outside 0..4999 read 0 and write nothing.
inline int32_t SCRgetVar(int32_t i) { return (i >= 0 && i < kVarCount) ? gVarTable[std::size_t(i)] : 0; }
inline void SCRsetVar(int32_t i, int32_t v) {
    if (i >= 0 && i < kVarCount) gVarTable[std::size_t(i)] = v;
}
