#pragma once
// The palette effect's blend in packed lanes: SSE2, or AVX2 when the processor has it
// (blt::currentIsa), bit for bit BLTpalettePixel.
#include <cstdint>

namespace fx {

// The halved factor quads (-128 to 128) and the tone add of one call.
struct PaletteBlend {
    int32_t fs[4], fd[4], add[4];
};

// n looked-up colours c onto the pixels at d; colours equal to key leave theirs.
void paletteRowSse2(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n);
void paletteRowAvx2(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n);

// n source pixels at s looked up (entry clamp(((s & mask) >> shift) + bias, 0, top), as
// BLTpaletteIndex) and blended onto the pixels at d. Only for a shift below 32 and masks and
// biases whose sums cannot leave 32 bits (mask >> shift plus the bias's size at most INT32_MAX).
void paletteDrawSse2(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift,
                     int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d);
void paletteDrawAvx2(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift,
                     int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d);
void paletteDrawGatherAvx2(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask,
                           uint32_t shift, int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d);

// The same entries looked up in colours already blended (t) and written as they are: for a
// draw whose destination weights are all zero and whose usable entries hold no key colour.
void paletteMapSse2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                    const uint32_t* t, uint8_t* d);
void paletteMapAvx2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                    const uint32_t* t, uint8_t* d);
void paletteMapGatherAvx2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                          const uint32_t* t, uint8_t* d);

}  // namespace fx
