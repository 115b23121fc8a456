// A turned row's samples for AVX2: eight per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <immintrin.h>

#include "compositor/fx_rotate_fast.h"

namespace fx {

// Each group is worked out from the run's start and k, so nothing carries between groups;
// gatheredRow goes on from the returned k with its scalar loop.
int64_t rotGatherAvx2(const uint8_t* src, const RotWalk& w, uint32_t* out, int64_t n) {
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i uW = _mm256_set1_epi32(w.uWhole), uS = _mm256_set1_epi32(w.uSign), uF = _mm256_set1_epi32(w.uFrac);
    const __m256i vW = _mm256_set1_epi32(w.vWhole), vS = _mm256_set1_epi32(w.vSign), vF = _mm256_set1_epi32(w.vFrac);
    // AVX2 compares signed lanes only with greater-than, so the inclusive left and top bounds are
    // lowered by one: u > sl - 1 means u >= sl.
    const __m256i lo = _mm256_set1_epi32(w.sl - 1), hi = _mm256_set1_epi32(w.sr), top = _mm256_set1_epi32(w.st - 1),
                  bottom = _mm256_set1_epi32(w.sb), pitch = _mm256_set1_epi32(w.pitch);
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i kk = _mm256_add_epi32(_mm256_set1_epi32(int32_t(k)), step);
        // With gatheredRow's runs of 256, k stays at most 255 and the sum at most 65,535 * 256,
        // within a lane.
        const __m256i fu = _mm256_add_epi32(_mm256_set1_epi32(w.uAcc), _mm256_mullo_epi32(kk, uF));
        const __m256i fv = _mm256_add_epi32(_mm256_set1_epi32(w.vAcc), _mm256_mullo_epi32(kk, vF));
        // With uAcc 40,000 and uFrac 30,000, lane 3 sums to 130,000; shifted by 16 that adds one
        // uSign.
        const __m256i u = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(w.u), _mm256_mullo_epi32(kk, uW)),
                                           _mm256_mullo_epi32(_mm256_srli_epi32(fu, 16), uS));
        const __m256i v = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(w.v), _mm256_mullo_epi32(kk, vW)),
                                           _mm256_mullo_epi32(_mm256_srli_epi32(fv, 16), vS));
        const __m256i in =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(u, lo), _mm256_cmpgt_epi32(hi, u)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(v, top), _mm256_cmpgt_epi32(bottom, v)));
        // Tested before the gather, since one lane outside would read beyond the source.
        if (_mm256_movemask_epi8(in) != -1) break;
        // Already in bytes, hence the gather's scale of 1.
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(v, pitch), _mm256_slli_epi32(u, 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 1));
    }
    return k;
}

}  // namespace fx
