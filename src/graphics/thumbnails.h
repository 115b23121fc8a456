#pragma once
// The thumbnail buffers: 100 x 75 pixels, three bytes each (blue, green, red), row by row.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kThumbBytes = 100 * 75 * 3;
// The capture of the current page and the slot thumbnail shown by "ScrSnap".
extern std::array<uint8_t, kThumbBytes> gThumbCapture;
extern std::array<uint8_t, kThumbBytes> gThumbShown;
