// The plain kernel: an unscaled rectangle of one surface composed onto another.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/blt_fast.h"
#include "compositor/surface_record.h"

namespace {

// One pixel after another, reading each source pixel just before its destination is written:
// the order that overlapping rectangles of one surface rely on.
void drawSequential(const blt::Blend& b, uint32_t key, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp, int32_t w,
                    int32_t h) {
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t sv, dv;
            std::memcpy(&sv, s + y * sp + x * 4, 4);
            if (key != 0xFFFFFF && sv == key) continue;
            std::memcpy(&dv, d + y * dp + x * 4, 4);
            dv = blt::pixelStep(b, sv, dv);
            std::memcpy(d + y * dp + x * 4, &dv, 4);
        }
    }
}

}  // namespace

int32_t BLTdraw(const BltCall& call) {
    blt::R64 S, D;
    const int32_t early =
        blt::clipPlain(call.dstRect, call.dstClip, call.srcRect, call.srcBounds, call.dstSurf, call.srcSurf, S, D);
    if (early >= 0) return early;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    uint8_t* sp = src->pixels;
    uint8_t* dp = dst->pixels;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    const uint8_t* s0 = sp + S.t * src->pitch + S.l * 4;
    uint8_t* d0 = dp + D.t * dst->pitch + D.l * 4;
    const int32_t w = int32_t(D.r - D.l), h = int32_t(D.b - D.t);
    // A destination right of its source on the same rows of one surface must see the pixels
    // this call has already written, which neither the vector loops (they read ahead) nor a
    // row move (it reads the whole row first) would.
    if (sp == dp && S.t == D.t && D.l > S.l && D.l - S.l < w) {
        drawSequential(b, call.colourKey, s0, src->pitch, d0, dst->pitch, w, h);
        return 1;
    }
    blt::drawRows()(b, call.colourKey, s0, src->pitch, d0, dst->pitch, w, h);
    return 1;
}
