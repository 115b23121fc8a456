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

// n colours looked up for the source pixels at s: entry clamp(((s & mask) >> shift) + bias, 0,
// top), as BLTpaletteIndex; false (nothing written) when the sums could leave 32 bits.
bool paletteLookupAvx2(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, uint32_t top,
                       const uint8_t* pal, uint32_t* out);

}  // namespace fx
