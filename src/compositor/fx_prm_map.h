#pragma once
// The parameter-map effect's per-pixel pieces, shared with its tests.
#include <cstdint>

#include "compositor/blend.h"

// The table index a map pixel selects, with bit counts 0-8 and signed byte offsets.
uint32_t BLTprmMapIndex(uint32_t mapPixel, const int32_t bits[3], const int32_t offs[3]);
// The weight of a (toned) source pixel of alpha srcAlpha under entry alpha e.
int32_t BLTprmMapWeight(const blt::Blend& b, int32_t e, int32_t srcAlpha);
uint32_t BLTprmMapPixel(const blt::Blend& b, int32_t e, uint32_t s, uint32_t d);
