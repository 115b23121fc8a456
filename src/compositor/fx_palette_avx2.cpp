// The palette blend for AVX2: eight pixels per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compositor/fx_palette_fast.h"
#include "compositor/vec_avx2.h"

namespace fx {
namespace {

#include "compositor/fx_palette_simd.h"

}  // namespace

void paletteRowAvx2(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n) {
    paletteRowT<vec::Avx2>(b, key, c, d, n);
}

bool paletteLookupAvx2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, uint32_t top,
                       const uint8_t* pal, uint32_t* out) {
    const int64_t most = shift >= 32 ? 0 : int64_t(mask >> shift);
    if (most + (bias < 0 ? -int64_t(bias) : int64_t(bias)) > INT32_MAX || top > uint32_t(INT32_MAX)) return false;
    const __m256i m = _mm256_set1_epi32(int32_t(mask)), b = _mm256_set1_epi32(bias);
    const __m256i hi = _mm256_set1_epi32(int32_t(top)), z = _mm256_setzero_si256();
    // A count of 32 or more clears every lane, as the scalar test does.
    const __m128i count = _mm_cvtsi64_si128(int64_t(shift));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_srl_epi32(
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i)), m), count);
        const __m256i at = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(v, b), z), hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(pal), at, 4));
    }
    for (; i < n; ++i) {
        uint32_t p;
        std::memcpy(&p, s + 4 * i, 4);
        const int64_t v = shift >= 32 ? 0 : int64_t((p & mask) >> shift);
        std::memcpy(&out[i], pal + 4 * size_t(std::clamp<int64_t>(v + bias, 0, top)), 4);
    }
    return true;
}

}  // namespace fx
