// The blur's passes and composition for AVX2 (compiled with -mavx2; reached only when the processor reports AVX2).
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "compositor/fx_blur_fast.h"

namespace fx {
namespace {

inline __m128i mul32(__m128i r, __m128i a) { return _mm_mullo_epi32(r, a); }

#include "compositor/fx_blur_simd.h"

}  // namespace

void blurSmoothAvx2(const uint8_t* s, int64_t w, int32_t p2, int32_t p3, int64_t n, int64_t m, int32_t* ltr,
                    int32_t* rtl) {
    smooth(s, w, p2, p3, n, m, ltr, rtl);
}
void blurComposeAvx2(int mode, int m, bool opaque, int32_t alpha, const int32_t* ltr, const int32_t* rtl, uint32_t* d,
                     int64_t w) {
    compose(mode, m, opaque, alpha, ltr, rtl, d, w);
}

}  // namespace fx
