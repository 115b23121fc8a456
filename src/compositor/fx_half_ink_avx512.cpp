// The half-size rows from a plane of bits for AVX-512: sixteen blocks per step, the block's
// four bits making the index of its weights, and a row's last blocks through masked loads
// and stores. Compiled with -mavx512f -mavx512bw; reached only when the processor reports both.
#include <bit>

#include "compositor/avx512_intrinsics.h"

#include "compositor/fx_half_fast.h"

namespace fx {
namespace {

// The weights indexed by a block's top pair in bits 0-1 and its bottom pair in bits 2-3.
struct WeightTable {
    alignas(64) int32_t v[16];
};
constexpr WeightTable makeWeights() {
    WeightTable t{};
    for (uint32_t k = 0; k < 16; ++k) t.v[k] = int32_t(inkWeights(uint32_t(std::popcount(k))));
    return t;
}
constexpr WeightTable kWeights = makeWeights();

}  // namespace

void halfInkRowAvx512(const uint64_t* top, const uint64_t* bottom, int64_t col, uint8_t* d, int64_t n,
                      uint32_t colour) {
    const __m512i shifts = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i three = _mm512_set1_epi32(3);
    const __m512i weights = _mm512_load_si512(kWeights.v);
    const __m512i c = _mm512_set1_epi32(int(colour));
    forInkSteps<16>(top, bottom, col, n, [&](int64_t i, int64_t left, uint64_t t, uint64_t b) {
        const __m512i x = _mm512_srlv_epi32(_mm512_set1_epi32(int(uint32_t(t))), shifts);
        const __m512i y = _mm512_slli_epi32(_mm512_srlv_epi32(_mm512_set1_epi32(int(uint32_t(b))), shifts), 2);
        // (x & 3) | (y & ~3): the lookup reads only an index's low four bits.
        const __m512i w = _mm512_permutexvar_epi32(_mm512_ternarylogic_epi32(x, three, y, 0xE2), weights);
        const __mmask16 lanes = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
        uint8_t* to = d + 4 * i;
        const __m512i dv = _mm512_maskz_loadu_epi32(lanes, to);
        const __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(dv, c), _mm512_shuffle_epi32(w, _MM_PERM_BBAA));
        const __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(dv, c), _mm512_shuffle_epi32(w, _MM_PERM_DDCC));
        _mm512_mask_storeu_epi32(to, lanes, _mm512_packus_epi16(_mm512_srli_epi16(lo, 2), _mm512_srli_epi16(hi, 2)));
    });
}

}  // namespace fx
