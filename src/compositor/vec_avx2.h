#pragma once
// The vector interface the blend and mask loops are written over, for AVX2: eight pixels in
// one register, as thirty-two bytes or sixteen 16-bit lanes. The unpack, pack and shuffle
// forms work within each 128-bit half, as the loops expect.
//
// Only files built with -mavx2 include this, and their code is reached only when the
// processor reports AVX2. Internal linkage, as in vec_sse2.h.
#ifndef __AVX2__
#error "vec_avx2.h belongs in files built with -mavx2"
#endif
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace vec {
namespace {

struct Avx2 {
    using R = __m256i;
    static constexpr int N = 8;
    static R load(const void* p) { return _mm256_loadu_si256(static_cast<const R*>(p)); }
    static void store(void* p, R v) { _mm256_storeu_si256(static_cast<R*>(p), v); }
    static R zero() { return _mm256_setzero_si256(); }
    static R set16(int16_t v) { return _mm256_set1_epi16(v); }
    static R set32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
    static R set4x16(int16_t b, int16_t g, int16_t r, int16_t a) {
        return _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    }
    static R unpacklo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
    static R unpackhi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
    static R unpacklo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    static R unpackhi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    static R packus16(R a, R b) { return _mm256_packus_epi16(a, b); }
    static R packs16(R a, R b) { return _mm256_packs_epi16(a, b); }
    static R mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R mulhiu16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    template <int K>
    static R srli16(R a) {
        return _mm256_srli_epi16(a, K);
    }
    template <int K>
    static R srai16(R a) {
        return _mm256_srai_epi16(a, K);
    }
    template <int K>
    static R slli16(R a) {
        return _mm256_slli_epi16(a, K);
    }
    template <int K>
    static R srli32(R a) {
        return _mm256_srli_epi32(a, K);
    }
    template <int K>
    static R slli32(R a) {
        return _mm256_slli_epi32(a, K);
    }
    template <int K>
    static R srli64(R a) {
        return _mm256_srli_epi64(a, K);
    }
    static R add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R adds16(R a, R b) { return _mm256_adds_epi16(a, b); }
    static R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R subsu16(R a, R b) { return _mm256_subs_epu16(a, b); }
    static R add32(R a, R b) { return _mm256_add_epi32(a, b); }
    static R min16(R a, R b) { return _mm256_min_epi16(a, b); }
    static R max16(R a, R b) { return _mm256_max_epi16(a, b); }
    // Lane 0 (blue) or lane 3 (alpha) of each pixel into all four of its lanes.
    static R bcastLane0(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0x00), 0x00); }
    static R bcastLane3(R a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
    static R cmpeq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    static R cmpgt16(R a, R b) { return _mm256_cmpgt_epi16(a, b); }
    // Each pixel's alpha in both of its 16-bit halves: one byte shuffle.
    static R alphaBoth(R a) {
        const R spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7,
                                          -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        return _mm256_shuffle_epi8(a, spread);
    }
    static R cmpeq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    // Each 32-bit lane shifted right by the count in the low 64 bits of n (32 or more clears it).
    static R srl32(R a, __m128i n) { return _mm256_srl_epi32(a, n); }
    // Signed 32-bit lanes held to lo .. hi (lo <= hi).
    static R clamp32(R a, R lo, R hi) { return _mm256_min_epi32(_mm256_max_epi32(a, lo), hi); }
    static R and_(R a, R b) { return _mm256_and_si256(a, b); }
    static R andnot_(R a, R b) { return _mm256_andnot_si256(a, b); }
    static R or_(R a, R b) { return _mm256_or_si256(a, b); }
    static bool allSet(R a) { return _mm256_movemask_epi8(a) == -1; }
    // Pixels 0, 2, ..., 14 and 1, 3, ..., 15 of the sixteen in a, b (a first).
    static void evenOdd(R a, R b, R& even, R& odd) {
        const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
        even = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, 0x88)), 0xD8);
        odd = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, 0xDD)), 0xD8);
    }
    // The 32-bit words base[index[k]] of eight indexes, each one plain load (no packed gather).
    static R pick(const uint8_t* base, const int32_t* index) {
        int32_t v[8];
        for (int k = 0; k < 8; ++k) std::memcpy(&v[k], base + 4 * size_t(index[k]), 4);
        return _mm256_setr_epi32(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    // The 32-bit words base[index] of eight indexes in one packed gather.
    static R lookup(const uint8_t* base, R index) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
    }
    // Eight pixels at byte offsets from base.
    static R gather(const uint8_t* base, const int32_t* off) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base),
                                      _mm256_loadu_si256(reinterpret_cast<const R*>(off)), 1);
    }
};

}  // namespace
}  // namespace vec
