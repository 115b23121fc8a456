#pragma once
// The pixel-exact hit test of a character under a screen position.
#include <cstdint>

// 0 for a miss, non-zero for a hit of character n at client position (mx, my).
uint32_t CHRhitTestAt(int32_t n, int32_t mx, int32_t my);
