// The palette blend for AVX2: eight pixels per step, the colours read by plain loads or by
// packed gathers (blt::fetchFor).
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
    paletteDrawT<vec::Avx2, false>(b, key, s, n, mask, shift, bias, top, pal, d);
}

void paletteDrawGatherAvx2(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask,
                           uint32_t shift, int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d) {
    paletteDrawT<vec::Avx2, true>(b, key, s, n, mask, shift, bias, top, pal, d);
}

void paletteMapAvx2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                    const uint32_t* t, uint8_t* d) {
    paletteMapT<vec::Avx2, false>(s, n, mask, shift, bias, top, t, d);
}

void paletteMapGatherAvx2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                          const uint32_t* t, uint8_t* d) {
    paletteMapT<vec::Avx2, true>(s, n, mask, shift, bias, top, t, d);
}

}  // namespace fx
