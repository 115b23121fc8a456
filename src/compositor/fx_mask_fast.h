#pragma once
// The mask effects (2, 34 and 35) in packed lanes: SSE2, or AVX2 when the processor has
// it (blt::currentIsa), bit for bit the scalar arithmetic of BLTmaskValue and BLTmaskPixel (the band mask's
// chosen pixels as blt::pixelStep).
#include <cstdint>

#include "compositor/blend.h"

namespace fx {

// One call's clipped area: the first source and destination pixels, the mask surface, and
// the mask position of the area's first pixel; mask pixels outside the mask leave theirs.
struct MaskPass {
    const uint8_t* src;
    int64_t srcPitch;
    uint8_t* dst;
    int64_t dstPitch;
    const uint8_t* mask;
    int64_t maskPitch;
    int64_t cols, rows;
    int64_t mx0, my0;          // mask column and row under the area's first pixel
    int64_t mw, mh;            // mask surface size
    int32_t wb, wg, wr, bias;  // the weights and bias, as signed 16-bit values
    bool band;                 // effect 34: draw where lo <= v < hi or v >= top
    int32_t lo, hi, top;
    bool sequential;  // the destination is also read: one pixel after another, as written
};

void maskPassSse2(const blt::Blend& b, uint32_t key, const MaskPass& p);
void maskPassAvx2(const blt::Blend& b, uint32_t key, const MaskPass& p);
// The one the processor runs best (or the one the tests pinned with blt::useIsa).
void maskPass(const blt::Blend& b, uint32_t key, const MaskPass& p);

}  // namespace fx
