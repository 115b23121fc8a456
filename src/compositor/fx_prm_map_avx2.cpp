// The parameter map's lookups for AVX2: eight pixels per step.
// Compiled with -mavx2; reached only when the processor reports AVX2.
#include <immintrin.h>

#include "compositor/fx_prm_map_fast.h"

namespace fx {

// Works out eight neighbouring pixels without touching the destination: the map pixels select
// table entries, the entries give targets and alphas, and out receives the targets, the toned
// source, the blend factor q and a mask of lanes to draw. The caller then composes the set bits
// from the lowest up, so pixels that land on one target still stack in scan order. A full 32 bytes
// are read from both m and s, which is why a row's last few pixels go through the scalar span
// instead. The stores need out's arrays on 32-byte boundaries.
void prmBlockAvx2(const PrmLanes& l, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0, PrmBlock& out) {
    const __m256i z = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
    const __m256i mv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m));
    // The index: each colour lane offset, held to 0-255, cut to its bits and put in place.
    __m256i index = z;
    for (int k = 0; k < 3; ++k) {
        __m256i v = _mm256_and_si256(_mm256_srl_epi32(mv, _mm_cvtsi32_si128(8 * k)), c255);
        v = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(l.offs[k])), z), c255);
        // A lane of 0 bits is shifted by 8 and adds nothing to the index. With 5 bits, colour 200
        // and offset 100 are held to 255 and become 31.
        v = _mm256_srl_epi32(v, _mm_cvtsi32_si128(l.shiftR[k]));
        index = _mm256_or_si256(index, _mm256_sll_epi32(v, _mm_cvtsi32_si128(l.shiftL[k])));
    }
    __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(l.entries), index);
    // Only entries inside the table are read; the others stay 0.
    const __m256i head = _mm256_mask_i32gather_epi32(z, reinterpret_cast<const int*>(l.table), index, live, 8);
    const __m256i move = _mm256_mask_i32gather_epi32(z, reinterpret_cast<const int*>(l.table + 4), index, live, 8);
    const __m256i e = _mm256_srli_epi32(head, 24);
    const __m256i col = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(tx0));
    // dx is the signed low half of the word and dy the high half: 0x0002FFFD moves by (-3, 2).
    const __m256i tx = _mm256_add_epi32(col, _mm256_srai_epi32(_mm256_slli_epi32(move, 16), 16));
    const __m256i ty = _mm256_add_epi32(_mm256_set1_epi32(ty0), _mm256_srai_epi32(move, 16));
    // cl <= tx < cr and ct <= ty < cb.
    live = _mm256_and_si256(live, _mm256_cmpgt_epi32(tx, _mm256_set1_epi32(l.cl - 1)));
    live = _mm256_and_si256(live, _mm256_cmpgt_epi32(_mm256_set1_epi32(l.cr), tx));
    live = _mm256_and_si256(live, _mm256_cmpgt_epi32(ty, _mm256_set1_epi32(l.ct - 1)));
    live = _mm256_and_si256(live, _mm256_cmpgt_epi32(_mm256_set1_epi32(l.cb), ty));
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    // The key is matched against all 32 bits of the source as loaded, so this has to come before
    // toning changes sv.
    if (l.keyed) live = _mm256_andnot_si256(_mm256_cmpeq_epi32(sv, _mm256_set1_epi32(int32_t(l.key))), live);
    if (l.tone) {
        const __m256i f = _mm256_setr_epi16(l.f[0], l.f[1], l.f[2], l.f[3], l.f[0], l.f[1], l.f[2], l.f[3], l.f[0],
                                            l.f[1], l.f[2], l.f[3], l.f[0], l.f[1], l.f[2], l.f[3]);
        const __m256i a =
            _mm256_setr_epi16(l.add[0], l.add[1], l.add[2], l.add[3], l.add[0], l.add[1], l.add[2], l.add[3], l.add[0],
                              l.add[1], l.add[2], l.add[3], l.add[0], l.add[1], l.add[2], l.add[3]);
        const __m256i c255w = _mm256_set1_epi16(255);
        auto toned = [&](__m256i c) {
            c = _mm256_adds_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(c, f), 7), a);
            return _mm256_max_epi16(_mm256_min_epi16(c, c255w), z);
        };
        // Unpacking and packing both work within 128-bit halves, so the pixels return to their
        // order. Alpha is toned too, and the weight below uses the toned value.
        sv = _mm256_packus_epi16(toned(_mm256_unpacklo_epi8(sv, z)), toned(_mm256_unpackhi_epi8(sv, z)));
    }
    // w as the scalar steps, max(x, 0) exact in 32-bit lanes.
    const __m256i one = _mm256_set1_epi32(1), a1 = _mm256_set1_epi32(l.a1);
    __m256i w;
    if (l.constWeight) {
        w = _mm256_srai_epi32(_mm256_max_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(e, a1), one), z), 8);
    } else {
        const __m256i sa = _mm256_srli_epi32(sv, 24);
        const __m256i w1 = _mm256_srai_epi32(_mm256_max_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(sa, e), one), z), 8);
        // With sa and e at 255 and a1 at 256, w1 is 254 and w is 253, which makes q 127.
        w = _mm256_srai_epi32(_mm256_max_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(w1, a1), one), z), 8);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.q), _mm256_srai_epi32(_mm256_add_epi32(w, one), 1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.tx), tx);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.ty), ty);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.s), sv);
    // Entries of alpha 0 stay live: their q is 0, and composing writes the target back unchanged.
    out.live = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(live)));
}

}  // namespace fx
