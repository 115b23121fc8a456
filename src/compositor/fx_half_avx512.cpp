// The half-size rows for AVX-512: sixteen pixels per step, the key tested and replaced through
// mask registers and the row's last pixels through masked loads and stores, so no pixel is
// taken on its own. The same channel of each pair of neighbours is brought side by side and
// the pairs summed with one multiply-add; the packed sums are put back in order at the end.
// Compiled with -mavx512f -mavx512bw; reached only when the processor reports both.
#include "compositor/avx512_intrinsics.h"

#include "compositor/fx_half_fast.h"

namespace fx {
namespace {

// The first n of sixteen lanes (n at most 16).
__mmask16 firstLanes(int64_t n) { return n >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1); }

struct Lanes {
    __m512i opaque, key, ones, pairs, low, high, order;
};

// Each channel of pixels 2i and 2i + 1 of s summed, as four 16-bit lanes per destination pixel.
__m512i pairSums(const Lanes& l, __m512i s) { return _mm512_maddubs_epi16(_mm512_shuffle_epi8(s, l.pairs), l.ones); }

// Sixteen destination pixels from s0 and s1, or only the first left of them (FULL false): the
// lanes past them are neither read nor written, and count as keys.
template <bool KEY, bool FULL>
void halfStep(const Lanes& l, const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t left) {
    const __mmask16 out = FULL ? __mmask16(0xFFFF) : firstLanes(left);
    const __mmask16 lo = FULL ? __mmask16(0xFFFF) : firstLanes(2 * left);
    const __mmask16 hi = FULL ? __mmask16(0xFFFF) : firstLanes(2 * left - 16 > 0 ? 2 * left - 16 : 0);
    // Whole steps go through plain loads and stores, which are quicker than masked ones.
    auto load = [](__mmask16 m, const uint8_t* p) {
        return FULL ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi32(m, p);
    };
    __m512i a0 = _mm512_or_si512(load(lo, s0), l.opaque), a1 = _mm512_or_si512(load(hi, s0 + 64), l.opaque);
    __m512i b0 = _mm512_or_si512(load(lo, s1), l.opaque), b1 = _mm512_or_si512(load(hi, s1 + 64), l.opaque);
    if constexpr (KEY) {
        const __mmask16 ka0 = _mm512_cmpeq_epi32_mask(a0, l.key), ka1 = _mm512_cmpeq_epi32_mask(a1, l.key);
        const __mmask16 kb0 = _mm512_cmpeq_epi32_mask(b0, l.key), kb1 = _mm512_cmpeq_epi32_mask(b1, l.key);
        // Blocks of keys alone leave the destination as it is: text is mostly such blocks.
        if (__mmask16((ka0 & kb0) | ~lo) == 0xFFFF && __mmask16((ka1 & kb1) | ~hi) == 0xFFFF) return;
        // Each key pixel stands for the destination pixel of its block.
        const __m512i dv = load(out, d);
        const __m512i d0 = _mm512_permutexvar_epi32(l.low, dv), d1 = _mm512_permutexvar_epi32(l.high, dv);
        a0 = _mm512_mask_blend_epi32(ka0, a0, d0), b0 = _mm512_mask_blend_epi32(kb0, b0, d0);
        a1 = _mm512_mask_blend_epi32(ka1, a1, d1), b1 = _mm512_mask_blend_epi32(kb1, b1, d1);
    }
    const __m512i sumLo = _mm512_add_epi16(pairSums(l, a0), pairSums(l, b0));  // pixels 0-7, two a quarter
    const __m512i sumHi = _mm512_add_epi16(pairSums(l, a1), pairSums(l, b1));  // pixels 8-15
    const __m512i v = _mm512_permutexvar_epi64(
        l.order, _mm512_packus_epi16(_mm512_srli_epi16(sumLo, 2), _mm512_srli_epi16(sumHi, 2)));
    if constexpr (FULL) _mm512_storeu_si512(d, v);
    else _mm512_mask_storeu_epi32(d, out, v);
}

template <bool KEY>
void halfRows(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    const Lanes l{
        _mm512_set1_epi32(int(0xFF000000u)),
        _mm512_set1_epi32(int(key)),
        _mm512_set1_epi8(1),
        _mm512_setr4_epi32(0x05010400, 0x07030602, 0x0D090C08, 0x0F0B0E0A),  // bytes 0 4 1 5 2 6 3 7 8 12 ...
        _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7),
        _mm512_setr_epi32(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15),
        _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
    };
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) halfStep<KEY, true>(l, s0 + 8 * i, s1 + 8 * i, d + 4 * i, 16);
    if (i < n) halfStep<KEY, false>(l, s0 + 8 * i, s1 + 8 * i, d + 4 * i, n - i);
}

}  // namespace

// A key whose alpha byte is not 255 never equals a block pixel, whose alpha is forced.
void halfRowAvx512(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    if ((key >> 24) == 0xFF) halfRows<true>(s0, s1, d, n, key);
    else halfRows<false>(s0, s1, d, n, key);
}

}  // namespace fx
