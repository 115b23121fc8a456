// Effect 21: the character's source warped through a mesh of 16 x 16-pixel cells. Every node
// of the window names a source point; inside a cell each destination pixel's source point is
// stepped from the cell's corners in sixteenths, and the pixel takes that one source pixel.
#include <algorithm>
#include <array>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/blt_fetch.h"
#include "compositor/grid_gather.h"
#include "compositor/grid_pixel.h"
#include "compositor/grid_step.h"
#include "compositor/surface_record.h"

namespace {

constexpr int32_t kMaxCols = 256;  // node columns of one destination row
constexpr int64_t kAhead = 8;      // source rows read ahead

struct Job {
    const uint8_t* nodes;  // the window's first node
    int64_t nodeStride;    // bytes from one node row to the next
    int64_t baseX, baseY;  // source corner plus the offsets p6, p7
    int64_t cols, cellRows;
    int64_t x0, y0, xEnd, yEnd;  // the window's corner; its right and bottom cut at the clip
    int64_t cl, ct;
    int64_t rl, rt, rw, rh;  // the readable source: the character's rectangle inside the surface
    const uint8_t* src;
    int64_t srcPitch;
    uint8_t* dst;
    int64_t dstPitch;
    bool avx2;    // sample offsets worked out in AVX2 lanes
    bool gather;  // and read by packed gathers
};

void nodePoint(const Job& g, int64_t k, int64_t j, int64_t& sx, int64_t& sy) {
    int16_t d[2];
    std::memcpy(d, g.nodes + j * g.nodeStride + k * 4, 4);
    sx = g.baseX + 16 * k + d[0];
    sy = g.baseY + 16 * j + d[1];
}

// n pixels of one cell from out[0], the sample point (px, py) stepped by sx and sy and tested
// against the readable source at every pixel.
template <bool Key, bool Const, int M, bool Tone>
void drawSteppedRun(const Job& g, const blt::Blend& b, uint32_t key, uint32_t* out, int64_t n, int64_t px, int64_t py,
                    GridStep& sx, GridStep& sy) {
    for (int64_t i = 0; i < n; ++i) {
        if (uint64_t(px - g.rl) < uint64_t(g.rw) && uint64_t(py - g.rt) < uint64_t(g.rh)) {
            uint32_t s;
            std::memcpy(&s, g.src + py * g.srcPitch + px * 4, 4);
            if (!Key || s != key) out[i] = gridPixel<Const, M, Tone>(b, s, out[i]);
        }
        GRIDadvance(sx, px);
        GRIDadvance(sy, py);
    }
}

// A sloped tile of the trial source, cell by cell as a turned grid reads it, to time the two
// ways of reading samples.
void trialTile(blt::Fetch f) {
    constexpr int64_t kSide = 128;
    static uint32_t src[kSide * kSide], out[16];
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
    uint32_t sum = 0;
    for (int64_t r = 0; r < 48; ++r)
        for (int64_t k = 0; k < 6; ++k) {
            const uint8_t* corner = s + (8 + r + k) * kSide * 4 + (8 + 16 * k) * 4;
            (f == blt::Fetch::Gather ? GRIDgatherAvx2 : GRIDloadsAvx2)(out, 16, 0, corner, 17, 2 + (r & 1), kSide * 4);
            sum += out[r & 15];
        }
    out[0] = sum;
}

template <bool Key, bool Const, int M, bool Tone>
void drawRow(const Job& g, const blt::Blend& b, uint32_t key, const int64_t* colX, const int64_t* colY, int64_t y) {
    // Source alpha ignored, no blend, tone or key: each pixel is its sample.
    constexpr bool kCopy = !Key && Const && M == 0 && !Tone;
    // Cells wholly left of the clip are passed over: a cell ends exactly on the next column's point.
    int64_t k = g.cl > g.x0 ? std::min((g.cl - g.x0) / 16, g.cols - 1) : 0;
    uint32_t* out = reinterpret_cast<uint32_t*>(g.dst + y * g.dstPitch);
    auto in = [&g](int64_t qx, int64_t qy) {
        return uint64_t(qx - g.rl) < uint64_t(g.rw) && uint64_t(qy - g.rt) < uint64_t(g.rh);
    };
    // Runs of cells inside the source are gathered and composed by the plain kernel's row loop;
    // a surface drawn onto itself keeps the one-pixel-after-another order instead.
    std::array<uint32_t, 16 * (kMaxCols - 1)> span;
    int64_t spanX = 0, spanN = 0;
    auto flush = [&] {
        if (spanN)
            blt::drawRows()(b, key, reinterpret_cast<const uint8_t*>(span.data()), 0,
                            reinterpret_cast<uint8_t*>(out + spanX), 0, int32_t(spanN), 1);
        spanN = 0;
    };
    int64_t plainTo = 0;  // cells [k, plainTo) found plain and following on
    for (int64_t x = g.x0 + 16 * k; k < g.cols - 1 && x < g.xEnd; ++k, x += 16) {
        const int64_t px = colX[k], py = colY[k], dX = colX[k + 1] - px, dY = colY[k + 1] - py;
        const int64_t i0 = std::max<int64_t>(0, g.cl - x), n = std::min(x + 16, g.xEnd) - x - i0;
        if (n <= 0) continue;
        if (g.src != g.dst && dX == 16 && dY == 0 && in(px, py)) {
            // Cells stepping one pixel a pixel, each going on where the last ended, read one
            // run of a source row: moved at once, as far as the run's end lies in the source.
            if (k >= plainTo) {
                plainTo = k + 1;
                for (int64_t xx = x + 16; plainTo < g.cols - 1 && xx < g.xEnd; ++plainTo, xx += 16)
                    if (colX[plainTo + 1] - colX[plainTo] != 16 || colY[plainTo + 1] != py) break;
            }
            const int64_t kk = std::min(plainTo, k + (g.rl + g.rw - 1 - px) / 16);
            if (kk > k) {
                const int64_t xx = x + 16 * (kk - k), total = std::min(xx, g.xEnd) - x - i0;
                uint32_t* to = out + x + i0;
                if constexpr (!kCopy) {
                    if (spanN == 0) spanX = x + i0;
                    to = span.data() + spanN;
                    spanN += total;
                }
                std::memcpy(to, g.src + py * g.srcPitch + (px + i0) * 4, size_t(total) * 4);
                k = kk - 1, x = xx - 16;
                continue;
            }
        }
        // The samples of a cell lie between its two column points.
        if (g.src != g.dst && in(px, py) && in(px + dX, py + dY)) {
            // A plain copy writes the samples straight into the row; the rest go through the span.
            uint32_t* to = out + x + i0;
            if constexpr (!kCopy) {
                if (spanN == 0) spanX = x + i0;
                to = span.data() + spanN;
                spanN += n;
            }
            const uint8_t* corner = g.src + py * g.srcPitch + px * 4;
            // A row of a warp reads across source rows, which the processor does not foresee:
            // the lines this cell reads some rows further down are asked for now.
            if (py + kAhead < g.rt + g.rh && px + 16 < g.rl + g.rw) {
                __builtin_prefetch(corner + kAhead * g.srcPitch);
                __builtin_prefetch(corner + kAhead * g.srcPitch + 60);
            }
            if (g.avx2 && GRIDgatherFits(dX, dY, g.srcPitch))
                (g.gather ? GRIDgatherAvx2 : GRIDloadsAvx2)(to, n, i0, corner, dX, dY, g.srcPitch);
            else GRIDgatherLoads(to, n, i0, corner, dX, dY, g.srcPitch);
            continue;
        }
        flush();
        GridStep sx = GRIDmakeStep(dX), sy = GRIDmakeStep(dY);
        int64_t qx = px, qy = py;
        for (int64_t i = 0; i < i0; ++i) GRIDadvance(sx, qx), GRIDadvance(sy, qy);
        drawSteppedRun<Key, Const, M, Tone>(g, b, key, out + x + i0, n, qx, qy, sx, sy);
    }
    flush();
}

template <bool Key, bool Const, int M, bool Tone>
void drawGrid(const Job& g, const blt::Blend& b, uint32_t key) {
    // Down a cell row each column point moves by its difference d in sixteenths, rounded toward
    // zero: after r rows by u >> 16, u = r * d * 4096 (plus 65,535 for a negative d), as
    // GRIDadvance steps it; kept as one running sum per column and axis, which vectorises.
    std::array<int64_t, kMaxCols> colX, colY, topX, topY, uX, uY, fX, fY;
    for (int64_t k = 0; k < g.cols; ++k) nodePoint(g, k, 0, colX[size_t(k)], colY[size_t(k)]);
    int64_t y = g.y0;
    const size_t cols = size_t(g.cols);
    for (int64_t j = 0; j < g.cellRows; ++j) {
        if (y >= g.yEnd) return;
        if (y + 16 <= g.ct) {
            // A cell row above the clip: its columns end exactly on the next node row.
            for (int64_t k = 0; k < g.cols; ++k) nodePoint(g, k, j + 1, colX[size_t(k)], colY[size_t(k)]);
            y += 16;
            continue;
        }
        for (size_t k = 0; k < cols; ++k) {
            int64_t nx, ny;
            nodePoint(g, int64_t(k), j + 1, nx, ny);
            const int64_t dx = nx - colX[k], dy = ny - colY[k];
            topX[k] = colX[k], topY[k] = colY[k];
            fX[k] = dx * 4096, fY[k] = dy * 4096;
            uX[k] = dx < 0 ? 65535 : 0, uY[k] = dy < 0 ? 65535 : 0;
        }
        for (int r = 0; r < 16; ++r) {
            if (y >= g.ct) drawRow<Key, Const, M, Tone>(g, b, key, colX.data(), colY.data(), y);
            for (size_t k = 0; k < cols; ++k) {
                uX[k] += fX[k], uY[k] += fY[k];
                colX[k] = topX[k] + (uX[k] >> 16), colY[k] = topY[k] + (uY[k] >> 16);
            }
            if (++y >= g.yEnd) return;
        }
    }
}

using GridLoop = void (*)(const Job&, const blt::Blend&, uint32_t);

template <int I>
constexpr GridLoop loopAt() {
    return &drawGrid<(I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>;
}
template <int... I>
constexpr std::array<GridLoop, sizeof...(I)> makeLoops(std::integer_sequence<int, I...>) {
    return {loopAt<I>()...};
}
// Index: bit 0 colour key, bit 1 source alpha ignored, bits 2-3 blend, bit 4 tone.
constexpr auto kLoops = makeLoops(std::make_integer_sequence<int, 32>{});

}  // namespace

int32_t BLTfxPDiv16With(const BltCall& call) {
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    const uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    const CharRec* c = call.chr;
    if (!sp || !dp || !c || !call.dstRect || !call.fxParams) return 1;
    const int64_t p2 = call.fxParams[1], p3 = call.fxParams[2], p4 = call.fxParams[3], p5 = call.fxParams[4];
    if (p4 < 1 || p5 < 1 || p4 > kMaxCols - 1) return 1;
    // The grid: a header of two u16 and then its nodes, addressed by linear index only.
    const std::span<const uint8_t> t = call.table;
    if (!t.data() || t.size() < 4) return 1;
    uint16_t hdr[2];
    std::memcpy(hdr, t.data(), 4);
    const int64_t gridW = hdr[0], count = int64_t(hdr[0]) * hdr[1];
    if (4 + count * 4 > int64_t(t.size())) return 1;
    const int64_t first = p3 * gridW + p2, last = (p3 + p5) * gridW + p2 + p4;
    if (first < 0 || last >= count) return 1;

    Job g{};
    g.nodes = t.data() + 4 + first * 4;
    g.nodeStride = gridW * 4;
    g.baseX = int64_t(c->srcX) + call.fxParams[5];
    g.baseY = int64_t(c->srcY) + call.fxParams[6];
    g.cols = p4 + 1;
    g.cellRows = p5;
    g.x0 = call.dstRect->left;
    g.y0 = call.dstRect->top;
    // Without a clip, or with one reaching past the surface, the surface bounds the writes.
    int64_t cl = 0, ct = 0, cr = dst->width, cb = dst->height;
    if (call.dstClip) {
        cl = std::max<int64_t>(cl, call.dstClip->left), ct = std::max<int64_t>(ct, call.dstClip->top);
        cr = std::min<int64_t>(cr, call.dstClip->right), cb = std::min<int64_t>(cb, call.dstClip->bottom);
    }
    g.cl = cl, g.ct = ct;
    g.xEnd = std::min(g.x0 + 16 * p4, cr);
    g.yEnd = std::min(g.y0 + 16 * p5, cb);
    g.rl = std::max<int64_t>(c->srcX, 0), g.rt = std::max<int64_t>(c->srcY, 0);
    g.rw = std::min<int64_t>(int64_t(c->srcX) + c->srcW, src->width) - g.rl;
    g.rh = std::min<int64_t>(int64_t(c->srcY) + c->srcH, src->height) - g.rt;
    if (g.rw <= 0 || g.rh <= 0 || g.xEnd <= std::max(g.x0, cl) || g.yEnd <= std::max(g.y0, ct)) return 1;
    g.src = sp, g.srcPitch = src->pitch, g.dst = dp, g.dstPitch = dst->pitch;
    g.avx2 = blt::currentIsa() >= blt::Isa::Avx2;
    g.gather = g.avx2 && blt::fetchFor(blt::FetchUser::Warp, &trialTile) == blt::Fetch::Gather;

    const blt::Blend b = blt::decode(c, call.toneAdd);
    const bool key = call.colourKey != 0xFFFFFF;
    const int index = (key ? 1 : 0) | (b.constWeight ? 2 : 0) | (b.m << 2) | (b.tone ? 16 : 0);
    kLoops[size_t(index)](g, b, call.colourKey);
    return 1;
}
