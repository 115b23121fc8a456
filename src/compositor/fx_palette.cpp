// Effect 19: each source pixel, masked, shifted and biased, indexes a palette table; the
// looked-up colour is blended with the factor quads. The key is tested on the colour.
#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/blt_fast.h"
#include "compositor/blt_fetch.h"
#include "compositor/fx_palette_fast.h"
#include "compositor/fx_pixels.h"
#include "compositor/surface_record.h"

uint32_t BLTpalettePixel(uint32_t c, uint32_t d, const int32_t fs[4], const int32_t fd[4], const int32_t add[4]) {
    uint32_t out = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t v = ((fx::lane(c, i) * fs[i]) >> 7) + ((fx::lane(d, i) * fd[i]) >> 7) + add[i];
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}

uint32_t BLTpaletteIndex(uint32_t s, uint32_t mask, uint32_t shift, int32_t bias, int32_t count) {
    const uint32_t v = shift >= 32 ? 0 : (s & mask) >> shift;
    return uint32_t(std::clamp<int64_t>(int64_t(v) + bias, 0, int64_t(count) - 1));
}

namespace {

// Colours worked out once per call (destination weights all zero) for palettes up to this many
// entries, and only when the draw has at least as many pixels.
constexpr int32_t kPrepared = 1024;

// A tile of random entries through a random palette, to time the two ways of reading colours.
void trialTile(blt::Fetch f) {
    constexpr int64_t kPixels = 4096;
    static uint32_t src[kPixels], pal[256], out[kPixels];
    static const bool filled = [] {
        uint32_t x = 1;
        for (auto& v : src) v = x = x * 1664525u + 1013904223u;
        for (auto& v : pal) v = x = x * 1664525u + 1013904223u;
        return true;
    }();
    (void)filled;
    const auto map = f == blt::Fetch::Gather ? &fx::paletteMapGatherAvx2 : &fx::paletteMapAvx2;
    map(reinterpret_cast<const uint8_t*>(src), kPixels, 0xFF, 0, 0, 255, pal, reinterpret_cast<uint8_t*>(out));
}

}  // namespace

