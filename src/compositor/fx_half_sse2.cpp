// The half-size rows for SSE2: four pixels per step.
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_half_fast.h"
#include "compositor/vec_sse2.h"

namespace fx {
namespace {

#include "compositor/fx_half_simd.h"

}  // namespace

void halfRowSse2(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    halfRowFor<vec::Sse2>(s0, s1, d, n, key);
}

}  // namespace fx
