// The palette blend for SSE2: four pixels per step.
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_palette_fast.h"
#include "compositor/vec_sse2.h"

namespace fx {
namespace {

#include "compositor/fx_palette_simd.h"

}  // namespace

// With n = 6, one register takes four pixels and the last two pass through padded copies, so
// nothing past the sixth is touched.
void paletteRowSse2(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n) {
    paletteRowT<vec::Sse2>(b, key, c, d, n);
}

void paletteDrawSse2(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift,
                     int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d) {
    // SSE2 has no gather instruction, hence false.
    paletteDrawT<vec::Sse2, false>(b, key, s, n, mask, shift, bias, top, pal, d);
}

// The pixels at d are never read, and t needs top + 1 colours, since the clamp lets an entry equal
// top.
void paletteMapSse2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                    const uint32_t* t, uint8_t* d) {
    paletteMapT<vec::Sse2, false>(s, n, mask, shift, bias, top, t, d);
}

}  // namespace fx
