#pragma once
// The half-size effect's rows in packed lanes: SSE2, AVX2 or AVX-512, the best the processor
// has (blt::currentIsa), bit for bit BLThalfPixel.
#include <cstdint>

namespace fx {

// n destination pixels at d, each from the 2x2 block at column 2i of rows s0 and s1.
void halfRowSse2(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key);
void halfRowAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key);
void halfRowAvx512(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key);
void halfRow(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key);

}  // namespace fx
