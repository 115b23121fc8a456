// The parameter map's rows for AVX-512: sixteen pixels per step, their targets read, composed
// and written together. Compiled with -mavx512f -mavx512bw -mavx512cd; reached only when the
// processor reports all three.
#include "compositor/avx512_intrinsics.h"

#include <algorithm>
#include <array>
#include <utility>

#include "compositor/fx_prm_map_fast.h"

namespace fx {
namespace {

// The settings that stay the same along a row, as lanes.
struct Wide {
    __m512i up, down;         // each colour lane's offset as a byte added or taken away
    __m512i keep[3], cut[3];  // each lane's kept bits in place, and how far down they go
    __m512i entries, cl, ct, cr, cb, key, a1, f, add, stride;
};

Wide widen(const PrmLanes& l) {
    Wide w;
    uint32_t up = 0, down = 0;
    for (int k = 0; k < 3; ++k) {
        const int32_t o = l.offs[k];
        up |= uint32_t(std::clamp(o, 0, 255)) << (8 * k);
        down |= uint32_t(std::clamp(-o, 0, 255)) << (8 * k);
        w.keep[k] = _mm512_set1_epi32(int32_t((0xFFu << l.shiftR[k] & 0xFFu) << (8 * k)));
        w.cut[k] = _mm512_set1_epi32(8 * k + l.shiftR[k] - l.shiftL[k]);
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

// How a row looks its entries up: two blocks at once through 1, 2, 4 or 8 pairs of registers
// of 16-bit words where both blocks' targets lie inside the clip, else by a gather of packed
// words (kGather), or by gathers of whole entries (kWhole).
constexpr int kWords = 4, kGather = 4, kWhole = 5;

// The words of t at the 32 indices in idx, a table of 64 << D words: one permute across a pair
// of registers per 64, then picked among by the index's higher bits.
template <int D>
inline __m512i pick(const uint16_t* t, __m512i idx) {
    if constexpr (D == 0) {
        return _mm512_permutex2var_epi16(_mm512_loadu_si512(t), idx, _mm512_loadu_si512(t + 32));
    } else {
        const __m512i a = pick<D - 1>(t, idx), b = pick<D - 1>(t + (64 << (D - 1)), idx);
        return _mm512_mask_blend_epi16(_mm512_test_epi16_mask(idx, _mm512_set1_epi16(int16_t(32 << D))), a, b);
    }
}

template <int M, int Kind>
void rowIn(const PrmLanes& l, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0, int32_t n) {
    constexpr bool Packed = Kind != kWhole;
    const Wide w = widen(l);
    const __m512i z = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The low and the high halves of the eight-byte entries gathered as pairs.
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, one);
    const __m512i ty = _mm512_set1_epi32(ty0);
    const int32_t rowAt = ty0 * l.stride;
    // A word's row move as a place in the destination: (k - 8) rows for its bits 4-7 = k.
    const __m512i rows = _mm512_mullo_epi32(_mm512_sub_epi32(lanes, _mm512_set1_epi32(8)), w.stride);
    // A full block whose every possible target lies inside the clip takes its entries' places
    // in the destination as one offset each, without the bounds tests.
    const bool rowInside = Packed && l.placed && ty0 - l.reach >= l.ct && ty0 + l.reach < l.cb;
    const auto inside = [&](int32_t i) __attribute__((always_inline)) {
        return rowInside && n - i >= 16 && tx0 + i - l.reach >= l.cl && tx0 + i + 15 + l.reach < l.cr;
    };
    // How a block's entries were looked up: whole or packed with their moves (the targets then
    // tested against the clip), placed (one offset each) or as words.
    enum Form : uint8_t { kMoved, kPlaced, kWord };
    struct Looked {
        __mmask16 in = 0, live = 0;
        Form form = kMoved;
        __m512i head, move;  // the entry's first and second words (one word when packed)
    };
    const auto indexOf = [&](int32_t i, __mmask16 in) __attribute__((always_inline)) {
        const __m512i mv = _mm512_maskz_loadu_epi32(in, m + int64_t(i) * 4);
        // Each colour lane offset and held to 0-255 (one of up and down is 0 in each lane),
        // cut to its bits and put in place.
        const __m512i held = _mm512_subs_epu8(_mm512_adds_epu8(mv, w.up), w.down);
        return _mm512_ternarylogic_epi32(_mm512_srlv_epi32(_mm512_and_si512(held, w.keep[0]), w.cut[0]),
                                         _mm512_srlv_epi32(_mm512_and_si512(held, w.keep[1]), w.cut[1]),
                                         _mm512_srlv_epi32(_mm512_and_si512(held, w.keep[2]), w.cut[2]), 0xFE);
    };
    const auto look = [&](int32_t i) __attribute__((always_inline)) {
        Looked k;
        k.in = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const bool placed = inside(i);
        k.form = placed ? kPlaced : kMoved;
        const __m512i index = indexOf(i, k.in);
        // Only entries inside the table are read: as one word each where they were packed.
        k.live = _mm512_mask_cmpgt_epi32_mask(k.in, w.entries, index);
        if constexpr (Packed) {
            k.head = k.move = _mm512_mask_i32gather_epi32(z, k.live, index, placed ? l.placed : l.packed, 4);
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
    // Blocks i and i + 16 (when there is one).
    const auto lookTwo = [&](int32_t i, Looked & a, Looked & b) __attribute__((always_inline)) {
        if constexpr (Kind < kWords) {
            if (inside(i) && inside(i + 16)) {
                const __m512i ia = indexOf(i, 0xFFFF), ib = indexOf(i + 16, 0xFFFF);
                a.in = b.in = 0xFFFF, a.form = b.form = kWord;
                a.live = _mm512_cmpgt_epi32_mask(w.entries, ia), b.live = _mm512_cmpgt_epi32_mask(w.entries, ib);
                // Indices past the table saturate and stay out of live; the packing's order
                // within each 128-bit lane is undone by the unpacking.
                const __m512i r = pick<Kind>(l.words, _mm512_packus_epi32(ia, ib));
                a.head = _mm512_unpacklo_epi16(r, z), b.head = _mm512_unpackhi_epi16(r, z);
                return;
            }
        }
        a = look(i);
        b = n - i > 16 ? look(i + 16) : Looked{};
    };
    // A lane's weight and its target's place, then the composition of the block.
    const auto compose = [&](const Looked& cur, int32_t i) __attribute__((always_inline)) {
        const __mmask16 in = cur.in;
        __mmask16 live = cur.live;
        const __m512i head = cur.head;
        __m512i e, off;
        if (Kind < kWords && cur.form == kWord) {
            // e in bits 8-15, the move as dx + 8 in bits 0-3 and dy + 8 in 4-7.
            e = _mm512_srli_epi32(head, 8);
            off = _mm512_add_epi32(_mm512_add_epi32(_mm512_add_epi32(lanes, _mm512_set1_epi32(rowAt + tx0 + i - 8)),
                                                    _mm512_and_si512(head, _mm512_set1_epi32(15))),
                                   _mm512_permutexvar_epi32(_mm512_srli_epi32(head, 4), rows));
        } else if (Packed && cur.form == kPlaced) {
            e = _mm512_srli_epi32(head, 24);
            off = _mm512_add_epi32(_mm512_add_epi32(lanes, _mm512_set1_epi32(rowAt + tx0 + i)),
                                   _mm512_srai_epi32(_mm512_slli_epi32(head, 8), 8));
        } else {
            e = _mm512_srli_epi32(head, 24);
            __m512i dx, dy;
            if constexpr (Packed) {
                dx = _mm512_srai_epi32(_mm512_slli_epi32(head, 20), 20);
                dy = _mm512_srai_epi32(_mm512_slli_epi32(head, 8), 20);
            } else {
                dx = _mm512_srai_epi32(_mm512_slli_epi32(cur.move, 16), 16);
                dy = _mm512_srai_epi32(cur.move, 16);
            }
            const __m512i tx = _mm512_add_epi32(_mm512_add_epi32(lanes, _mm512_set1_epi32(tx0 + i)), dx);
            const __m512i tyv = _mm512_add_epi32(ty, dy);
            // cl <= tx < cr and ct <= ty < cb.
            live = _mm512_mask_cmpge_epi32_mask(live, tx, w.cl);
            live = _mm512_mask_cmplt_epi32_mask(live, tx, w.cr);
            live = _mm512_mask_cmpge_epi32_mask(live, tyv, w.ct);
            live = _mm512_mask_cmplt_epi32_mask(live, tyv, w.cb);
            off = _mm512_add_epi32(_mm512_add_epi32(_mm512_set1_epi32(rowAt), _mm512_mullo_epi32(dy, w.stride)), tx);
        }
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
        // w as the scalar steps in the low 16 bits of each lane, where every product fits
        // (at most 255 * 256); max(x - 1, 0) as a saturating subtraction.
        __m512i wt;
        if (l.constWeight) {
            wt = _mm512_srli_epi32(_mm512_subs_epu16(_mm512_mullo_epi16(e, w.a1), one), 8);
        } else {
            const __m512i w1 =
                _mm512_srli_epi32(_mm512_subs_epu16(_mm512_mullo_epi16(_mm512_srli_epi32(sv, 24), e), one), 8);
            // Mode 0 always comes with alpha 255: max(w1 * 256 - 1, 0) >> 8 is max(w1 - 1, 0).
            if constexpr (M == 0) wt = _mm512_subs_epu16(w1, one);
            else wt = _mm512_srli_epi32(_mm512_subs_epu16(_mm512_mullo_epi16(w1, w.a1), one), 8);
        }
        const __m512i q = _mm512_avg_epu16(wt, z);  // (w + 1) >> 1
        // Under q = 0 every mode writes the target back as it was.
        live = _mm512_mask_test_epi32_mask(live, q, q);
        if (!live) return;
        const Share h = share<M>(sv, q);
        // Bit k of a lane's conflict set when lane k < the lane has the same target.
        const __m512i earlier = _mm512_and_si512(_mm512_maskz_conflict_epi32(live, off), _mm512_set1_epi32(live));
        __mmask16 left = _mm512_test_epi32_mask(earlier, earlier);
        // Only the first lane on each target reads it.
        const __m512i d = _mm512_mask_i32gather_epi32(z, __mmask16(live & ~left), off, l.dst, 4);
        __m512i out = blend<M>(h, d);
        // A target met twice composes onto the last earlier lane's result, in registers: round
        // k makes every lane right whose chain of earlier lanes on its target is k long, so
        // the first round, always and without a branch, does for most blocks. The scatter
        // writes lanes in order, so the last of them stays.
        const __m512i prev = _mm512_sub_epi32(_mm512_set1_epi32(31), _mm512_lzcnt_epi32(earlier));
        __mmask16 deeper = _mm512_mask_test_epi32_mask(left, earlier, _mm512_set1_epi32(int32_t(left)));
        out = _mm512_mask_mov_epi32(out, left, blend<M>(h, _mm512_permutexvar_epi32(prev, out)));
        while (deeper) {
            out = _mm512_mask_mov_epi32(out, deeper, blend<M>(h, _mm512_permutexvar_epi32(prev, out)));
            deeper = _mm512_mask_test_epi32_mask(deeper, earlier, _mm512_set1_epi32(int32_t(deeper)));
        }
        // Lanes on one target are written in order: the last one's result stays.
        _mm512_mask_i32scatter_epi32(l.dst, live, off, out, 4);
    };
    // The destination row the targets reach a few rows on, read ahead into the cache: its
    // places are met at random, which the processor does not foresee.
    const int64_t ahead = int64_t(std::clamp(ty0 + l.reach + 3, l.ct, l.cb - 1)) * l.stride;
    Looked na, nb;
    lookTwo(0, na, nb);
    for (int32_t i = 0; i < n; i += 32) {
        const Looked a = na, b = nb;
        if (n - i > 32) lookTwo(i + 32, na, nb);
        const int64_t at = ahead + std::clamp(tx0 + i, l.cl, l.cr - 1);
        _mm_prefetch(reinterpret_cast<const char*>(l.dst + at * 4), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(l.dst + std::min(at + 16, ahead + l.cr - 1) * 4), _MM_HINT_T0);
        if (a.live) compose(a, i);
        if (b.live) compose(b, i + 16);
    }
}

}  // namespace

void prmRowAvx512(const PrmLanes& l, int32_t mode, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0,
                  int32_t n) {
    using Row = void (*)(const PrmLanes&, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t);
    static constexpr auto rows = []<int... I>(std::integer_sequence<int, I...>) {
        return std::array<Row, sizeof...(I)>{&rowIn<I / 6, I % 6>...};
    }
    (std::make_integer_sequence<int, 24>{});
    const int kind = !l.packed ? kWhole : l.words ? l.wordPairs : kGather;
    rows[size_t(std::clamp(mode, 0, 3) * 6 + kind)](l, m, s, tx0, ty0, n);
}

}  // namespace fx
