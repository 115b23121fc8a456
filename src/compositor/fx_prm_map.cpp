// Effect 18: each source pixel is scattered by the parameter-map entry that the map
// surface's colour at its place selects: moved by the entry's (dx, dy) and composed with its
// alpha folded into the weight. Several pixels may land on one target, in scan order.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_loops.h"
#include "compositor/fx_pixels.h"
#include "compositor/fx_prm_map.h"
#include "compositor/fx_prm_map_fast.h"
#include "compositor/surface_record.h"

uint32_t BLTprmMapIndex(uint32_t mapPixel, const int32_t bits[3], const int32_t offs[3]) {
    uint32_t index = 0;
    int32_t at = 0;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t v = std::clamp(fx::lane(mapPixel, k) + offs[k], 0, 255);
        index |= uint32_t(v >> (8 - bits[k])) << at;
        at += bits[k];
    }
    return index;
}

int32_t BLTprmMapWeight(const blt::Blend& b, int32_t e, int32_t srcAlpha) {
    if (b.constWeight) return std::max(e * (b.a + 1) - 1, 0) >> 8;
    const int32_t w1 = std::max(srcAlpha * e - 1, 0) >> 8;
    return std::max(w1 * (b.a + 1) - 1, 0) >> 8;
}

uint32_t BLTprmMapPixel(const blt::Blend& b, int32_t e, uint32_t s, uint32_t d) {
    int32_t sl[4];
    for (int32_t i = 0; i < 4; ++i) {
        int32_t c = blt::lane(s, i);
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        sl[i] = c;
    }
    const int32_t w = BLTprmMapWeight(b, e, sl[3]);
    uint32_t out = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t dc = blt::lane(d, i);
        int32_t v;
        if (b.m <= 1) v = blt::weigh(sl[i], w) + blt::weigh(dc, 255 - w);
        else if (b.m == 2) v = dc + blt::weigh(sl[i], w);
        else v = dc - blt::weigh(sl[i], w);
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}

namespace {

// One call's clipped scatter: map pixels to table indices through one table per colour lane.
struct PrmPass {
    const uint8_t *sp, *mp, *table;
    uint8_t* dp;
    int64_t srcPitch, mapPitch, dstPitch, entries;
    int64_t sl, st, i0, i1, j0, j1, dl, dt, cl, ct, cr, cb;
    int64_t reach;              // the largest |dx| or |dy| of any entry, or -1 when not worked out
    const fx::PrmLanes* lanes;  // set when the lookups go eight at a time
    bool wide;                  // and whole rows sixteen at a time
    uint32_t lut[3][256];
};

inline __m128i widen(uint32_t v) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(v)), _mm_setzero_si128()); }

// BLTprmMapPixel with the settings fixed, in 16-bit lanes: W(c, w) = (c * q) >> 7 and
// W(d, 255 - w) = (d * (128 - q)) >> 7 with q = (w + 1) >> 1. First the blend of a (toned)
// source pixel s under q onto d.
template <int M>
inline uint32_t prmApply(uint32_t s, int32_t q, uint32_t d) {
    __m128i out;
    if constexpr (M <= 1) {
        // Source in lanes 0-3 and destination in 4-7 under q and 128 - q: one multiply.
        const __m128i sd = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(s)), _mm_cvtsi32_si128(int32_t(d))), _mm_setzero_si128());
        const __m128i qq = _mm_shuffle_epi32(_mm_shufflelo_epi16(_mm_cvtsi32_si128(q | (128 - q) << 16), 0x50), 0x50);
        const __m128i m = _mm_srli_epi16(_mm_mullo_epi16(sd, qq), 7);
        out = _mm_add_epi16(m, _mm_unpackhi_epi64(m, m));
    } else {
        const __m128i ws = _mm_srli_epi16(_mm_mullo_epi16(widen(s), _mm_set1_epi16(int16_t(q))), 7);
        out = M == 2 ? _mm_add_epi16(widen(d), ws) : _mm_sub_epi16(widen(d), ws);
    }
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
}

