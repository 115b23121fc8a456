// The plain kernel: an unscaled rectangle of one surface composed onto another.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "graphics/surface.h"

namespace {

struct R64 {
    int64_t l, t, r, b;
    bool empty() const { return r <= l || b <= t; }
};

void clip(R64& adj, R64& rect, int64_t bl, int64_t bt, int64_t br, int64_t bb) {
    if (rect.l < bl) { adj.l += bl - rect.l; rect.l = bl; }
    if (rect.t < bt) { adj.t += bt - rect.t; rect.t = bt; }
    if (rect.r > br) { adj.r += br - rect.r; rect.r = br; }
    if (rect.b > bb) { adj.b += bb - rect.b; rect.b = bb; }
}
void clip(R64& adj, R64& rect, const RECT& b) { clip(adj, rect, b.left, b.top, b.right, b.bottom); }

// One pixel after another, reading each source pixel just before its destination is written:
// the order that overlapping rectangles of one surface rely on.
void drawSequential(const blt::Blend& b, uint32_t key, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp,
                    int32_t w, int32_t h) {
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

int32_t BLTdraw(GSX_BLT_ARGS) {
    if (!srcRect || !dstRect) return 0;
    R64 S{srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    R64 D{dstRect->left, dstRect->top, dstRect->left + (S.r - S.l), dstRect->top + (S.b - S.t)};
    if (srcBounds) {
        clip(D, S, *srcBounds);
        if (S.empty()) return 1;
    }
    if (dstClip) {
        clip(S, D, *dstClip);
        if (D.empty()) return 1;
    }
    if (S.empty() || D.empty()) return 1;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!sp || !dp) return 0;
    // Whatever the caller's bounds say, nothing outside either surface is read or written.
    clip(D, S, 0, 0, src->width, src->height);
    clip(S, D, 0, 0, dst->width, dst->height);
    if (S.empty() || D.empty()) return 1;
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    const uint8_t* s0 = sp + S.t * src->pitch + S.l * 4;
    uint8_t* d0 = dp + D.t * dst->pitch + D.l * 4;
    const int32_t w = int32_t(D.r - D.l), h = int32_t(D.b - D.t);
    // The vector loops read a few pixels ahead; a destination just right of its source on
    // the same rows must see the pixels this call has already written.
    if (sp == dp && S.t == D.t && D.l > S.l && D.l - S.l < 8) {
        drawSequential(b, colourKey, s0, src->pitch, d0, dst->pitch, w, h);
        return 1;
    }
    blt::drawRows()(b, colourKey, s0, src->pitch, d0, dst->pitch, w, h);
    return 1;
}
