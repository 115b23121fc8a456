// Effect 1: every destination row shifted sideways and taken from a displaced source row, both
// displacements on sine curves whose phases advance from row to row.
#include <algorithm>
#include <cstring>

#include "common/arith.h"
#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_loops.h"
#include "compositor/grid_pixel.h"
#include "compositor/surface_record.h"
#include "platform/system/random.h"

namespace {

template <bool Key, bool Const, int M, bool Tone>
struct WaveRow {
    static void run(const blt::Blend& b, uint32_t key, const uint8_t* s, uint8_t* d, int64_t n) {
        for (int64_t i = 0; i < n; ++i, s += 4, d += 4) {
            uint32_t sv, dv;
            std::memcpy(&sv, s, 4);
            if constexpr (Key)
                if (sv == key) continue;
            std::memcpy(&dv, d, 4);
            dv = gridPixel<Const, M, Tone>(b, sv, dv);
            std::memcpy(d, &dv, 4);
        }
    }
};
constexpr auto kRows = fx::loops<WaveRow>();

// (sin(phase) * amplitude) >> 16, rounding toward minus infinity: the product wraps in 32
// bits as games tuned on it expect.
int64_t displacement(uint32_t phase, int32_t amplitude) {
    return gsx::wrapMul(SYSsin16(int32_t(phase & 0xFFFF)), amplitude) >> 16;
}

}  // namespace

int32_t BLTfxWave(const BltCall& call) {
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!sp || !dp || !call.srcRect || !call.dstRect || !call.fxParams) return 1;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    const auto row = kRows[size_t(fx::loopIndex(b, call.colourKey))];
    const int64_t sl = call.srcRect->left, st = call.srcRect->top;
    const int64_t w = int64_t(call.srcRect->right) - sl, h = int64_t(call.srcRect->bottom) - st;
    const int64_t dl = call.dstRect->left, dt = call.dstRect->top;
    const RECT bounds = call.srcBounds ? *call.srcBounds : *call.srcRect;
    if (w <= 0 || h <= 0 || bounds.bottom <= bounds.top) return 1;
    // The clip, and never past the destination surface.
    int64_t cl = 0, ct = 0, cr = dst->width, cb = dst->height;
    if (call.dstClip) {
        cl = std::max<int64_t>(cl, call.dstClip->left), ct = std::max<int64_t>(ct, call.dstClip->top);
        cr = std::min<int64_t>(cr, call.dstClip->right), cb = std::min<int64_t>(cb, call.dstClip->bottom);
    }
    const int32_t ampX = call.fxParams[0], ampY = call.fxParams[3];
    const uint32_t stepX = uint32_t(call.fxParams[2]), stepY = uint32_t(call.fxParams[5]);
    uint32_t phaseX = uint32_t(call.fxParams[1]), phaseY = uint32_t(call.fxParams[4]);
    // Rows above the clip only advance the phases: step past them in one go.
    int64_t j = 0;
    if (ct > dt) {
        j = std::min(ct - dt, h);
        phaseX += stepX * uint32_t(j), phaseY += stepY * uint32_t(j);
    }
    for (; j < h; ++j, phaseX += stepX, phaseY += stepY) {
        const int64_t y = dt + j;
        if (y >= cb) break;
        const int64_t dx = displacement(phaseX, ampX), dy = displacement(phaseY, ampY);
        const int64_t r = std::clamp<int64_t>(st + j - dy, bounds.top, int64_t(bounds.bottom) - 1);
        if (r < 0 || r >= src->height) continue;
        // Destination columns [dl + dx, dl + dx + w) read source columns [sl, sl + w); keep
        // both inside the clip and the source surface.
        int64_t x0 = dl + dx, x1 = x0 + w;
        x0 = std::max({x0, cl, x0 - sl});
        x1 = std::min({x1, cr, x1 - (sl + w - src->width)});
        if (x1 <= x0) continue;
        const int64_t sx = sl + (x0 - dl - dx);
        const uint8_t* s = sp + r * src->pitch + sx * 4;
        uint8_t* d = dp + y * dst->pitch + x0 * 4;
        // A row written right of where it is read on the same surface row must see its own
        // earlier pixels, which the vector loops (they read ahead) would not.
        const uintptr_t gap = uintptr_t(d) - uintptr_t(s);
        if (gap != 0 && gap < uintptr_t(x1 - x0) * 4) row(b, call.colourKey, s, d, x1 - x0);
        else blt::drawRows()(b, call.colourKey, s, 0, d, 0, int32_t(x1 - x0), 1);
    }
    return 1;
}
