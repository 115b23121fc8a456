// The half-size rows for AVX2: eight pixels per step, a row's last pixels through masked
// loads and stores, so no pixel is taken on its own. The even and odd pixels are gathered
// within each 128-bit half, which leaves the results' pairs of pixels crossed: the
// destination is crossed the same way on the way in and the result uncrossed on the way out.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <immintrin.h>

#include "compositor/fx_half_fast.h"

namespace fx {
namespace {

constexpr int kCross = 0xD8;  // 64-bit quarters 0, 2, 1, 3: its own inverse

struct Lanes {
    __m256i opaque, key, zero;
};

// All lanes of m set.
bool allSet(__m256i m) { return _mm256_movemask_epi8(m) == -1; }

// The blocks of pixels 2i and 2i + 1 of a0 a1 (row 0) and b0 b1 (row 1), alpha forced, onto
// dv (crossed), crossed.
template <bool KEY>
__m256i halfStep(const Lanes& l, __m256i a0, __m256i a1, __m256i b0, __m256i b1, __m256i dv) {
    const __m256 fa = _mm256_castsi256_ps(a0), fa1 = _mm256_castsi256_ps(a1);
    const __m256 fb = _mm256_castsi256_ps(b0), fb1 = _mm256_castsi256_ps(b1);
    __m256i e0 = _mm256_castps_si256(_mm256_shuffle_ps(fa, fa1, 0x88));
    __m256i o0 = _mm256_castps_si256(_mm256_shuffle_ps(fa, fa1, 0xDD));
    __m256i e1 = _mm256_castps_si256(_mm256_shuffle_ps(fb, fb1, 0x88));
    __m256i o1 = _mm256_castps_si256(_mm256_shuffle_ps(fb, fb1, 0xDD));
    if constexpr (KEY) {
        e0 = _mm256_blendv_epi8(e0, dv, _mm256_cmpeq_epi32(e0, l.key));
        o0 = _mm256_blendv_epi8(o0, dv, _mm256_cmpeq_epi32(o0, l.key));
        e1 = _mm256_blendv_epi8(e1, dv, _mm256_cmpeq_epi32(e1, l.key));
        o1 = _mm256_blendv_epi8(o1, dv, _mm256_cmpeq_epi32(o1, l.key));
    }
    const __m256i z = l.zero;
    const __m256i lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(e0, z), _mm256_unpacklo_epi8(o0, z)),
                                        _mm256_add_epi16(_mm256_unpacklo_epi8(e1, z), _mm256_unpacklo_epi8(o1, z)));
    const __m256i hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(e0, z), _mm256_unpackhi_epi8(o0, z)),
                                        _mm256_add_epi16(_mm256_unpackhi_epi8(e1, z), _mm256_unpackhi_epi8(o1, z)));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
}

template <bool KEY>
void halfRows(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    const Lanes l{_mm256_set1_epi32(int(0xFF000000u)), _mm256_set1_epi32(int(key)), _mm256_setzero_si256()};
    auto load = [](const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    auto isKey = [&l](__m256i s) { return _mm256_cmpeq_epi32(s, l.key); };
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a0 = _mm256_or_si256(load(s0 + 8 * i), l.opaque);
        const __m256i a1 = _mm256_or_si256(load(s0 + 8 * i + 32), l.opaque);
        const __m256i b0 = _mm256_or_si256(load(s1 + 8 * i), l.opaque);
        const __m256i b1 = _mm256_or_si256(load(s1 + 8 * i + 32), l.opaque);
        // Blocks of keys alone leave the destination as it is: text is mostly such blocks.
        if (KEY &&
            allSet(_mm256_and_si256(_mm256_and_si256(isKey(a0), isKey(a1)), _mm256_and_si256(isKey(b0), isKey(b1)))))
            continue;
        uint8_t* to = d + 4 * i;
        const __m256i dv = _mm256_permute4x64_epi64(load(to), kCross);
        const __m256i v = _mm256_permute4x64_epi64(halfStep<KEY>(l, a0, a1, b0, b1, dv), kCross);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
    }
    if (i == n) return;
    // The last one to seven: lanes past the row are neither read nor written, and count as keys.
    const int64_t left = n - i;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i out = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(left)), lane);
    const __m256i m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(2 * left)), lane);
    const __m256i m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(2 * left - 8)), lane);
    auto part = [&l](const uint8_t* p, __m256i m) {
        return _mm256_or_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(p), m), l.opaque);
    };
    const __m256i a0 = part(s0 + 8 * i, m0), a1 = part(s0 + 8 * i + 32, m1);
    const __m256i b0 = part(s1 + 8 * i, m0), b1 = part(s1 + 8 * i + 32, m1);
    if (KEY) {
        const __m256i ones = _mm256_set1_epi32(-1);
        const __m256i k0 = _mm256_or_si256(_mm256_and_si256(isKey(a0), isKey(b0)), _mm256_xor_si256(m0, ones));
        const __m256i k1 = _mm256_or_si256(_mm256_and_si256(isKey(a1), isKey(b1)), _mm256_xor_si256(m1, ones));
        if (allSet(_mm256_and_si256(k0, k1))) return;
    }
    int* to = reinterpret_cast<int*>(d + 4 * i);
    const __m256i dv = _mm256_permute4x64_epi64(_mm256_maskload_epi32(to, out), kCross);
    _mm256_maskstore_epi32(to, out, _mm256_permute4x64_epi64(halfStep<KEY>(l, a0, a1, b0, b1, dv), kCross));
}

}  // namespace

// A key whose alpha byte is not 255 never equals a block pixel, whose alpha is forced.
void halfRowAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    if ((key >> 24) == 0xFF) halfRows<true>(s0, s1, d, n, key);
    else halfRows<false>(s0, s1, d, n, key);
}

}  // namespace fx
