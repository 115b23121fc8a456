// The palette blend for SSE2: four pixels per step.
#include <cstring>

#include "compositor/fx_palette_fast.h"
#include "compositor/vec_sse2.h"

namespace fx {
namespace {

#include "compositor/fx_palette_simd.h"

}  // namespace

void paletteRowSse2(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n) {
    paletteRowT<vec::Sse2>(b, key, c, d, n);
}

}  // namespace fx
