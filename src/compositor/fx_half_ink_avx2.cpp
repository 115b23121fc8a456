// The half-size rows from a plane of bits for AVX2: eight blocks per step. Each lane shifts
// its block's two bit pairs down, counts them and looks the count's weights up; one
// multiply-add of the destination's and the colour's bytes by them makes the averages.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <immintrin.h>

#include "compositor/fx_half_fast.h"

namespace fx {

void halfInkRowAvx2(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n, uint32_t colour) {
    const __m256i shifts = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i pairs = _mm256_set1_epi32(0x00030003), ones = _mm256_set1_epi32(0x00010001);
    const __m256i weights = _mm256_setr_epi32(int(inkWeights(0)), int(inkWeights(1)), int(inkWeights(2)),
                                              int(inkWeights(3)), int(inkWeights(4)), 0, 0, 0);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i c = _mm256_set1_epi32(int(colour));
    forInkSteps<8>(top, bottom, col, n, [&](int64_t i, int64_t left, uint64_t t, uint64_t b) {
        // The top pair in bits 0-1 of a lane, the bottom pair in bits 16-17; each pair's count
        // is its value less its upper bit.
        const __m256i x =
            _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(int(uint32_t(t | b << 16))), shifts), pairs);
        const __m256i p = _mm256_sub_epi32(x, _mm256_and_si256(_mm256_srli_epi32(x, 1), ones));
        const __m256i w = _mm256_permutevar8x32_epi32(weights, _mm256_add_epi32(p, _mm256_srli_epi32(p, 16)));
        int* to = reinterpret_cast<int*>(d + 4 * i);
        // The row's last one to seven: lanes past it are neither read nor written.
        const __m256i mask = left >= 8 ? lane : _mm256_cmpgt_epi32(_mm256_set1_epi32(int(left)), lane);
        const __m256i dv =
            left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to)) : _mm256_maskload_epi32(to, mask);
        // Pixels 0 1 | 4 5 and 2 3 | 6 7, each byte beside the colour's; packed back in order.
        const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(dv, c), _mm256_shuffle_epi32(w, 0x50));
        const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(dv, c), _mm256_shuffle_epi32(w, 0xFA));
        const __m256i out = _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
        if (left >= 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), out);
        else _mm256_maskstore_epi32(to, mask, out);
    });
}

}  // namespace fx
