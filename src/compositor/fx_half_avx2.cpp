// The half-size rows for AVX2: eight pixels per step, a row's last pixels through masked
// loads and stores, so no pixel is taken on its own. Each key pixel is replaced by its
// destination pixel where it lies, the same channel of each pair of neighbours brought side by
// side and the pairs summed with one multiply-add; the sums come out with their pairs of
// pixels crossed between the 128-bit halves and are uncrossed on the way out.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <immintrin.h>

#include "compositor/fx_half_fast.h"

namespace fx {
namespace {

struct Lanes {
    __m256i opaque, key, ones, pairs;
};

// All lanes of m set.
bool allSet(__m256i m) { return _mm256_movemask_epi8(m) == -1; }

// Each channel of pixels 2i and 2i + 1 of s summed, as four 16-bit lanes per destination pixel.
__m256i pairSums(const Lanes& l, __m256i s) { return _mm256_maddubs_epi16(_mm256_shuffle_epi8(s, l.pairs), l.ones); }

// The blocks of row 0 (a0 a1) and row 1 (b0 b1), alpha forced, the key pixels (k..) replaced
// by the destination dv's; in destination order.
template <bool KEY>
__m256i halfStep(const Lanes& l, __m256i a0, __m256i a1, __m256i b0, __m256i b1, __m256i ka0, __m256i ka1, __m256i kb0,
                 __m256i kb1, __m256i dv) {
    if constexpr (KEY) {
        const __m256i d0 = _mm256_permutevar8x32_epi32(dv, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
        const __m256i d1 = _mm256_permutevar8x32_epi32(dv, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
        a0 = _mm256_blendv_epi8(a0, d0, ka0), b0 = _mm256_blendv_epi8(b0, d0, kb0);
        a1 = _mm256_blendv_epi8(a1, d1, ka1), b1 = _mm256_blendv_epi8(b1, d1, kb1);
    }
    const __m256i lo = _mm256_add_epi16(pairSums(l, a0), pairSums(l, b0));  // pixels 0 1 | 2 3
    const __m256i hi = _mm256_add_epi16(pairSums(l, a1), pairSums(l, b1));  // pixels 4 5 | 6 7
    const __m256i v = _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
    return _mm256_permute4x64_epi64(v, 0xD8);  // 0 1 4 5 | 2 3 6 7 back in order
}

template <bool KEY>
void halfRows(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    const Lanes l{_mm256_set1_epi32(int(0xFF000000u)), _mm256_set1_epi32(int(key)), _mm256_set1_epi8(1),
                  _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8, 12,
                                   9, 13, 10, 14, 11, 15)};
    auto load = [](const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    auto isKey = [&l](__m256i s) { return _mm256_cmpeq_epi32(s, l.key); };
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a0 = _mm256_or_si256(load(s0 + 8 * i), l.opaque);
        const __m256i a1 = _mm256_or_si256(load(s0 + 8 * i + 32), l.opaque);
        const __m256i b0 = _mm256_or_si256(load(s1 + 8 * i), l.opaque);
        const __m256i b1 = _mm256_or_si256(load(s1 + 8 * i + 32), l.opaque);
        const __m256i ka0 = isKey(a0), ka1 = isKey(a1), kb0 = isKey(b0), kb1 = isKey(b1);
        // Blocks of keys alone leave the destination as it is: text is mostly such blocks.
        if (KEY && allSet(_mm256_and_si256(_mm256_and_si256(ka0, ka1), _mm256_and_si256(kb0, kb1)))) continue;
        __m256i* to = reinterpret_cast<__m256i*>(d + 4 * i);
        _mm256_storeu_si256(to, halfStep<KEY>(l, a0, a1, b0, b1, ka0, ka1, kb0, kb1, _mm256_loadu_si256(to)));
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
    const __m256i ka0 = isKey(a0), ka1 = isKey(a1), kb0 = isKey(b0), kb1 = isKey(b1);
    if (KEY) {
        const __m256i all = _mm256_set1_epi32(-1);
        const __m256i k0 = _mm256_or_si256(_mm256_and_si256(ka0, kb0), _mm256_xor_si256(m0, all));
        const __m256i k1 = _mm256_or_si256(_mm256_and_si256(ka1, kb1), _mm256_xor_si256(m1, all));
        if (allSet(_mm256_and_si256(k0, k1))) return;
    }
    int* to = reinterpret_cast<int*>(d + 4 * i);
    const __m256i dv = _mm256_maskload_epi32(to, out);
    _mm256_maskstore_epi32(to, out, halfStep<KEY>(l, a0, a1, b0, b1, ka0, ka1, kb0, kb1, dv));
}

}  // namespace

// A key whose alpha byte is not 255 never equals a block pixel, whose alpha is forced.
void halfRowAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    if ((key >> 24) == 0xFF) halfRows<true>(s0, s1, d, n, key);
    else halfRows<false>(s0, s1, d, n, key);
}

}  // namespace fx
