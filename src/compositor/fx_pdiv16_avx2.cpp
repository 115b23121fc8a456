// The grid warp's samples, their offsets worked out in lanes and read by packed gathers or
// plain loads (blt::fetchFor).
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <immintrin.h>

#include <cstring>

#include "compositor/grid_gather.h"

namespace {

// Gather reads each register of eight with one packed gather, else the offsets worked out in
// lanes are read one plain load a pixel.
template <bool Gather>
void samples(uint32_t* to, int64_t n, int64_t i0, const uint8_t* corner, int64_t dX, int64_t dY, int64_t pitch) {
    // Lane k holds the sums of pixel i0 + i + k; each register of eight moves them 8 steps on.
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int32_t fx = int32_t(dX * 4096), fy = int32_t(dY * 4096);
    __m256i ux = _mm256_add_epi32(_mm256_set1_epi32(int32_t((dX < 0 ? 65535 : 0) + i0 * dX * 4096)),
                                  _mm256_mullo_epi32(k, _mm256_set1_epi32(fx)));
    __m256i uy = _mm256_add_epi32(_mm256_set1_epi32(int32_t((dY < 0 ? 65535 : 0) + i0 * dY * 4096)),
                                  _mm256_mullo_epi32(k, _mm256_set1_epi32(fy)));
    const __m256i ex = _mm256_set1_epi32(fx * 8), ey = _mm256_set1_epi32(fy * 8), p = _mm256_set1_epi32(int32_t(pitch));
    alignas(32) int32_t at[8];
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i off = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(ux, 16), 2),
                                             _mm256_mullo_epi32(_mm256_srai_epi32(uy, 16), p));
        if constexpr (Gather) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                                _mm256_i32gather_epi32(reinterpret_cast<const int*>(corner), off, 1));
        } else {
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), off);
#pragma GCC unroll 8
            for (int j = 0; j < 8; ++j) std::memcpy(&to[i + j], corner + at[j], 4);
        }
        ux = _mm256_add_epi32(ux, ex);
        uy = _mm256_add_epi32(uy, ey);
    }
    if (i < n) GRIDgatherLoads(to + i, n - i, i0 + i, corner, dX, dY, pitch);
}

}  // namespace

void GRIDgatherAvx2(uint32_t* to, int64_t n, int64_t i0, const uint8_t* corner, int64_t dX, int64_t dY, int64_t pitch) {
    samples<true>(to, n, i0, corner, dX, dY, pitch);
}

void GRIDloadsAvx2(uint32_t* to, int64_t n, int64_t i0, const uint8_t* corner, int64_t dX, int64_t dY, int64_t pitch) {
    samples<false>(to, n, i0, corner, dX, dY, pitch);
}
