// Effect 0: the character's rectangle painted with one colour, toned and blended like a pixel.
#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/surface_record.h"

namespace {

// Every pixel d becomes clamp(((d * kd) >> 7) + sign * cw) per lane: W(d, 255 - w) is
// (d * ((256 - w) >> 1)) >> 7 for every w, and kd = 128 keeps d whole for the adding modes.
void fillRows(const int32_t cw[4], int32_t kd, bool subtract, uint8_t* d0, int64_t pitch, int64_t cols, int64_t rows) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(int16_t(kd));
    // The four weighted channels stand twice, so one add or subtract covers the two pixels an
    // unpacked half holds.
    const __m128i c = _mm_setr_epi16(int16_t(cw[0]), int16_t(cw[1]), int16_t(cw[2]), int16_t(cw[3]), int16_t(cw[0]),
                                     int16_t(cw[1]), int16_t(cw[2]), int16_t(cw[3]));
    const auto blend = [&](__m128i v) {
        // A channel of at most 255 times a kd of at most 128 is 32640, so the low 16 bits keep the
        // whole product.
        v = _mm_srli_epi16(_mm_mullo_epi16(v, k), 7);
        // Results may leave 0 to 255 here, as 200 - 220 = -20 does; the signed lanes carry them to
        // the unsigned pack, which clamps that to 0.
        return subtract ? _mm_sub_epi16(v, c) : _mm_add_epi16(v, c);
    };
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* d = d0 + y * pitch;
        int64_t x = 0;
        for (; x + 4 <= cols; x += 4, d += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const __m128i lo = blend(_mm_unpacklo_epi8(v, zero)), hi = blend(_mm_unpackhi_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
        }
        for (; x < cols; ++x, d += 4) {
            uint32_t v;
            std::memcpy(&v, d, 4);
            const __m128i r = blend(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(v)), zero));
            v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
            std::memcpy(d, &v, 4);
        }
    }
}

// The toned colour c' and its weight.
int32_t fillColour(uint32_t colour, const blt::Blend& b, int32_t lanes[4]) {
    for (int i = 0; i < 4; ++i) {
        int32_t c = blt::lane(colour, i);
        // With c = 200, f = 64 and add = 10 this gives 100 + 10 = 110. Lane 3 is toned too, so the
        // tone also changes the weight returned below.
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        lanes[i] = c;
    }
    // Unlike the per-pixel weight there is no -1 here.
    return (lanes[3] * (b.a + 1)) >> 8;
}

}  // namespace

int32_t BLTfxFill(const BltCall& call) {
    if (!call.dstRect || !call.srcRect || !call.fxParams) return 0;
    blt::R64 S{call.srcRect->left, call.srcRect->top, call.srcRect->right, call.srcRect->bottom};
    // Only the source rectangle's size counts: the destination's own right and bottom are ignored,
    // and no source pixel is read.
    blt::R64 D{call.dstRect->left, call.dstRect->top, call.dstRect->left + (S.r - S.l),
               call.dstRect->top + (S.b - S.t)};
    if (call.dstClip) {
        blt::clip(S, D, *call.dstClip);
        // A fill clipped away entirely succeeds before the surface is even checked.
        if (D.empty()) return 1;
    }
    if (!DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* dst = DXGLsurf(call.dstSurf);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!dp) return 0;
    // Keeps the row pointers below inside the locked pixels, whatever the caller's rectangles
    // were.
    blt::clip(S, D, 0, 0, dst->width, dst->height);
    if (D.empty()) return 1;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    int32_t c[4];
    const int32_t w = fillColour(uint32_t(call.fxParams[0]), b, c);
    uint8_t* d0 = dp + D.t * dst->pitch + D.l * 4;
    const int64_t cols = D.r - D.l, rows = D.b - D.t;
    int32_t cw[4];
    for (int i = 0; i < 4; ++i) cw[i] = blt::weigh(c[i], w);
    // Modes 0 and 1 fade the destination: w = 255 gives kd 0 and replaces it, w = 128 gives 64 and
    // halves it, w = 0 gives 128 and keeps it.
    const int32_t kd = b.m <= 1 ? (256 - w) >> 1 : 128;
    fillRows(cw, kd, b.m == 3, d0, dst->pitch, cols, rows);
    return 1;
}
