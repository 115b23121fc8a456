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

// Sampled source positions of the steps first..first+count-1 of one axis, after i steps from
// the start: start + sign * floor(i * |a| / 65536), which is what the stepper walks. The
// positions land in pos[at, at + count); the buffer is reused from draw to draw.
struct Axis {
    int64_t first = 0;  // destination index from the rectangle's start
    size_t at = 0, count = 0;
};

Axis walk(int64_t dStart, int64_t dEnd, int64_t clipLo, int64_t clipHi, int64_t sStart, int32_t a, int64_t limit,
          std::vector<int64_t>& pos) {
    BltStep st;
    BLTmakeStep(&st, a, 65536);
    const int64_t q = int64_t(std::abs(int64_t(st.whole))) * 65536 + st.frac;
    Axis ax;
    const int64_t lo = std::max(dStart, clipLo), hi = std::min(dEnd, clipHi);
    if (hi <= lo) return ax;
    const int64_t first = lo - dStart, n = hi - lo;
    pos.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) pos[size_t(i)] = sStart + st.sign * (((first + i) * q) >> 16);
    // Positions are monotonic, so the ones inside the source form one run: trim both ends.
    size_t b = 0, e = pos.size();
    while (b < e && (pos[b] < 0 || pos[b] >= limit)) ++b;
    while (e > b && (pos[e - 1] < 0 || pos[e - 1] >= limit)) --e;
    ax.first = first + int64_t(b);
    ax.at = b;
    ax.count = e - b;
    return ax;
}

// Scratch of one thread's scaled draws: grown once, then reused, so a frame of scaled
// characters allocates nothing.
struct Scratch {
    std::vector<int64_t> colPos, rowPos, rowOff;
    std::vector<int32_t> colOff;
};
thread_local Scratch tScratch;

}  // namespace

int32_t BLTdrawScaled(const BltCall& call) {
    if (!call.srcRect || !call.dstRect) return 0;
    if (call.dstRect->right <= call.dstRect->left || call.dstRect->bottom <= call.dstRect->top) return 1;
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!sp || !dp) return 0;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    // The clip, kept inside the destination surface.
    RECT c = call.dstClip ? *call.dstClip : RECT{0, 0, dst->width, dst->height};
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, dst->width);
    c.bottom = std::min(c.bottom, dst->height);
    const int64_t dw = int64_t(call.dstRect->right) - call.dstRect->left,
                  dh = int64_t(call.dstRect->bottom) - call.dstRect->top;
    const int32_t ax = int32_t((int64_t(call.srcRect->right) - call.srcRect->left) * 65536 / dw);
    const int32_t ay = int32_t((int64_t(call.srcRect->bottom) - call.srcRect->top) * 65536 / dh);
    Scratch& sc = tScratch;
    const Axis cols =
        walk(call.dstRect->left, call.dstRect->right, c.left, c.right, call.srcRect->left, ax, src->width, sc.colPos);
    const Axis rows =
        walk(call.dstRect->top, call.dstRect->bottom, c.top, c.bottom, call.srcRect->top, ay, src->height, sc.rowPos);
    if (cols.count == 0 || rows.count == 0) return 1;
    const int32_t w = int32_t(cols.count), h = int32_t(rows.count);
    std::vector<int32_t>& colOff = sc.colOff;
    colOff.resize(cols.count);
    for (size_t i = 0; i < cols.count; ++i) colOff[i] = int32_t(sc.colPos[cols.at + i] * 4);
    std::vector<int64_t>& rowOff = sc.rowOff;
    rowOff.resize(rows.count);
    for (size_t j = 0; j < rows.count; ++j) rowOff[j] = sc.rowPos[rows.at + j] * src->pitch;
    uint8_t* d0 = dp + (call.dstRect->top + rows.first) * int64_t(dst->pitch) + (call.dstRect->left + cols.first) * 4;
    if (sp == dp) {
        // One surface: pixel by pixel, so that pixels this call wrote are read back in order.
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t sv, dv;
                std::memcpy(&sv, sp + rowOff[size_t(y)] + colOff[size_t(x)], 4);
                if (call.colourKey != 0xFFFFFF && sv == call.colourKey) continue;
                uint8_t* at = d0 + int64_t(y) * dst->pitch + x * 4;
                std::memcpy(&dv, at, 4);
                dv = blt::pixelStep(b, sv, dv);
                std::memcpy(at, &dv, 4);
            }
        }
        return 1;
    }
    blt::scaledRows()(b, call.colourKey, sp, rowOff.data(), colOff.data(), d0, dst->pitch, w, h);
    return 1;
}
