// The mask rows for AVX2: eight pixels per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <algorithm>
#include <cstring>
#include <utility>

#include "compositor/fx_mask_fast.h"
#include "compositor/vec_avx2.h"

namespace fx {
namespace {

#include "compositor/fx_mask_simd.h"

using L = MaskLoops<vec::Avx2, std::make_index_sequence<64>>;

}  // namespace

void maskPassAvx2(const blt::Blend& b, uint32_t key, const MaskPass& p) {
    const int index =
        (key != 0xFFFFFF ? 1 : 0) | (b.constWeight ? 2 : 0) | (b.m << 2) | (b.tone ? 16 : 0) | (p.band ? 32 : 0);
    L::pass[size_t(index)](b, key, p);
}

}  // namespace fx
