// The half-size rows for AVX2: eight pixels per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_half_fast.h"
#include "compositor/vec_avx2.h"

namespace fx {
namespace {

#include "compositor/fx_half_simd.h"

}  // namespace

void halfRowAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    halfRowFor<vec::Avx2>(s0, s1, d, n, key);
}

}  // namespace fx
