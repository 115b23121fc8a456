// The scaled kernel: nearest-pixel sampling of a source rectangle onto a destination
// rectangle of any size, mirroring an axis whose source rectangle runs backwards.
#include <algorithm>
#include <cstring>
#include <vector>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/surface_record.h"

void BLTmakeStep(BltStep* step, int32_t a, int32_t b) {
    *step = BltStep{0, 0, 0, 0};
    if (b <= 0 || a == 0) return;
    int32_t sign = 1;
    uint32_t mag = uint32_t(a);
    if (a < 0) {
        sign = -1;
        mag = 0u - uint32_t(a);
    }
    step->sign = sign;
    step->whole = int32_t(mag / uint32_t(b)) * sign;
    step->frac = int32_t(((mag % uint32_t(b)) * 65536u + uint32_t(b) - 1u) / uint32_t(b));
}

namespace {

// Sampled source positions of the steps first..last-1 of one axis, after i steps from the
// start: start + sign * floor(i * |a| / 65536), which is what the stepper walks.
struct Axis {
    int64_t first = 0, last = 0;  // destination indices from the rectangle's start
    std::vector<int64_t> pos;
};

Axis walk(int64_t dStart, int64_t dEnd, int64_t clipLo, int64_t clipHi, int64_t sStart, int32_t a, int64_t limit) {
    BltStep st;
    BLTmakeStep(&st, a, 65536);
    const int64_t q = int64_t(std::abs(int64_t(st.whole))) * 65536 + st.frac;
    Axis ax;
    const int64_t lo = std::max(dStart, clipLo), hi = std::min(dEnd, clipHi);
    if (hi <= lo) return ax;
    ax.first = lo - dStart;
    ax.last = hi - dStart;
    ax.pos.resize(size_t(ax.last - ax.first));
    for (int64_t i = ax.first; i < ax.last; ++i) ax.pos[size_t(i - ax.first)] = sStart + st.sign * ((i * q) >> 16);
    // Positions are monotonic, so the ones inside the source form one run: trim both ends.
    size_t b = 0, e = ax.pos.size();
    while (b < e && (ax.pos[b] < 0 || ax.pos[b] >= limit)) ++b;
    while (e > b && (ax.pos[e - 1] < 0 || ax.pos[e - 1] >= limit)) --e;
    ax.pos = std::vector<int64_t>(ax.pos.begin() + int64_t(b), ax.pos.begin() + int64_t(e));
    ax.first += int64_t(b);
    ax.last = ax.first + int64_t(ax.pos.size());
    return ax;
}

}  // namespace

int32_t BLTdrawScaled(GSX_BLT_ARGS) {
    if (!srcRect || !dstRect) return 0;
    if (dstRect->right <= dstRect->left || dstRect->bottom <= dstRect->top) return 1;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!sp || !dp) return 0;
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    // The clip, kept inside the destination surface.
    RECT c = dstClip ? *dstClip : RECT{0, 0, dst->width, dst->height};
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, dst->width);
    c.bottom = std::min(c.bottom, dst->height);
    const int64_t dw = int64_t(dstRect->right) - dstRect->left, dh = int64_t(dstRect->bottom) - dstRect->top;
    const int32_t ax = int32_t((int64_t(srcRect->right) - srcRect->left) * 65536 / dw);
    const int32_t ay = int32_t((int64_t(srcRect->bottom) - srcRect->top) * 65536 / dh);
    const Axis cols = walk(dstRect->left, dstRect->right, c.left, c.right, srcRect->left, ax, src->width);
    const Axis rows = walk(dstRect->top, dstRect->bottom, c.top, c.bottom, srcRect->top, ay, src->height);
    if (cols.pos.empty() || rows.pos.empty()) return 1;
    const int32_t w = int32_t(cols.pos.size()), h = int32_t(rows.pos.size());
    std::vector<int32_t> colOff(static_cast<size_t>(w));
    for (size_t i = 0; i < colOff.size(); ++i) colOff[i] = int32_t(cols.pos[i] * 4);
    std::vector<int64_t> rowOff(static_cast<size_t>(h));
    for (size_t j = 0; j < rowOff.size(); ++j) rowOff[j] = rows.pos[j] * src->pitch;
    uint8_t* d0 = dp + (dstRect->top + rows.first) * int64_t(dst->pitch) + (dstRect->left + cols.first) * 4;
    if (sp == dp) {
        // One surface: pixel by pixel, so that pixels this call wrote are read back in order.
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t sv, dv;
                std::memcpy(&sv, sp + rowOff[size_t(y)] + colOff[size_t(x)], 4);
                if (colourKey != 0xFFFFFF && sv == colourKey) continue;
                uint8_t* at = d0 + int64_t(y) * dst->pitch + x * 4;
                std::memcpy(&dv, at, 4);
                dv = blt::pixelStep(b, sv, dv);
                std::memcpy(at, &dv, 4);
            }
        }
        return 1;
    }
    blt::scaledRows()(b, colourKey, sp, rowOff.data(), colOff.data(), d0, dst->pitch, w, h);
    return 1;
}
