// Effects 2, 34 and 35: a second picture, the mask, weights each drawn pixel (2 and 35, the
// mask under the source pixel or anchored to the source rectangle) or chooses which pixels are
// drawn at all (34). A pixel whose mask pixel lies outside the mask surface is left as it is.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_mask.h"
#include "compositor/fx_mask_fast.h"
#include "compositor/surface_record.h"

namespace {

// Clamps to the signed 16-bit range, as a saturating add of 16-bit lanes would, so the scalar
// formula can match the packed rows bit for bit.
int32_t sat16(int32_t v) { return std::clamp(v, -32768, 32767); }
// Keeps the low 16 bits and reads them as signed, wrapping where sat16 clamps: 40000 becomes
// -25536.
int32_t low16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

struct MaskWeights {
    int32_t wb, wg, wr, bias;
};

}  // namespace

int32_t BLTmaskValue(uint32_t maskPixel, const int32_t* p) {
    const MaskWeights m{low16(p[0]), low16(p[1]), low16(p[2]), low16(p[3])};
    // Products wrap rather than saturate: byte 255 with weight 200 is 51000, which becomes -14536.
    const auto prod = [](uint32_t byte, int32_t weight) { return low16(int32_t(byte) * weight); };
    // The order of the adds is part of the result, since each one saturates. Products 30000 and
    // 10000 stop at 32767, so a red product of -20000 then leaves 12767, not 20000.
    int32_t u = sat16(prod(maskPixel & 0xFF, m.wb) + prod((maskPixel >> 8) & 0xFF, m.wg));
    u = sat16(u + prod((maskPixel >> 16) & 0xFF, m.wr));
    u = sat16(u + m.bias);
    return std::clamp(u, 0, 255);
}

uint32_t BLTmaskPixel(const blt::Blend& b, int32_t v, uint32_t s, uint32_t d) {
    int32_t sl[4];
    for (int i = 0; i < 4; ++i) {
        int32_t c = blt::lane(s, i);
        // A factor of 128 leaves a lane unchanged before the add. Alpha is toned too, so the
        // weight below comes from the toned alpha.
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        sl[i] = c;
    }
    int32_t w;
    if (b.constWeight) {
        // The max catches v = 0, where the product less one is -1. Full inputs stay just short of
        // 255: v = 255 and b.a = 255 give 65279 >> 8 = 254.
        w = std::max(v * (b.a + 1) - 1, 0) >> 8;
    } else {
        // Source alpha and mask value combine first, then the constant alpha, each step rounding
        // down: all three at 255 give 254, then 253.
        const int32_t a2 = std::max(sl[3] * v - 1, 0) >> 8;
        w = std::max(a2 * (b.a + 1) - 1, 0) >> 8;
    }
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t dc = blt::lane(d, i);
        int32_t r;
        // Modes 0 and 1 crossfade, 2 adds and the rest subtract. The sum may leave 0-255 until the
        // clamp below.
        if (b.m <= 1) r = blt::weigh(sl[i], w) + blt::weigh(dc, 255 - w);
        else if (b.m == 2) r = dc + blt::weigh(sl[i], w);
        else r = dc - blt::weigh(sl[i], w);
        out |= uint32_t(std::clamp(r, 0, 255)) << (8 * i);
    }
    return out;
}

namespace {

int32_t drawMasked(int kind, const BltCall& call) {
    if (!call.srcRect || !call.dstRect || !call.fxParams) return 0;
    // Clipping to the bounds and the clip decides before the slots are looked at.
    blt::R64 S{call.srcRect->left, call.srcRect->top, call.srcRect->right, call.srcRect->bottom};
    // The destination takes its size from the source rectangle, so nothing is scaled and dstRect's
    // right and bottom are not used here.
    blt::R64 D{call.dstRect->left, call.dstRect->top, call.dstRect->left + (S.r - S.l),
               call.dstRect->top + (S.b - S.t)};
    if (call.srcBounds) {
        blt::clip(D, S, *call.srcBounds);
        if (S.empty()) return 1;
    }
    if (call.dstClip) {
        blt::clip(S, D, *call.dstClip);
        if (D.empty()) return 1;
    }
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf) || !DXGLisSurfValid(call.fxSurf)) return 0;
    // A non-negative result ends the call and is returned unchanged; a negative one lets drawing
    // go on with S and D.
    const int32_t early =
        blt::clipPlain(call.dstRect, call.dstClip, call.srcRect, call.srcBounds, call.dstSurf, call.srcSurf, S, D);
    if (early >= 0) return early;
    SurfRec* mask = DXGLsurf(call.fxSurf);
    const uint8_t* mp = DXGLlockRec(mask, 1);
    if (!mp) return 1;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    // Effect 35 anchors the mask at (p4, p5) under the source rectangle's corner.
    const int64_t mx = kind == 35 ? int64_t(call.fxParams[4]) - call.srcRect->left : 0;
    // With a source left of 100 and p5 = 10, mx is -90: source column 100 reads mask column 10,
    // and a clipped start at 105 reads column 15. Other kinds use the source coordinates directly.
    const int64_t my = kind == 35 ? int64_t(call.fxParams[5]) - call.srcRect->top : 0;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    // Filled by position, so the order must follow MaskPass's fields. Parameters 4 to 6 are read
    // for every kind, so the array needs at least seven entries.
    const fx::MaskPass pass{src->pixels + S.t * src->pitch + S.l * 4,
                            src->pitch,
                            dst->pixels + D.t * dst->pitch + D.l * 4,
                            dst->pitch,
                            mp,
                            mask->pitch,
                            D.r - D.l,
                            D.b - D.t,
                            S.l + mx,
                            S.t + my,
                            mask->width,
                            mask->height,
                            low16(call.fxParams[0]),
                            low16(call.fxParams[1]),
                            low16(call.fxParams[2]),
                            low16(call.fxParams[3]),
                            kind == 34,
                            call.fxParams[4],
                            call.fxParams[5],
                            call.fxParams[6],
                            src->pixels == dst->pixels || mp == dst->pixels};
    fx::maskPass(b, call.colourKey, pass);
    return 1;
}

}  // namespace

void fx::maskPass(const blt::Blend& b, uint32_t key, const MaskPass& p) {
    // Any level above AVX2 also takes the AVX2 rows.
    if (blt::currentIsa() >= blt::Isa::Avx2) maskPassAvx2(b, key, p);
    else maskPassSse2(b, key, p);
}

int32_t BLTfxMask(const BltCall& call) { return drawMasked(2, call); }
int32_t BLTfxMaskBand(const BltCall& call) { return drawMasked(34, call); }
int32_t BLTfxMaskOffset(const BltCall& call) { return drawMasked(35, call); }
