// Effect 0: the character's rectangle painted with one colour, toned and blended like a pixel.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/surface_record.h"

namespace {

template <int M>
void fillRows(const int32_t c[4], int32_t w, uint8_t* d0, int64_t pitch, int64_t cols, int64_t rows) {
    int32_t cw[4];
    for (int i = 0; i < 4; ++i) cw[i] = blt::weigh(c[i], w);
    const int32_t rest = 255 - w;
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* d = d0 + y * pitch;
        for (int64_t x = 0; x < cols; ++x, d += 4) {
            for (int i = 0; i < 4; ++i) {
                int32_t v;
                if constexpr (M <= 1) v = cw[i] + blt::weigh(d[i], rest);
                else if constexpr (M == 2) v = d[i] + cw[i];
                else v = d[i] - cw[i];
                d[i] = uint8_t(std::clamp(v, 0, 255));
            }
        }
    }
}

// The toned colour c' and its weight.
int32_t fillColour(uint32_t colour, const blt::Blend& b, int32_t lanes[4]) {
    for (int i = 0; i < 4; ++i) {
        int32_t c = blt::lane(colour, i);
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        lanes[i] = c;
    }
    // Unlike the per-pixel weight there is no -1 here.
    return (lanes[3] * (b.a + 1)) >> 8;
}

}  // namespace

int32_t BLTfxFill(GSX_BLT_ARGS) {
    (void)dstFactors, (void)srcSurf, (void)srcBounds, (void)srcFactors, (void)fxSurf, (void)reserved1,
        (void)reserved2, (void)reserved3, (void)colourKey;
    if (!dstRect || !srcRect || !fxParams) return 0;
    blt::R64 S{srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    blt::R64 D{dstRect->left, dstRect->top, dstRect->left + (S.r - S.l), dstRect->top + (S.b - S.t)};
    if (dstClip) {
        blt::clip(S, D, *dstClip);
        if (D.empty()) return 1;
    }
    if (!DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* dst = DXGLsurf(dstSurf);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!dp) return 0;
    blt::clip(S, D, 0, 0, dst->width, dst->height);
    if (D.empty()) return 1;
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    int32_t c[4];
    const int32_t w = fillColour(uint32_t(fxParams[0]), b, c);
    uint8_t* d0 = dp + D.t * dst->pitch + D.l * 4;
    const int64_t cols = D.r - D.l, rows = D.b - D.t;
    switch (b.m) {
        case 0:
        case 1: fillRows<1>(c, w, d0, dst->pitch, cols, rows); break;
        case 2: fillRows<2>(c, w, d0, dst->pitch, cols, rows); break;
        default: fillRows<3>(c, w, d0, dst->pitch, cols, rows); break;
    }
    return 1;
}