int32_t BLTfxPaletteWith(const BltCall& call) {
    if (!call.fxParams) return 1;
    // fxParams[0] is p1: the table, then the count, mask, shift and bias.
    const std::span<const uint8_t> t = call.table;
    if (!t.data()) return 1;
    // The usable entries never pass the table's own count.
    const int32_t count = int32_t(std::min<int64_t>(call.fxParams[1], int64_t(t.size()) / 4));
    if (count <= 0) return 1;
    blt::R64 S, D;
    const int32_t go =
        blt::clipPlain(call.dstRect, call.dstClip, call.srcRect, call.srcBounds, call.dstSurf, call.srcSurf, S, D);
    if (go >= 0) return go;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    fx::PaletteBlend pb;
    // A subtractive draw's factors are negative and stay so. Halved weights past -128 or 128
    // would overflow the 16-bit products, so they are held there.
    const auto weight = [](int32_t f) { return int32_t(std::clamp<int64_t>((int64_t(f) + 1) >> 1, -128, 128)); };
    for (int32_t i = 0; i < 4; ++i) {
        pb.fs[i] = weight(call.srcFactors ? call.srcFactors[i] : 255);
        pb.fd[i] = weight(call.dstFactors ? call.dstFactors[i] : 0);
        pb.add[i] = call.toneAdd ? int16_t(uint16_t(call.toneAdd[i])) : 0;
    }
    const uint32_t mask = uint32_t(call.fxParams[2]), shift = uint32_t(call.fxParams[3]);
    const int32_t bias = call.fxParams[4];
    const uint8_t* pal = t.data();
    // On one surface a row may read pixels the call has written: one pixel after another.
    if (src->pixels == dst->pixels) {
        for (int64_t j = 0; j < D.b - D.t; ++j) {
            const uint8_t* s = src->pixels + (S.t + j) * src->pitch + S.l * 4;
            uint8_t* d = dst->pixels + (D.t + j) * dst->pitch + D.l * 4;
            for (int64_t i = 0; i < D.r - D.l; ++i, s += 4, d += 4) {
                const uint32_t c = fx::load(pal + size_t(BLTpaletteIndex(fx::load(s), mask, shift, bias, count)) * 4);
                if (c == call.colourKey) continue;
                fx::store(d, BLTpalettePixel(c, fx::load(d), pb.fs, pb.fd, pb.add));
            }
        }
        return 1;
    }
    const bool avx2 = blt::currentIsa() >= blt::Isa::Avx2;
    const bool gather = avx2 && blt::fetchFor(blt::FetchUser::Palette, &trialTile) == blt::Fetch::Gather;
    // The lanes work in 32 bits: only where no sum can leave them.
    const int64_t reach = shift >= 32 ? -1 : int64_t(mask >> shift) + (bias < 0 ? -int64_t(bias) : int64_t(bias));
    if (reach >= 0 && reach <= INT32_MAX) {
        // With no destination weight a pixel is a function of its entry alone: each usable
        // entry is blended once, and the pixels only look theirs up. A key colour among the
        // entries keeps the blend, which leaves such pixels.
        const bool noDst = pb.fd[0] == 0 && pb.fd[1] == 0 && pb.fd[2] == 0 && pb.fd[3] == 0;
        if (noDst && count <= kPrepared && count <= (D.r - D.l) * (D.b - D.t)) {
            uint32_t blended[kPrepared];
            bool keyed = false;
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t c = fx::load(pal + size_t(i) * 4);
                keyed = keyed || c == call.colourKey;
                blended[i] = BLTpalettePixel(c, 0, pb.fs, pb.fd, pb.add);
            }
            if (!keyed) {
                const auto map = !avx2 ? &fx::paletteMapSse2 : gather ? &fx::paletteMapGatherAvx2 : &fx::paletteMapAvx2;
                for (int64_t j = 0; j < D.b - D.t; ++j)
                    map(src->pixels + (S.t + j) * src->pitch + S.l * 4, D.r - D.l, mask, shift, bias, count - 1,
                        blended, dst->pixels + (D.t + j) * dst->pitch + D.l * 4);
                return 1;
            }
        }
        const auto draw = !avx2 ? &fx::paletteDrawSse2 : gather ? &fx::paletteDrawGatherAvx2 : &fx::paletteDrawAvx2;
        for (int64_t j = 0; j < D.b - D.t; ++j)
            draw(pb, call.colourKey, src->pixels + (S.t + j) * src->pitch + S.l * 4, D.r - D.l, mask, shift, bias,
                 count - 1, pal, dst->pixels + (D.t + j) * dst->pitch + D.l * 4);
        return 1;
    }
    // Otherwise the colours are looked up a stretch at a time, then blended in lanes.
    const auto row = avx2 ? &fx::paletteRowAvx2 : &fx::paletteRowSse2;
    constexpr int64_t kStretch = 256;
    uint32_t colours[kStretch];
    for (int64_t j = 0; j < D.b - D.t; ++j) {
        const uint8_t* s = src->pixels + (S.t + j) * src->pitch + S.l * 4;
        uint8_t* d = dst->pixels + (D.t + j) * dst->pitch + D.l * 4;
        for (int64_t i0 = 0; i0 < D.r - D.l; i0 += kStretch) {
            const int64_t n = std::min(kStretch, D.r - D.l - i0);
            for (int64_t i = 0; i < n; ++i)
                colours[i] =
                    fx::load(pal + size_t(BLTpaletteIndex(fx::load(s + (i0 + i) * 4), mask, shift, bias, count)) * 4);
            row(pb, call.colourKey, colours, d + i0 * 4, n);
        }
    }
    return 1;
}