// Then the whole pixel: tone, weight and blend.
template <bool Const, int M, bool Tone>
inline uint32_t prmPixel(const blt::Blend& b, __m128i toneF, __m128i toneAdd, int32_t e, uint32_t s, uint32_t d) {
    __m128i sv = widen(s);
    int32_t sa = int32_t(s >> 24);
    if constexpr (Tone) {
        sv = _mm_adds_epi16(_mm_srli_epi16(_mm_mullo_epi16(sv, toneF), 7), toneAdd);
        sv = _mm_max_epi16(_mm_min_epi16(sv, _mm_set1_epi16(255)), _mm_setzero_si128());
        sa = _mm_extract_epi16(sv, 3);
    }
    int32_t w;
    // Mode 0 always comes with alpha 255 (blt::decode).
    const int32_t a1 = M == 0 ? 256 : b.a + 1;
    // max(x, 0) in bit operations: as a branch it would go either way at random on sprites.
    const auto nonNegative = [](int32_t x) { return x & ~(x >> 31); };
    if constexpr (Const) w = nonNegative(e * a1 - 1) >> 8;
    else w = nonNegative((nonNegative(sa * e - 1) >> 8) * a1 - 1) >> 8;
    if constexpr (Tone) s = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sv, sv)));
    return prmApply<M>(s, (w + 1) >> 1, d);
}

template <bool Key, bool Const, int M, bool Tone>
struct PrmRows {
    // Pixels [i, end) of row j; without Checked every target is known to be inside the clip.
    template <bool Checked>
    static void span(const blt::Blend& b, uint32_t key, const PrmPass& p, __m128i toneF, __m128i toneAdd, int64_t j,
                     int64_t i, int64_t end) {
        const uint8_t* srow = p.sp + (p.st + j) * p.srcPitch + p.sl * 4;
        const uint8_t* mrow = p.mp + (p.st + j) * p.mapPitch + p.sl * 4;
        const int64_t ty0 = p.dt + j, tx0 = p.dl;
        // In locals: the pixel stores could alias the pass record, which would have every field
        // read again after each one.
        const uint32_t *lut0 = p.lut[0], *lut1 = p.lut[1], *lut2 = p.lut[2];
        const uint8_t* table = p.table;
        uint8_t* dp = p.dp;
        const int64_t entries = p.entries, pitch = p.dstPitch, cl = p.cl, ct = p.ct, cr = p.cr, cb = p.cb;
        for (; i < end; ++i) {
            const uint32_t m = fx::load(mrow + i * 4);
            const uint32_t index = lut0[m & 0xFF] | lut1[(m >> 8) & 0xFF] | lut2[(m >> 16) & 0xFF];
            if (index >= entries) continue;
            // An entry of alpha 0 weighs the source at 0 and writes the target back as it
            // was: no branch on it, which would go either way at random.
            const uint8_t* e = table + size_t(index) * 8;
            int16_t dxy[2];
            std::memcpy(dxy, e + 4, 4);
            const int64_t tx = tx0 + i + dxy[0], ty = ty0 + dxy[1];
            if constexpr (Checked)
                if (tx < cl || tx >= cr || ty < ct || ty >= cb) continue;
            const uint32_t s = fx::load(srow + i * 4);
            if constexpr (Key)
                if (s == key) continue;
            uint8_t* d = dp + ty * pitch + tx * 4;
            fx::store(d, prmPixel<Const, M, Tone>(b, toneF, toneAdd, e[3], s, fx::load(d)));
        }
    }
    static void run(const blt::Blend& b, uint32_t key, const PrmPass& p) {
        const __m128i toneF =
            _mm_setr_epi16(int16_t(b.f[0]), int16_t(b.f[1]), int16_t(b.f[2]), int16_t(b.f[3]), 0, 0, 0, 0);
        const __m128i toneAdd =
            _mm_setr_epi16(int16_t(b.add[0]), int16_t(b.add[1]), int16_t(b.add[2]), int16_t(b.add[3]), 0, 0, 0, 0);
        for (int64_t j = p.j0; j < p.j1; ++j) {
            const int64_t ty0 = p.dt + j;
            if (p.wide) {
                fx::prmRowAvx512(*p.lanes, M, p.mp + (p.st + j) * p.mapPitch + (p.sl + p.i0) * 4,
                                 p.sp + (p.st + j) * p.srcPitch + (p.sl + p.i0) * 4, int32_t(p.dl + p.i0), int32_t(ty0),
                                 int32_t(p.i1 - p.i0));
                continue;
            }
            if (p.lanes) {
                // Eight lookups at a time, the targets then composed one after another.
                const uint8_t* srow = p.sp + (p.st + j) * p.srcPitch + p.sl * 4;
                const uint8_t* mrow = p.mp + (p.st + j) * p.mapPitch + p.sl * 4;
                int64_t i = p.i0;
                fx::PrmBlock k;
                for (; i + 8 <= p.i1; i += 8) {
                    fx::prmBlockAvx2(*p.lanes, mrow + i * 4, srow + i * 4, int32_t(p.dl + i), int32_t(ty0), k);
                    for (uint32_t live = k.live; live; live &= live - 1) {
                        const int n = std::countr_zero(live);
                        uint8_t* d = p.dp + int64_t(k.ty[n]) * p.dstPitch + int64_t(k.tx[n]) * 4;
                        fx::store(d, prmApply<M>(k.s[n], k.q[n], fx::load(d)));
                    }
                }
                span<true>(b, key, p, toneF, toneAdd, j, i, p.i1);
                continue;
            }
            // The columns whose every possible target lies inside the clip (none when the
            // entries' reach is unknown or the row's targets may leave it).
            int64_t a = p.i1, z = p.i1;
            if (p.reach >= 0 && ty0 - p.reach >= p.ct && ty0 + p.reach < p.cb) {
                a = std::clamp(p.cl - p.dl + p.reach, p.i0, p.i1);
                z = std::clamp(p.cr - p.dl - p.reach, a, p.i1);
            }
            span<true>(b, key, p, toneF, toneAdd, j, p.i0, a);
            span<false>(b, key, p, toneF, toneAdd, j, a, z);
            span<true>(b, key, p, toneF, toneAdd, j, z, p.i1);
        }
    }
};
constexpr auto kPrmRows = fx::loops<PrmRows>();

