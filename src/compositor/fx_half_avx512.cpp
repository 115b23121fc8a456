// The half-size rows for AVX-512: sixteen pixels per step, the key tested and replaced through
// mask registers and the row's last pixels through masked loads and stores, so no pixel is
// taken on its own. Compiled with -mavx512f -mavx512bw; reached only when the processor
// reports both.
// GCC 12 takes the undefined register many AVX-512 forms start from for a read of an
// uninitialised value, a warning inside its own header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include "compositor/fx_half_fast.h"

namespace fx {
namespace {

// The first n of sixteen lanes (n at most 16).
__mmask16 firstLanes(int64_t n) { return n >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1); }

template <bool KEY>
void halfRows(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u)), k = _mm512_set1_epi32(int(key));
    const __m512i z = _mm512_setzero_si512();
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    for (int64_t i = 0; i < n; i += 16) {
        const int64_t left = n - i;
        const __mmask16 out = firstLanes(left), lo = firstLanes(2 * left),
                        hi = firstLanes(2 * left - 16 > 0 ? 2 * left - 16 : 0);
        const __m512i a0 = _mm512_or_si512(_mm512_maskz_loadu_epi32(lo, s0 + 8 * i), opaque);
        const __m512i a1 = _mm512_or_si512(_mm512_maskz_loadu_epi32(hi, s0 + 8 * i + 64), opaque);
        const __m512i b0 = _mm512_or_si512(_mm512_maskz_loadu_epi32(lo, s1 + 8 * i), opaque);
        const __m512i b1 = _mm512_or_si512(_mm512_maskz_loadu_epi32(hi, s1 + 8 * i + 64), opaque);
        if constexpr (KEY) {
            // Blocks of keys alone leave the destination as it is: text is mostly such blocks.
            const __mmask16 ka0 = _mm512_cmpeq_epi32_mask(a0, k), ka1 = _mm512_cmpeq_epi32_mask(a1, k);
            const __mmask16 kb0 = _mm512_cmpeq_epi32_mask(b0, k), kb1 = _mm512_cmpeq_epi32_mask(b1, k);
            if (__mmask16((ka0 & kb0) | ~lo) == 0xFFFF && __mmask16((ka1 & kb1) | ~hi) == 0xFFFF) continue;
        }
        __m512i e0 = _mm512_permutex2var_epi32(a0, evens, a1), o0 = _mm512_permutex2var_epi32(a0, odds, a1);
        __m512i e1 = _mm512_permutex2var_epi32(b0, evens, b1), o1 = _mm512_permutex2var_epi32(b0, odds, b1);
        const __m512i dv = _mm512_maskz_loadu_epi32(out, d + 4 * i);
        if constexpr (KEY) {
            e0 = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(e0, k), e0, dv);
            o0 = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(o0, k), o0, dv);
            e1 = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(e1, k), e1, dv);
            o1 = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(o1, k), o1, dv);
        }
        const __m512i sumLo =
            _mm512_add_epi16(_mm512_add_epi16(_mm512_unpacklo_epi8(e0, z), _mm512_unpacklo_epi8(o0, z)),
                             _mm512_add_epi16(_mm512_unpacklo_epi8(e1, z), _mm512_unpacklo_epi8(o1, z)));
        const __m512i sumHi =
            _mm512_add_epi16(_mm512_add_epi16(_mm512_unpackhi_epi8(e0, z), _mm512_unpackhi_epi8(o0, z)),
                             _mm512_add_epi16(_mm512_unpackhi_epi8(e1, z), _mm512_unpackhi_epi8(o1, z)));
        const __m512i v = _mm512_packus_epi16(_mm512_srli_epi16(sumLo, 2), _mm512_srli_epi16(sumHi, 2));
        _mm512_mask_storeu_epi32(d + 4 * i, out, v);
    }
}

}  // namespace

// A key whose alpha byte is not 255 never equals a block pixel, whose alpha is forced.
void halfRowAvx512(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    if ((key >> 24) == 0xFF) halfRows<true>(s0, s1, d, n, key);
    else halfRows<false>(s0, s1, d, n, key);
}

}  // namespace fx
