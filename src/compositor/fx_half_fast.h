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

// The same from a plane of bits (a set bit the colour, alpha 255, a clear one a key pixel):
// n destination pixels at d, block i at columns col + 2i of the plane rows top and bottom.
void halfInkRowScalar(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n, uint32_t colour);
void halfInkRowAvx2(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n, uint32_t colour);
void halfInkRowAvx512(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n, uint32_t colour);
void halfInkRow(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n, uint32_t colour);

// 64 bits of a plane row from column col on; the row holds a word past col's.
inline uint64_t inkBitsAt(const uint64_t* row, int64_t col) {
    const int64_t w = col >> 6, s = col & 63;
    return s == 0 ? row[w] : (row[w] >> s) | (row[w + 1] << (64 - s));
}

// The steps of STEP blocks (8, 16 or 32) of a row's n blocks that hold ink: f(first block,
// blocks left from it, the step's top bits, its bottom bits), two bits a block. Thirty-two
// blocks are tested at once, so the empty rows and gaps of a line of text cost one test.
template <int64_t STEP, class F>
inline void forInkSteps(const uint64_t* top, const uint64_t* bottom, int64_t col, int64_t n, F&& f) {
    static_assert(STEP == 8 || STEP == 16 || STEP == 32);
    constexpr uint64_t kStep = STEP == 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * STEP)) - 1;
    for (int64_t i = 0; i < n; i += 32) {
        const uint64_t t = inkBitsAt(top, col + 2 * i), b = inkBitsAt(bottom, col + 2 * i);
        if ((t | b) == 0) continue;
        const int64_t m = n - i < 32 ? n - i : 32;
        for (int64_t k = 0; k < m; k += STEP) {
            const uint64_t tk = (t >> (2 * k)) & kStep, bk = (b >> (2 * k)) & kStep;
            if ((tk | bk) != 0) f(i + k, m - k, tk, bk);
        }
    }
}

// The weights of a block with n ink pixels, as the multiply-add takes them: bytes 4 - n and n,
// for the destination and the colour, twice.
constexpr uint32_t inkWeights(uint32_t n) { return ((4 - n) | n << 8) * 0x10001u; }

}  // namespace fx
