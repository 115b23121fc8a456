// The blur's passes and composition for SSE2.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "compositor/fx_blur_fast.h"

namespace fx {
namespace {

// SSE2 has no 32-bit multiply that keeps the low halves: the even and odd lanes apart.
inline __m128i mul32(__m128i r, __m128i a) {
    const __m128i even = _mm_mul_epu32(r, a), odd = _mm_mul_epu32(_mm_srli_epi64(r, 32), _mm_srli_epi64(a, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

#include "compositor/fx_blur_simd.h"

}  // namespace

void blurSmoothSse2(const uint8_t* s, int64_t w, int32_t p2, int32_t p3, int64_t n, int64_t m, int32_t* ltr,
                    int32_t* rtl) {
    smooth(s, w, p2, p3, n, m, ltr, rtl);
}
void blurComposeSse2(int mode, int m, bool opaque, int32_t alpha, const int32_t* ltr, const int32_t* rtl, uint32_t* d,
                     int64_t w) {
    compose(mode, m, opaque, alpha, ltr, rtl, d, w);
}

}  // namespace fx
