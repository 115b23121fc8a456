// The parameter map's rows for AVX-512: sixteen pixels per step, their targets read, composed
// and written together. Compiled with -mavx512f -mavx512bw -mavx512cd; reached only when the
// processor reports all three.
// GCC 12 takes the undefined register many AVX-512 forms start from for a read of an
// uninitialised value, a warning inside its own header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <algorithm>

#include "compositor/fx_prm_map_fast.h"

namespace fx {
namespace {

// The settings that stay the same along a row, as lanes.
struct Wide {
    __m512i up, down;       // each colour lane's offset as a byte added or taken away
    __m512i cut[3], at[3];  // where each lane's kept bits start, and where they go
    __m512i keep[3];        // the kept bits
    __m512i entries, cl, ct, cr, cb, key, a1, f, add, stride;
};

Wide widen(const PrmLanes& l) {
    Wide w;
    uint32_t up = 0, down = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t o = l.offs[k];
        up |= uint32_t(std::clamp(o, 0, 255)) << (8 * k);
        down |= uint32_t(std::clamp(-o, 0, 255)) << (8 * k);
        w.cut[k] = _mm512_set1_epi32(8 * k + l.shiftR[k]);
        w.at[k] = _mm512_set1_epi32(l.shiftL[k]);
        w.keep[k] = _mm512_set1_epi32(0xFF >> l.shiftR[k]);
    }
    w.up = _mm512_set1_epi32(int32_t(up)), w.down = _mm512_set1_epi32(int32_t(down));
    w.entries = _mm512_set1_epi32(l.entries);
    w.cl = _mm512_set1_epi32(l.cl), w.ct = _mm512_set1_epi32(l.ct);
    w.cr = _mm512_set1_epi32(l.cr), w.cb = _mm512_set1_epi32(l.cb);
    w.key = _mm512_set1_epi32(int32_t(l.key));
    w.a1 = _mm512_set1_epi32(l.a1);
    // The four colour lanes' factors and additions in every pixel's four 16-bit lanes.
    const auto quad = [](const int16_t(&v)[4]) {
        return _mm512_set1_epi64(int64_t(uint16_t(v[0])) | int64_t(uint16_t(v[1])) << 16 |
                                 int64_t(uint16_t(v[2])) << 32 | int64_t(uint64_t(uint16_t(v[3])) << 48));
    };
    w.f = quad(l.f), w.add = quad(l.add);
    w.stride = _mm512_set1_epi32(l.stride);
    return w;
}

// The blend in 16-bit lanes of the pixels as they lie, colour lanes 0 and 2 in the low bytes
// (L) and 1 and 3 in the high ones (H). With 1 <= q <= 127 (w is at most 254):
//   (c * q) >> 7 in L        = mulhi(c, q << 9)
//   ((c * q) >> 7) << 8 in H = (c * 2q) & 0xFF00, c the high byte.
struct Share {
    __m512i l, h;    // the source's share (s * q) >> 7, in its places
    __m512i r9, r2;  // (128 - q) << 9 and 2 (128 - q), modes 0 and 1
};

inline __m512i lows(__m512i v) { return _mm512_and_si512(v, _mm512_set1_epi32(0x00FF00FF)); }
inline __m512i highs(__m512i v) { return _mm512_and_si512(v, _mm512_set1_epi32(int32_t(0xFF00FF00u))); }

template <int M>
inline Share share(__m512i s, __m512i q) {
    Share h;
    const __m512i q9 = _mm512_mullo_epi32(q, _mm512_set1_epi32(0x02000200));
    const __m512i q2w = _mm512_mullo_epi32(q, _mm512_set1_epi32(0x00020002));
    h.l = _mm512_mulhi_epu16(lows(s), q9);
    h.h = highs(_mm512_mullo_epi16(_mm512_srli_epi16(s, 8), q2w));
    h.r9 = h.r2 = _mm512_setzero_si512();
    if constexpr (M <= 1) {
        // (128 - q) << 9 is 65536 - (q << 9), below 65536 while q >= 1.
        h.r9 = _mm512_sub_epi16(_mm512_setzero_si512(), q9);
        h.r2 = _mm512_sub_epi16(_mm512_set1_epi16(256), q2w);
        h.l = _mm512_add_epi16(h.l, h.h);  // the two never carry into each other
    }
    return h;
}

// The targets d after the blend.
template <int M>
inline __m512i blend(const Share& h, __m512i d) {
    if constexpr (M <= 1) {
        const __m512i dl = _mm512_mulhi_epu16(lows(d), h.r9);
        const __m512i dh = highs(_mm512_mullo_epi16(_mm512_srli_epi16(d, 8), h.r2));
        // Each colour lane's sum is at most 255: nothing carries.
        return _mm512_add_epi16(h.l, _mm512_add_epi16(dl, dh));
    } else if constexpr (M == 2) {
        const __m512i l = _mm512_min_epu16(_mm512_add_epi16(lows(d), h.l), _mm512_set1_epi16(255));
        const __m512i hh = _mm512_min_epu16(_mm512_adds_epu16(highs(d), h.h), _mm512_set1_epi16(int16_t(0xFF00)));
        return _mm512_or_si512(l, hh);
    } else {
        return _mm512_or_si512(_mm512_subs_epu16(lows(d), h.l), _mm512_subs_epu16(highs(d), h.h));
    }
}

template <int M, bool Packed>
void rowIn(const PrmLanes& l, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0, int32_t n) {
    const Wide w = widen(l);
    const __m512i z = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The low and the high halves of the eight-byte entries gathered as pairs.
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, one);
    const __m512i ty = _mm512_set1_epi32(ty0);
    const __m512i rowAt = _mm512_mullo_epi32(ty, w.stride);
    // Each block's entries are looked up a block ahead, while the one before is composed.
    struct Looked {
        __mmask16 in, live;
        __m512i head, move;  // the entry's first and second words (one word when packed)
    };
    const auto look = [&](int32_t i) {
        Looked k;
        k.in = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512i mv = _mm512_maskz_loadu_epi32(k.in, m + int64_t(i) * 4);
        // The index: each colour lane offset and held to 0-255 (one of up and down is 0 in
        // each lane), cut to its bits and put in place.
        const __m512i held = _mm512_subs_epu8(_mm512_adds_epu8(mv, w.up), w.down);
        __m512i index = z;
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j)
            index = _mm512_or_si512(
                index, _mm512_sllv_epi32(_mm512_and_si512(_mm512_srlv_epi32(held, w.cut[j]), w.keep[j]), w.at[j]));
        // Only entries inside the table are read: as one word each where they were packed.
        k.live = _mm512_mask_cmpgt_epi32_mask(k.in, w.entries, index);
        if constexpr (Packed) {
            k.head = k.move = _mm512_mask_i32gather_epi32(z, k.live, index, l.packed, 4);
        } else {
            const __m512i g0 =
                _mm512_mask_i32gather_epi64(z, __mmask8(k.live), _mm512_castsi512_si256(index), l.table, 8);
            const __m512i g1 =
                _mm512_mask_i32gather_epi64(z, __mmask8(k.live >> 8), _mm512_extracti64x4_epi64(index, 1), l.table, 8);
            k.head = _mm512_permutex2var_epi32(g0, evens, g1);
            k.move = _mm512_permutex2var_epi32(g0, odds, g1);
        }
        return k;
    };
    Looked next = look(0);
    for (int32_t i = 0; i < n; i += 16) {
        const Looked cur = next;
        if (n - i > 16) next = look(i + 16);
        const __mmask16 in = cur.in;
        __mmask16 live = cur.live;
        if (!live) continue;
        const __m512i head = cur.head;
        __m512i dx, dy;
        if constexpr (Packed) {
            dx = _mm512_srai_epi32(_mm512_slli_epi32(head, 20), 20);
            dy = _mm512_srai_epi32(_mm512_slli_epi32(head, 8), 20);
        } else {
            dx = _mm512_srai_epi32(_mm512_slli_epi32(cur.move, 16), 16);
            dy = _mm512_srai_epi32(cur.move, 16);
        }
        const __m512i e = _mm512_srli_epi32(head, 24);
        const __m512i tx = _mm512_add_epi32(_mm512_add_epi32(lanes, _mm512_set1_epi32(tx0 + i)), dx);
        const __m512i tyv = _mm512_add_epi32(ty, dy);
        // cl <= tx < cr and ct <= ty < cb.
        live = _mm512_mask_cmpge_epi32_mask(live, tx, w.cl);
        live = _mm512_mask_cmplt_epi32_mask(live, tx, w.cr);
        live = _mm512_mask_cmpge_epi32_mask(live, tyv, w.ct);
        live = _mm512_mask_cmplt_epi32_mask(live, tyv, w.cb);
        __m512i sv = _mm512_maskz_loadu_epi32(in, s + int64_t(i) * 4);
        if (l.keyed) live = _mm512_mask_cmpneq_epi32_mask(live, sv, w.key);
        if (l.tone) {
            const __m512i c255w = _mm512_set1_epi16(255);
            auto toned = [&](__m512i c) {
                c = _mm512_adds_epi16(_mm512_srli_epi16(_mm512_mullo_epi16(c, w.f), 7), w.add);
                return _mm512_max_epi16(_mm512_min_epi16(c, c255w), z);
            };
            sv = _mm512_packus_epi16(toned(_mm512_unpacklo_epi8(sv, z)), toned(_mm512_unpackhi_epi8(sv, z)));
        }
        // w as the scalar steps, max(x, 0) exact in 32-bit lanes.
        __m512i wt;
        if (l.constWeight) {
            wt = _mm512_srai_epi32(_mm512_max_epi32(_mm512_sub_epi32(_mm512_mullo_epi32(e, w.a1), one), z), 8);
        } else {
            const __m512i sa = _mm512_srli_epi32(sv, 24);
            const __m512i w1 =
                _mm512_srai_epi32(_mm512_max_epi32(_mm512_sub_epi32(_mm512_mullo_epi32(sa, e), one), z), 8);
            wt = _mm512_srai_epi32(_mm512_max_epi32(_mm512_sub_epi32(_mm512_mullo_epi32(w1, w.a1), one), z), 8);
        }
        const __m512i q = _mm512_srai_epi32(_mm512_add_epi32(wt, one), 1);
        // Under q = 0 every mode writes the target back as it was.
        live = _mm512_mask_test_epi32_mask(live, q, q);
        if (!live) continue;
        const __m512i off = _mm512_add_epi32(_mm512_add_epi32(rowAt, _mm512_mullo_epi32(dy, w.stride)), tx);
        const Share h = share<M>(sv, q);
        // Bit k of a lane's conflict set when lane k < the lane has the same target.
        const __m512i earlier = _mm512_and_si512(_mm512_maskz_conflict_epi32(live, off), _mm512_set1_epi32(live));
        __mmask16 left = _mm512_test_epi32_mask(earlier, earlier);
        // Only the first lane on each target reads it.
        const __m512i d = _mm512_mask_i32gather_epi32(z, __mmask16(live & ~left), off, l.dst, 4);
        __m512i out = blend<M>(h, d);
        // A target met twice composes onto the last earlier lane's result, in registers, round
        // after round for the lanes whose earlier ones are all done; the scatter writes lanes
        // in order, so the last of them stays. The first round always, without a branch: most
        // blocks need none or one.
        const __m512i prev = _mm512_sub_epi32(_mm512_set1_epi32(31), _mm512_lzcnt_epi32(earlier));
        do {
            const __mmask16 ready =
                __mmask16(left & ~_mm512_test_epi32_mask(earlier, _mm512_set1_epi32(int32_t(left))));
            out = _mm512_mask_mov_epi32(out, ready, blend<M>(h, _mm512_permutexvar_epi32(prev, out)));
            left = __mmask16(left & ~ready);
        } while (left);
        // Lanes on one target are written in order: the last one's result stays.
        _mm512_mask_i32scatter_epi32(l.dst, live, off, out, 4);
    }
}

}  // namespace

void prmRowAvx512(const PrmLanes& l, int32_t mode, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0,
                  int32_t n) {
    if (l.packed) {
        switch (mode) {
            case 0: rowIn<0, true>(l, m, s, tx0, ty0, n); break;
            case 1: rowIn<1, true>(l, m, s, tx0, ty0, n); break;
            case 2: rowIn<2, true>(l, m, s, tx0, ty0, n); break;
            default: rowIn<3, true>(l, m, s, tx0, ty0, n); break;
        }
        return;
    }
    switch (mode) {
        case 0: rowIn<0, false>(l, m, s, tx0, ty0, n); break;
        case 1: rowIn<1, false>(l, m, s, tx0, ty0, n); break;
        case 2: rowIn<2, false>(l, m, s, tx0, ty0, n); break;
        default: rowIn<3, false>(l, m, s, tx0, ty0, n); break;
    }
}

}  // namespace fx
