// The blend loops for SSE2: four pixels per step.
#include <cstring>
#include <type_traits>
#include <utility>

#include "compositor/blt_fast.h"
#include "compositor/vec_sse2.h"

namespace blt {
namespace {

#include "compositor/blt_simd.h"

}  // namespace

extern const DrawRows drawRowsSse2 = &Entry<vec::Sse2>::draw;
extern const ScaledRows scaledRowsSse2 = &Entry<vec::Sse2>::scaled;

}  // namespace blt
