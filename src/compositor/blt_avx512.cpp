// The blend loops for AVX-512: sixteen pixels per step.
// Compiled with -mavx512f -mavx512bw; reached only when the processor reports both.
#include <cstring>
#include <type_traits>
#include <utility>

#include "compositor/blt_fast.h"
#include "compositor/vec_avx512.h"

namespace blt {
namespace {

#include "compositor/blt_simd.h"

using L = Loops<vec::Avx512, std::make_index_sequence<32>>;

}  // namespace

void drawRowsAvx512(const Blend& b, uint32_t key, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp, int32_t w,
                    int32_t h) {
    L::draw[size_t(comboIndex(b, key))](makeConsts<vec::Avx512>(b, key), s, sp, d, dp, w, h);
}

void scaledRowsAvx512(const Blend& b, uint32_t key, const uint8_t* s, const int64_t* rowOff, const int32_t* colOff,
                      uint8_t* d, int64_t dp, int32_t w, int32_t h) {
    L::scaled[size_t(comboIndex(b, key))](makeConsts<vec::Avx512>(b, key), s, rowOff, colOff, d, dp, w, h);
}

}  // namespace blt
