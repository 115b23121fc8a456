// The half-size rows from a plane of bits: a block's ink pixels counted from its four bits,
// thirty-two blocks tested at once, so the empty rows and gaps of a line of text cost a test.
#include <bit>
#include <cstring>

#include "compositor/blt_fast.h"
#include "compositor/fx_half_fast.h"

namespace fx {

void halfInkRowScalar(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n,
                      uint32_t colour) {
    forInkSteps<32>(top, bottom, col, n, [&](int64_t i, int64_t left, uint64_t t, uint64_t b) {
        for (int64_t k = 0; k < left; ++k) {
            const uint32_t ink = uint32_t(std::popcount((t >> (2 * k)) & 3) + std::popcount((b >> (2 * k)) & 3));
            if (ink == 0) continue;
            uint8_t* p = d + 4 * (i + k);
            uint32_t v;
            std::memcpy(&v, p, 4);
            uint32_t out = 0;
            for (int32_t lane = 0; lane < 4; ++lane) {
                const uint32_t c = (colour >> (8 * lane)) & 0xFF, dv = (v >> (8 * lane)) & 0xFF;
                out |= ((ink * c + (4 - ink) * dv) >> 2) << (8 * lane);
            }
            std::memcpy(p, &out, 4);
        }
    });
}

void halfInkRow(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n, uint32_t colour) {
    if (blt::currentIsa() >= blt::Isa::Avx512) halfInkRowAvx512(top, bottom, col, d, n, colour);
    else if (blt::currentIsa() >= blt::Isa::Avx2) halfInkRowAvx2(top, bottom, col, d, n, colour);
    else halfInkRowScalar(top, bottom, col, d, n, colour);
}

}  // namespace fx
