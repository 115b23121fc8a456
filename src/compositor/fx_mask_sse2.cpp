// The mask rows for SSE2: four pixels per step.
#include <algorithm>
#include <cstring>
#include <utility>

#include "compositor/fx_mask_fast.h"
#include "compositor/vec_sse2.h"

namespace fx {
namespace {

#include "compositor/fx_mask_simd.h"

using L = MaskLoops<vec::Sse2, std::make_index_sequence<64>>;

}  // namespace

void maskPassSse2(const blt::Blend& b, uint32_t key, const MaskPass& p) {
    const int index =
        (key != 0xFFFFFF ? 1 : 0) | (b.constWeight ? 2 : 0) | (b.m << 2) | (b.tone ? 16 : 0) | (p.band ? 32 : 0);
    L::pass[size_t(index)](b, key, p);
}

}  // namespace fx
