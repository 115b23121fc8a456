// The blend loops for AVX2: eight pixels per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <cstring>
#include <type_traits>
#include <utility>

#include "compositor/blt_fast.h"
#include "compositor/vec_avx2.h"

namespace blt {
namespace {

#include "compositor/blt_simd.h"

}  // namespace

extern const DrawRows drawRowsAvx2 = &Entry<vec::Avx2>::draw;
extern const ScaledRows scaledRowsAvx2 = &Entry<vec::Avx2>::scaled;

}  // namespace blt
