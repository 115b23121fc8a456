// Effect 23: the source rows blurred by first-order recursive filters in fixed point with
// 11 fraction bits, left to right (strength p2), right to left (p3) or both ways averaged,
// then composed with the character's alpha, blend and tone; the colour key does not apply.
#include "compositor/fx_blur.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/blt_fast.h"
#include "compositor/compositor_state.h"
#include "compositor/fx_blur_fast.h"
#include "compositor/surface_record.h"


void BLTfillBlurRunTable() {
    gCompositorState.blurRunTable[0] = 0;
    for (int32_t u = 1; u < 2048; ++u)
        gCompositorState.blurRunTable[size_t(u)] = int32_t(std::trunc(std::log(2.0 / 3.0) / std::log(u / 2048.0))) / 2;
    gCompositorState.blurRunReady = 999999;
}

namespace {

struct Px4 {
    int32_t v[4];
};

struct BlurBlend {
    int32_t alpha, m;
    bool tone, opaque;
    int32_t tf;
    int32_t add[4];
};

inline int32_t sat16(int32_t v) { return std::clamp(v, -32768, 32767); }
// A lane weighted by w (0-255): 0 at w = 0 and the lane itself at w = 255 fall out of the one
// formula, since (0 + 1) >> 1 is 0 and (255 + 1) >> 1 is 128.
inline int32_t term(int32_t c, int32_t w) { return (c * ((w + 1) >> 1)) >> 7; }

// One row's composition: Mode 1 left to right, 2 right to left, 3 both; M the blend.
template <int Mode, int M, bool Tone, bool Opaque>
void composeRow(const BlurBlend& k, const Px4* ltr, const Px4* rtl, uint32_t* d, int64_t w) {
    for (int64_t j = 0; j < w; ++j) {
        int32_t l[4];
        for (int i = 0; i < 4; ++i) {
            if constexpr (Mode == 3) l[i] = (ltr[j].v[i] + rtl[j].v[i]) >> 12;
            else l[i] = (Mode == 1 ? ltr : rtl)[j].v[i] >> 11;
        }
        if constexpr (Opaque) l[3] = 255;
        if constexpr (Tone) {
            for (int i = 0; i < 3; ++i) l[i] = (l[i] * k.tf) >> 7;
            for (int i = 0; i < 4; ++i) l[i] = sat16(l[i] + k.add[i]);
        }
        // A tone add that pushes the alpha lane out of 0-255 must not wrap the weight round.
        int32_t a;
        if constexpr (Tone) a = (std::clamp(l[3], 0, 255) * (k.alpha + 1)) >> 8;
        else a = (l[3] * (k.alpha + 1)) >> 8;
        const int32_t dw = M >= 2 ? 255 : 255 - a;
        const uint32_t q = d[j];
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) {
            const int32_t sv = term(l[i], a), e = term(int32_t(q >> (8 * i) & 0xFF), dw);
            int32_t v = M == 3 ? e - sv : e + sv;
            if constexpr (Tone) v = sat16(v);
            out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
        }
        d[j] = out;
    }
}

using ComposeRow = void (*)(const BlurBlend&, const Px4*, const Px4*, uint32_t*, int64_t);

template <int I>
constexpr ComposeRow composeAt() {
    return &composeRow<1 + (I & 3) % 3, (I >> 2) & 3, (I & 16) != 0, (I & 32) != 0>;
}
template <int... I>
constexpr std::array<ComposeRow, sizeof...(I)> makeComposers(std::integer_sequence<int, I...>) {
    return {composeAt<I>()...};
}
// Index: bits 0-1 the mode less one (0 to 2), bits 2-3 the blend, bit 4 tone, bit 5 opaque.
constexpr auto kComposers = makeComposers(std::make_integer_sequence<int, 64>{});

}  // namespace

