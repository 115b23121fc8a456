#pragma once
// The vector interface the blend and mask loops are written over, for SSE2: four pixels in
// one register, as sixteen bytes or eight 16-bit lanes.
//
// Internal linkage on purpose: a file built with -mavx2 that also took these inline functions
// could give the linker a VEX-encoded copy to keep, which the SSE2 path would then run on a
// processor without AVX2. Only files built for SSE2 include this.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace vec {
namespace {

struct Sse2 {
    using R = __m128i;
    static constexpr int N = 4;
    static R load(const void* p) { return _mm_loadu_si128(static_cast<const R*>(p)); }
    static void store(void* p, R v) { _mm_storeu_si128(static_cast<R*>(p), v); }
    static R zero() { return _mm_setzero_si128(); }
    static R set16(int16_t v) { return _mm_set1_epi16(v); }
    static R set32(uint32_t v) { return _mm_set1_epi32(int(v)); }
    static R set4x16(int16_t b, int16_t g, int16_t r, int16_t a) { return _mm_setr_epi16(b, g, r, a, b, g, r, a); }
    static R unpacklo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
    static R unpackhi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
    static R unpacklo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    static R unpackhi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    static R packus16(R a, R b) { return _mm_packus_epi16(a, b); }
    static R packs16(R a, R b) { return _mm_packs_epi16(a, b); }
    static R mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
    static R mulhiu16(R a, R b) { return _mm_mulhi_epu16(a, b); }
    template <int K>
    static R srli16(R a) {
        return _mm_srli_epi16(a, K);
    }
    template <int K>
    static R srai16(R a) {
        return _mm_srai_epi16(a, K);
    }
    template <int K>
    static R slli16(R a) {
        return _mm_slli_epi16(a, K);
    }
    template <int K>
    static R srli32(R a) {
        return _mm_srli_epi32(a, K);
    }
    template <int K>
    static R slli32(R a) {
        return _mm_slli_epi32(a, K);
    }
    template <int K>
    static R srli64(R a) {
        return _mm_srli_epi64(a, K);
    }
    static R add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R adds16(R a, R b) { return _mm_adds_epi16(a, b); }
    static R sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R subsu16(R a, R b) { return _mm_subs_epu16(a, b); }
    static R add32(R a, R b) { return _mm_add_epi32(a, b); }
    static R min16(R a, R b) { return _mm_min_epi16(a, b); }
    static R max16(R a, R b) { return _mm_max_epi16(a, b); }
    // Lane 0 (blue) or lane 3 (alpha) of each pixel into all four of its lanes.
    static R bcastLane0(R a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0x00), 0x00); }
    static R bcastLane3(R a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
    static R cmpeq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
    static R cmpgt16(R a, R b) { return _mm_cmpgt_epi16(a, b); }
    // Each pixel's alpha in both of its 16-bit halves.
    static R alphaBoth(R a) {
        const R t = _mm_srli_epi32(a, 24);
        return _mm_or_si128(t, _mm_slli_epi32(t, 16));
    }
    static R cmpeq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
    // Each 32-bit lane shifted right by the count in the low 64 bits of n (32 or more clears it).
    static R srl32(R a, __m128i n) { return _mm_srl_epi32(a, n); }
    // Signed 32-bit lanes held to lo .. hi (lo <= hi).
    static R clamp32(R a, R lo, R hi) {
        const R below = _mm_cmpgt_epi32(lo, a);
        a = _mm_or_si128(_mm_and_si128(below, lo), _mm_andnot_si128(below, a));
        const R above = _mm_cmpgt_epi32(a, hi);
        return _mm_or_si128(_mm_and_si128(above, hi), _mm_andnot_si128(above, a));
    }
    static R and_(R a, R b) { return _mm_and_si128(a, b); }
    static R andnot_(R a, R b) { return _mm_andnot_si128(a, b); }
    static R or_(R a, R b) { return _mm_or_si128(a, b); }
    static bool allSet(R a) { return _mm_movemask_epi8(a) == 0xFFFF; }
    // Pixels 0, 2, 4, 6 and 1, 3, 5, 7 of the eight in a, b (a first).
    static void evenOdd(R a, R b, R& even, R& odd) {
        even = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0x88));
        odd = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0xDD));
    }
    // The 32-bit words base[index[k]] of four indexes, each one plain load.
    static R pick(const uint8_t* base, const int32_t* index) {
        int32_t v[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&v[k], base + 4 * size_t(index[k]), 4);
        return _mm_setr_epi32(v[0], v[1], v[2], v[3]);
    }
    // Four pixels at byte offsets from base.
    static R gather(const uint8_t* base, const int32_t* off) {
        int32_t v[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&v[k], base + off[k], 4);
        return _mm_setr_epi32(v[0], v[1], v[2], v[3]);
    }
};

}  // namespace
}  // namespace vec
