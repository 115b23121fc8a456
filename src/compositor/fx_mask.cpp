// Effects 2, 34 and 35: a second picture, the mask, weights each drawn pixel (2 and 35, the
// mask under the source pixel or anchored to the source rectangle) or chooses which pixels are
// drawn at all (34). A pixel whose mask pixel lies outside the mask surface is left as it is.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_loops.h"
#include "compositor/fx_mask.h"
#include "compositor/fx_mask_fast.h"
#include "compositor/grid_pixel.h"
#include "compositor/surface_record.h"

namespace {

int32_t sat16(int32_t v) { return std::clamp(v, -32768, 32767); }
int32_t low16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

struct MaskWeights {
    int32_t wb, wg, wr, bias;
};

}  // namespace

int32_t BLTmaskValue(uint32_t maskPixel, const int32_t* p) {
    const MaskWeights m{low16(p[0]), low16(p[1]), low16(p[2]), low16(p[3])};
    const auto prod = [](uint32_t byte, int32_t weight) { return low16(int32_t(byte) * weight); };
    int32_t u = sat16(prod(maskPixel & 0xFF, m.wb) + prod((maskPixel >> 8) & 0xFF, m.wg));
    u = sat16(u + prod((maskPixel >> 16) & 0xFF, m.wr));
    u = sat16(u + m.bias);
    return std::clamp(u, 0, 255);
}

uint32_t BLTmaskPixel(const blt::Blend& b, int32_t v, uint32_t s, uint32_t d) {
    int32_t sl[4];
    for (int i = 0; i < 4; ++i) {
        int32_t c = blt::lane(s, i);
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        sl[i] = c;
    }
    int32_t w;
    if (b.constWeight) {
        w = std::max(v * (b.a + 1) - 1, 0) >> 8;
    } else {
        const int32_t a2 = std::max(sl[3] * v - 1, 0) >> 8;
        w = std::max(a2 * (b.a + 1) - 1, 0) >> 8;
    }
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t dc = blt::lane(d, i);
        int32_t r;
        if (b.m <= 1) r = blt::weigh(sl[i], w) + blt::weigh(dc, 255 - w);
        else if (b.m == 2) r = dc + blt::weigh(sl[i], w);
        else r = dc - blt::weigh(sl[i], w);
        out |= uint32_t(std::clamp(r, 0, 255)) << (8 * i);
    }
    return out;
}

