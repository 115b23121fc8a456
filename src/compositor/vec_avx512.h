#pragma once
// The vector interface the blend loops are written over, for AVX-512 (F and BW): sixteen
// pixels in one register, as sixty-four bytes or thirty-two 16-bit lanes. The unpack, pack
// and shuffle forms work within each 128-bit quarter, as the loops expect.
//
// Only files built with -mavx512f -mavx512bw include this, and their code is reached only
// when the processor reports both. Internal linkage, as in vec_sse2.h.
#if !defined(__AVX512F__) || !defined(__AVX512BW__)
#error "vec_avx512.h belongs in files built with -mavx512f -mavx512bw"
#endif
#include "compositor/avx512_intrinsics.h"

#include <cstdint>

namespace vec {
namespace {

struct Avx512 {
    using R = __m512i;
    static constexpr int N = 16;
    static R load(const void* p) { return _mm512_loadu_si512(p); }
    static void store(void* p, R v) { _mm512_storeu_si512(p, v); }
    // The first n (below N) pixels at p, the others zero; and their store alone.
    static R loadFirst(const void* p, int n) { return _mm512_maskz_loadu_epi32(first(n), p); }
    static void storeFirst(void* p, R v, int n) { _mm512_mask_storeu_epi32(p, first(n), v); }
    static R zero() { return _mm512_setzero_si512(); }
    static R set16(int16_t v) { return _mm512_set1_epi16(v); }
    static R set32(uint32_t v) { return _mm512_set1_epi32(int(v)); }
    static R set4x16(int16_t b, int16_t g, int16_t r, int16_t a) {
        const int64_t q =
            int64_t(uint16_t(b)) | int64_t(uint16_t(g)) << 16 | int64_t(uint16_t(r)) << 32 | int64_t(uint16_t(a)) << 48;
        return _mm512_set1_epi64(q);
    }
    static R unpacklo8(R a, R b) { return _mm512_unpacklo_epi8(a, b); }
    static R unpackhi8(R a, R b) { return _mm512_unpackhi_epi8(a, b); }
    static R unpacklo32(R a, R b) { return _mm512_unpacklo_epi32(a, b); }
    static R unpackhi32(R a, R b) { return _mm512_unpackhi_epi32(a, b); }
    static R packus16(R a, R b) { return _mm512_packus_epi16(a, b); }
    static R mullo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
    static R mulhiu16(R a, R b) { return _mm512_mulhi_epu16(a, b); }
    template <int K>
    static R srli16(R a) {
        return _mm512_srli_epi16(a, K);
    }
    template <int K>
    static R slli16(R a) {
        return _mm512_slli_epi16(a, K);
    }
    template <int K>
    static R srli32(R a) {
        return _mm512_srli_epi32(a, K);
    }
    template <int K>
    static R slli32(R a) {
        return _mm512_slli_epi32(a, K);
    }
    static R add16(R a, R b) { return _mm512_add_epi16(a, b); }
    static R adds16(R a, R b) { return _mm512_adds_epi16(a, b); }
    static R sub16(R a, R b) { return _mm512_sub_epi16(a, b); }
    static R subsu16(R a, R b) { return _mm512_subs_epu16(a, b); }
    static R add32(R a, R b) { return _mm512_add_epi32(a, b); }
    static R min16(R a, R b) { return _mm512_min_epi16(a, b); }
    static R max16(R a, R b) { return _mm512_max_epi16(a, b); }
    // Lane 3 (alpha) of each pixel into all four of its lanes.
    static R bcastLane3(R a) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(a, 0xFF), 0xFF); }
    // Each pixel's alpha in both of its 16-bit halves: one byte shuffle.
    static R alphaBoth(R a) {
        const R spread = _mm512_set4_epi32(int(0xFF0FFF0F), int(0xFF0BFF0B), int(0xFF07FF07), int(0xFF03FF03));
        return _mm512_shuffle_epi8(a, spread);
    }
    static R cmpeq32(R a, R b) { return _mm512_maskz_set1_epi32(_mm512_cmpeq_epi32_mask(a, b), -1); }
    static R and_(R a, R b) { return _mm512_and_si512(a, b); }
    static R andnot_(R a, R b) { return _mm512_andnot_si512(a, b); }
    static R or_(R a, R b) { return _mm512_or_si512(a, b); }
    static bool allSet(R a) { return _mm512_movepi8_mask(a) == ~__mmask64(0); }
    // Sixteen pixels at byte offsets from base.
    static R gather(const uint8_t* base, const int32_t* off) {
        return _mm512_i32gather_epi32(_mm512_loadu_si512(off), base, 1);
    }

private:
    static __mmask16 first(int n) { return __mmask16((1u << n) - 1); }
};

}  // namespace
}  // namespace vec
