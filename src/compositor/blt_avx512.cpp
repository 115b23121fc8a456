// The blend loops for AVX-512: sixteen pixels per step.
// Compiled with -mavx512f -mavx512bw; reached only when the processor reports both.
#include <cstring>
#include <type_traits>
#include <utility>

#include "compositor/blt_fast.h"
#include "compositor/vec_avx512.h"

namespace blt {
namespace {

#include "compositor/blt_simd.h"

}  // namespace

extern const DrawRows drawRowsAvx512 = &Entry<vec::Avx512>::draw;
extern const ScaledRows scaledRowsAvx512 = &Entry<vec::Avx512>::scaled;

}  // namespace blt
