// The blend loops for SSE2: four pixels per step.
#include <cstring>
#include <type_traits>
#include <utility>

#include "compositor/blt_fast.h"
#include "compositor/vec_sse2.h"

namespace blt {
namespace {

#include "compositor/blt_simd.h"

using L = Loops<vec::Sse2, std::make_index_sequence<32>>;

}  // namespace

void drawRowsSse2(const Blend& b, uint32_t key, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp, int32_t w,
                  int32_t h) {
    L::draw[size_t(comboIndex(b, key))](makeConsts<vec::Sse2>(b, key), s, sp, d, dp, w, h);
}

void scaledRowsSse2(const Blend& b, uint32_t key, const uint8_t* s, const int64_t* rowOff, const int32_t* colOff,
                    uint8_t* d, int64_t dp, int32_t w, int32_t h) {
    L::scaled[size_t(comboIndex(b, key))](makeConsts<vec::Sse2>(b, key), s, rowOff, colOff, d, dp, w, h);
}

}  // namespace blt