namespace {

// The mask value with the weights taken apart once per call.
inline int32_t maskValue(uint32_t m, const MaskWeights& w) {
    const auto prod = [](uint32_t byte, int32_t weight) {
        return int32_t(int16_t(uint16_t(uint32_t(int32_t(byte) * weight))));
    };
    int32_t u = sat16(prod(m & 0xFF, w.wb) + prod((m >> 8) & 0xFF, w.wg));
    u = sat16(u + prod((m >> 16) & 0xFF, w.wr));
    u = sat16(u + w.bias);
    return std::clamp(u, 0, 255);
}

// One call's rows: S and D clipped, the mask's offset from source coordinates, the mask's
// readable area in source coordinates.
struct MaskJob {
    const uint8_t* src;
    int64_t srcPitch;
    uint8_t* dst;
    int64_t dstPitch;
    const uint8_t* mask;
    int64_t maskPitch;
    int64_t mx, my;  // mask column = source column + mx, row = source row + my
    int64_t mw, mh;  // mask surface size
    blt::R64 S, D;
    const int32_t* p;
    MaskWeights w;
};

// The band mask (34): the mask value chooses which pixels are drawn.
template <bool Key, bool Const, int M, bool Tone>
void bandRows(const MaskJob& j, const blt::Blend& b, uint32_t key) {
    const int64_t cols = j.D.r - j.D.l;
    for (int64_t y = 0; y < j.D.b - j.D.t; ++y) {
        const int64_t sy = j.S.t + y, my = sy + j.my;
        if (my < 0 || my >= j.mh) continue;
        const uint8_t* s = j.src + sy * j.srcPitch + j.S.l * 4;
        uint8_t* d = j.dst + (j.D.t + y) * j.dstPitch + j.D.l * 4;
        const uint8_t* mrow = j.mask + my * j.maskPitch;
        for (int64_t x = 0; x < cols; ++x, s += 4, d += 4) {
            const int64_t mx = j.S.l + x + j.mx;
            if (mx < 0 || mx >= j.mw) continue;
            uint32_t mv, sv, dv;
            std::memcpy(&mv, mrow + mx * 4, 4);
            const int32_t v = maskValue(mv, j.w);
            if (!((j.p[4] <= v && v < j.p[5]) || v >= j.p[6])) continue;
            std::memcpy(&sv, s, 4);
            if constexpr (Key)
                if (sv == key) continue;
            std::memcpy(&dv, d, 4);
            dv = gridPixel<Const, M, Tone>(b, sv, dv);
            std::memcpy(d, &dv, 4);
        }
    }
}

template <bool Key, bool Const, int M, bool Tone>
struct BandRows {
    static void run(const MaskJob& j, const blt::Blend& b, uint32_t key) { bandRows<Key, Const, M, Tone>(j, b, key); }
};
constexpr auto kBandRows = fx::loops<BandRows>();

int32_t drawMasked(int kind, GSX_BLT_ARGS) {
    (void)dstFactors, (void)srcFactors, (void)reserved1, (void)reserved2, (void)reserved3;
    if (!srcRect || !dstRect || !fxParams) return 0;
    // Clipping to the bounds and the clip decides before the slots are looked at.
    blt::R64 S{srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    blt::R64 D{dstRect->left, dstRect->top, dstRect->left + (S.r - S.l), dstRect->top + (S.b - S.t)};
    if (srcBounds) {
        blt::clip(D, S, *srcBounds);
        if (S.empty()) return 1;
    }
    if (dstClip) {
        blt::clip(S, D, *dstClip);
        if (D.empty()) return 1;
    }
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf) || !DXGLisSurfValid(fxSurf)) return 0;
    const int32_t early = blt::clipPlain(dstRect, dstClip, srcRect, srcBounds, dstSurf, srcSurf, S, D);
    if (early >= 0) return early;
    SurfRec* mask = DXGLsurf(fxSurf);
    const uint8_t* mp = DXGLlockRec(mask, 1);
    if (!mp) return 1;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    MaskJob j{src->pixels, src->pitch,
              dst->pixels, dst->pitch,
              mp,          mask->pitch,
              0,           0,
              mask->width, mask->height,
              S,           D,
              fxParams,    MaskWeights{low16(fxParams[0]), low16(fxParams[1]), low16(fxParams[2]), low16(fxParams[3])}};
    if (kind == 35) {
        j.mx = int64_t(fxParams[4]) - srcRect->left;
        j.my = int64_t(fxParams[5]) - srcRect->top;
    }
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    if (kind == 34) {
        kBandRows[size_t(fx::loopIndex(b, colourKey))](j, b, colourKey);
        return 1;
    }
    // The weight masks run in packed lanes.
    const fx::MaskPass pass{src->pixels + S.t * src->pitch + S.l * 4,
                            src->pitch,
                            dst->pixels + D.t * dst->pitch + D.l * 4,
                            dst->pitch,
                            mp,
                            mask->pitch,
                            D.r - D.l,
                            D.b - D.t,
                            S.l + j.mx,
                            S.t + j.my,
                            mask->width,
                            mask->height,
                            j.w.wb,
                            j.w.wg,
                            j.w.wr,
                            j.w.bias};
    fx::maskPass(b, colourKey, pass);
    return 1;
}

}  // namespace

void fx::maskPass(const blt::Blend& b, uint32_t key, const MaskPass& p) {
    if (blt::currentIsa() == blt::Isa::Avx2) maskPassAvx2(b, key, p);
    else maskPassSse2(b, key, p);
}

int32_t BLTfxMask(GSX_BLT_ARGS) {
    return drawMasked(2, dstSurf, dstRect, dstClip, dstFactors, srcSurf, srcRect, srcBounds, srcFactors, fxSurf,
                      reserved1, reserved2, fxParams, toneAdd, reserved3, colourKey);
}
int32_t BLTfxMaskBand(GSX_BLT_ARGS) {
    return drawMasked(34, dstSurf, dstRect, dstClip, dstFactors, srcSurf, srcRect, srcBounds, srcFactors, fxSurf,
                      reserved1, reserved2, fxParams, toneAdd, reserved3, colourKey);
}
int32_t BLTfxMaskOffset(GSX_BLT_ARGS) {
    return drawMasked(35, dstSurf, dstRect, dstClip, dstFactors, srcSurf, srcRect, srcBounds, srcFactors, fxSurf,
                      reserved1, reserved2, fxParams, toneAdd, reserved3, colourKey);
}