// The sixteen-lane rows also need the conflict test.
bool wideUsable() {
    static const bool usable = (__builtin_cpu_init(), __builtin_cpu_supports("avx512cd"));
    return usable;
}

}  // namespace

int32_t BLTfxPrmMapWith(const BltCall& call) {
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf) || !DXGLisSurfValid(call.fxSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    SurfRec* map = DXGLsurf(call.fxSurf);
    const uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    const uint8_t* mp = DXGLlockRec(map, 1);
    if (!sp || !dp || !mp) return 0;
    if (!call.srcRect || !call.dstRect || !call.dstClip || !call.fxParams) return 1;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    // fxParams[0] is p1: the table, then the bit counts and the offsets.
    if (!call.table.data()) return 1;
    const uint8_t* table = call.table.data();
    const int64_t entries = int64_t(call.table.size()) / 8;
    const int32_t bits[3] = {std::clamp(call.fxParams[1], 0, 8), std::clamp(call.fxParams[2], 0, 8),
                             std::clamp(call.fxParams[3], 0, 8)};
    const int32_t offs[3] = {int16_t(uint16_t(call.fxParams[4])), int16_t(uint16_t(call.fxParams[5])),
                             int16_t(uint16_t(call.fxParams[6]))};
    // Targets stay inside the clip and the destination surface.
    const int64_t cl = std::max<int64_t>(call.dstClip->left, 0), ct = std::max<int64_t>(call.dstClip->top, 0);
    const int64_t cr = std::min<int64_t>(call.dstClip->right, dst->width),
                  cb = std::min<int64_t>(call.dstClip->bottom, dst->height);
    if (cr <= cl || cb <= ct) return 1;
    // Only positions inside both the source and the map surface draw anything.
    const int64_t sl = call.srcRect->left, st = call.srcRect->top;
    const int64_t i0 = std::max<int64_t>(0, -sl), j0 = std::max<int64_t>(0, -st);
    const int64_t i1 =
        std::min<int64_t>(int64_t(call.srcRect->right) - sl, std::min<int64_t>(src->width, map->width) - sl);
    const int64_t j1 =
        std::min<int64_t>(int64_t(call.srcRect->bottom) - st, std::min<int64_t>(src->height, map->height) - st);
    if (i1 <= i0 || j1 <= j0) return 1;
    PrmPass pass{sp, mp,      table, dp, src->pitch,         map->pitch,        dst->pitch, entries, sl, st,
                 i0, i1,      j0,    j1, call.dstRect->left, call.dstRect->top, cl,         ct,      cr, cb,
                 -1, nullptr, false, {}};
    // A small table's reach lets most of the picture go without a bounds test per pixel.
    if (entries <= 4096) {
        pass.reach = 0;
        for (int64_t n = 0; n < entries; ++n) {
            int16_t dxy[2];
            std::memcpy(dxy, table + n * 8 + 4, 4);
            pass.reach = std::max<int64_t>({pass.reach, std::abs(int32_t(dxy[0])), std::abs(int32_t(dxy[1]))});
        }
    }
    // The index BLTprmMapIndex forms, one lane at a time.
    for (int32_t k = 0, at = 0; k < 3; at += bits[k], ++k)
        for (int32_t v = 0; v < 256; ++v)
            pass.lut[k][v] = uint32_t(std::clamp(v + offs[k], 0, 255) >> (8 - bits[k])) << at;
    // The packed lookups work in 32-bit lanes and read ahead of the writes: only where every
    // position fits and no surface read is the one written.
    fx::PrmLanes lanes{};
    uint32_t packed[4096], placed[4096];
    uint16_t words[512];
    constexpr int64_t kLaneRange = int64_t(1) << 29;
    if (blt::currentIsa() >= blt::Isa::Avx2 && dp != sp && dp != mp &&
        std::abs(int64_t(call.dstRect->left)) < kLaneRange && std::abs(int64_t(call.dstRect->top)) < kLaneRange &&
        i1 < kLaneRange && j1 < kLaneRange) {
        lanes.table = table;
        lanes.entries = int32_t(std::min<int64_t>(entries, INT32_MAX));
        for (int32_t k = 0, at = 0; k < 3; at += bits[k], ++k)
            lanes.shiftR[k] = 8 - bits[k], lanes.shiftL[k] = at, lanes.offs[k] = offs[k];
        lanes.cl = int32_t(cl), lanes.ct = int32_t(ct), lanes.cr = int32_t(cr), lanes.cb = int32_t(cb);
        lanes.key = call.colourKey, lanes.keyed = call.colourKey != 0xFFFFFFu;
        lanes.constWeight = b.constWeight, lanes.tone = b.tone, lanes.a1 = b.a + 1;
        for (int32_t k = 0; k < 4; ++k) lanes.f[k] = int16_t(b.f[k]), lanes.add[k] = int16_t(b.add[k]);
        pass.lanes = &lanes;
        // Sixteen at a time where every target's place in the destination fits an int32.
        lanes.dst = dp, lanes.stride = int32_t(dst->pitch / 4);
        pass.wide = blt::currentIsa() >= blt::Isa::Avx512 && wideUsable() && dst->pitch % 4 == 0 &&
                    cb * (dst->pitch / 4) <= INT32_MAX;
        // A small table whose moves fit twelve bits each, packed into one word an entry.
        if (pass.wide && pass.reach >= 0 && pass.reach < 2048) {
            for (int64_t n = 0; n < entries; ++n) {
                int16_t dxy[2];
                std::memcpy(dxy, table + n * 8 + 4, 4);
                packed[n] =
                    uint32_t(table[n * 8 + 3]) << 24 | (uint32_t(dxy[1]) & 0xFFF) << 12 | (uint32_t(dxy[0]) & 0xFFF);
            }
            lanes.packed = packed;
            // And as offsets in the destination where the largest fits 24 bits.
            if (pass.reach * (dst->pitch / 4 + 1) < (int64_t(1) << 23)) {
                for (int64_t n = 0; n < entries; ++n) {
                    int16_t dxy[2];
                    std::memcpy(dxy, table + n * 8 + 4, 4);
                    const int64_t at = int64_t(dxy[1]) * (dst->pitch / 4) + dxy[0];
                    placed[n] = uint32_t(table[n * 8 + 3]) << 24 | (uint32_t(at) & 0xFFFFFF);
                }
                lanes.placed = placed, lanes.reach = int32_t(pass.reach);
            }
            // A table of up to 512 entries with moves of at most 7 as words in registers.
            if (lanes.placed && entries <= 512 && pass.reach <= 7) {
                while ((int64_t(64) << lanes.wordPairs) < entries) ++lanes.wordPairs;
                for (int64_t n = 0; n < (int64_t(64) << lanes.wordPairs); ++n) {
                    int16_t dxy[2] = {-8, -8};
                    if (n < entries) std::memcpy(dxy, table + n * 8 + 4, 4);
                    words[n] = uint16_t((n < entries ? table[n * 8 + 3] : 0) << 8 | (dxy[1] + 8) << 4 | (dxy[0] + 8));
                }
                lanes.words = words;
            }
        }
    }
    kPrmRows[size_t(fx::loopIndex(b, call.colourKey))](b, call.colourKey, pass);
    return 1;
}