int32_t BLTfxBlur(const BltCall& call) {
    const int32_t p2 = call.fxParams ? call.fxParams[1] : 0, p3 = call.fxParams ? call.fxParams[2] : 0;
    if (p2 <= 0 && p3 <= 0) {
        BltCall plain = call;
        plain.colourKey = 0xFFFFFF;
        return BLTdraw(plain);
    }
    if (!gCompositorState.blurRunReady) BLTfillBlurRunTable();
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    if (!call.srcRect || !call.dstRect) return 1;
    // The source at its own size from the destination's corner; a mirrored rectangle is empty.
    blt::R64 S{call.srcRect->left, call.srcRect->top, call.srcRect->right, call.srcRect->bottom};
    blt::R64 D{call.dstRect->left, call.dstRect->top, call.dstRect->left + (S.r - S.l),
               call.dstRect->top + (S.b - S.t)};
    if (S.empty()) return 1;
    // Without bounds or a clip the surfaces stand in; reads and writes never leave them.
    if (call.srcBounds) blt::clip(D, S, *call.srcBounds);
    blt::clip(D, S, 0, 0, src->width, src->height);
    if (S.empty()) return 1;
    if (call.dstClip) blt::clip(S, D, *call.dstClip);
    blt::clip(S, D, 0, 0, dst->width, dst->height);
    if (D.empty() || S.empty()) return 1;
    const uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!sp || !dp) return 1;

    BlurBlend k{};
    const CharRec* c = call.chr;
    k.alpha = c ? std::clamp(c->alpha, 0, 255) : 255;
    const int32_t tone = c ? std::clamp(c->tone, 0, 255) : 255;
    k.m = c ? c->alphaMode : 0;
    k.opaque = c && (c->drawFlags & 0x2) != 0;
    if (k.m == 1 && k.alpha == 255) k.m = 0;
    if (k.m < 1 || k.m > 3) k.m = 0, k.alpha = 255;
    k.tone = tone < 255;
    k.tf = (tone + 1) >> 1;
    for (int i = 0; i < 4; ++i) k.add[i] = call.toneAdd ? int16_t(uint16_t(call.toneAdd[i])) : 0;

    const int64_t w = D.r - D.l;
    std::unique_ptr<Px4[]> ltr(new (std::nothrow) Px4[size_t(w)]());
    std::unique_ptr<Px4[]> rtl(new (std::nothrow) Px4[size_t(w)]());
    if (!ltr || !rtl) return 0;
    const int mode = (p2 > 0 ? 1 : 0) | (p3 > 0 ? 2 : 0);
    const ComposeRow compose = kComposers[size_t((mode - 1) | (k.m << 2) | (k.tone ? 16 : 0) | (k.opaque ? 32 : 0))];
    const bool avx2 = blt::currentIsa() >= blt::Isa::Avx2;
    // Both ways: each pass reads its pre-run ahead of the column it stores.
    const int64_t n = std::min<int64_t>(gCompositorState.blurRunTable[size_t(std::clamp(p2, 0, 2047))], w - 1);
    const int64_t m = std::min<int64_t>(gCompositorState.blurRunTable[size_t(std::clamp(p3, 0, 2047))], w - 1);
    int32_t* lw = &ltr[0].v[0];
    int32_t* rw = &rtl[0].v[0];
    for (int64_t y = 0; y < D.b - D.t; ++y) {
        const uint8_t* s = sp + (S.t + y) * src->pitch + S.l * 4;
        uint32_t* d = reinterpret_cast<uint32_t*>(dp + (D.t + y) * dst->pitch) + D.l;
        (avx2 ? &fx::blurSmoothAvx2 : &fx::blurSmoothSse2)(s, w, p2, p3, n, m, lw, rw);
        if (k.tone) compose(k, ltr.get(), rtl.get(), d, w);
        else (avx2 ? &fx::blurComposeAvx2 : &fx::blurComposeSse2)(mode, k.m, k.opaque, k.alpha, lw, rw, d, w);
    }
    return 1;
}
