// The palette blend for AVX2: eight pixels per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <cstdint>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_palette_fast.h"
#include "compositor/vec_avx2.h"

namespace fx {
namespace {

#include "compositor/fx_palette_simd.h"

}  // namespace

void paletteRowAvx2(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n) {
    paletteRowT<vec::Avx2>(b, key, c, d, n);
}

void paletteDrawAvx2(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift,
                     int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d) {
    paletteDrawT<vec::Avx2>(b, key, s, n, mask, shift, bias, top, pal, d);
}

}  // namespace fx
