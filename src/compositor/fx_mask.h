#pragma once
// The mask effects' per-pixel arithmetic, shared with their tests.
#include <cstdint>

#include "compositor/blend.h"

// The mask value 0-255 of a mask pixel under weights p[0..2] (blue, green, red) and bias p[3].
int32_t BLTmaskValue(uint32_t maskPixel, const int32_t* p);
// Source pixel s over d weighted by the mask value v (effects 2 and 35); the key test is the
// caller's.
uint32_t BLTmaskPixel(const blt::Blend& b, int32_t v, uint32_t s, uint32_t d);
