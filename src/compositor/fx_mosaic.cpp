// Effect 20: the character's area covered with cells, each filled with one colour picked at
// random among samples of a surface (which may be the destination itself).
#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_pixels.h"
#include "compositor/surface_record.h"
#include "platform/system/random.h"

namespace {

constexpr int32_t kMaxRetained = 256;
constexpr int64_t kMaxVisited = 65536;
// Cells walked and positions sampled per draw at most: a character's size and the sample
// area can be anything a script sets, and no frame may hang on them.
constexpr int64_t kMaxCells = int64_t(1) << 22;
constexpr int64_t kMaxDrawVisits = int64_t(1) << 22;

struct Area {
    int64_t l, t, r, b;
    bool empty() const { return r <= l || b <= t; }
    int64_t cx(int64_t x) const { return x < l ? l : x >= r ? r - 1 : x; }
    int64_t cy(int64_t y) const { return y < t ? t : y >= b ? b - 1 : y; }
};

Area meet(Area a, const Area& b) {
    return {std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

// Grid points from base + o in steps of cell, as many as the walk's end condition allows.
int64_t gridCount(int64_t size, int64_t o, int64_t half, int64_t cell) {
    const int64_t n = (size - o + half + cell - 1) / cell + 1;
    return std::max<int64_t>(n, 0);
}

int64_t phase(int64_t p, int64_t cell, int64_t half) {
    const int64_t r = (p - half) % cell;
    return r > 0 ? r - half : r + half;
}

struct Samples {
    int32_t kept;
    int64_t visited;
};

// One draw's grid walk: each cell not keyed out gets one colour picked at random among its
// samples, within the caps on cells walked and positions sampled.
struct Mosaic {
    SurfRec* dst;
    uint8_t* dp;
    const SurfRec* smp;
    const uint8_t* sp;
    const SurfRec* key;
    const uint8_t* kp;
    Area dstArea, sampleArea;
    int64_t sx0, sy0, sw, sh, cx, cy, cw, ch, hw, hh, ox, oy, cols, rows, p5;
    uint32_t skip;
    int64_t offX, offY, sampleSize[2], step[2];
    uint32_t colourKey;
    bool sampleDst;

    bool keyedOut(int64_t gx, int64_t gy) const {
        const bool inside = gx >= sx0 && gx < sx0 + sw && gy >= sy0 && gy < sy0 + sh;
        if (!inside && p5 >= 0) return p5 == 0;
        // A grid point off the key surface holds no key colour.
        const bool onKey = gx >= 0 && gy >= 0 && gx < key->width && gy < key->height;
        return onKey && fx::load(kp + gy * key->pitch + gx * 4) == colourKey;
    }

    // The colours other than skip on a grid of the sample area from (ax, ay), positions held
    // to the area, at most kMaxRetained of them and kMaxVisited positions looked at.
    Samples samples(int64_t ax, int64_t ay, uint32_t* kept) const {
        Samples got{0, 0};
        for (int64_t v = 0;
             sampleSize[0] > 0 && v < sampleSize[1] && got.kept < kMaxRetained && got.visited < kMaxVisited;
             v += step[1]) {
            const uint8_t* row = sp + sampleArea.cy(ay + v) * smp->pitch;
            for (int64_t u = 0; u < sampleSize[0] && got.kept < kMaxRetained && got.visited < kMaxVisited;
                 u += step[0]) {
                ++got.visited;
                const uint32_t px = fx::load(row + sampleArea.cx(ax + u) * 4);
                if (px != skip) kept[got.kept++] = px;
            }
        }
        return got;
    }

    void fill(const Area& cell, uint32_t colour) const {
        for (int64_t y = cell.t; y < cell.b; ++y) {
            uint8_t* d = dp + y * dst->pitch + cell.l * 4;
            for (int64_t x = cell.l; x < cell.r; ++x, d += 4) fx::store(d, colour);
        }
    }

    void walk() const {
        int64_t walked = 0, drawVisits = 0;
        uint32_t kept[kMaxRetained];
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t gy = sy0 + oy + r * ch;
            for (int64_t q = 0; q < cols; ++q) {
                if (++walked > kMaxCells || drawVisits > kMaxDrawVisits) return;
                const int64_t gx = sx0 + ox + q * cw;
                if (key && keyedOut(gx, gy)) continue;
                const int64_t ax = (sampleDst ? gx - sx0 + cx : gx) + offX;
                const int64_t ay = (sampleDst ? gy - sy0 + cy : gy) + offY;
                const Samples got = samples(ax, ay, kept);
                drawVisits += got.visited;
                if (got.kept == 0) continue;
                const uint32_t colour = kept[SYSrandom(uint32_t(got.kept))];
                const int64_t left = gx - sx0 + cx - hw, top = gy - sy0 + cy - hh;
                fill(meet({left, top, left + cw, top + ch}, dstArea), colour);
            }
        }
    }
};

}  // namespace

int32_t BLTfxMosaic(GSX_BLT_ARGS) {
    (void)dstRect, (void)dstFactors, (void)srcRect, (void)srcBounds, (void)srcFactors, (void)toneAdd;
    (void)reserved1, (void)reserved2, (void)reserved3;
    const CharRec* c = gCurDrawChar;
    if (!c || !dstClip || !fxParams || !DXGLisSurfValid(dstSurf)) return 1;
    Mosaic m{};
    // fxParams[0] is p1.
    m.cw = fxParams[2], m.ch = fxParams[3], m.step[0] = fxParams[10], m.step[1] = fxParams[11];
    if (m.cw < 1 || m.ch < 1 || m.step[0] < 1 || m.step[1] < 1) return 1;
    m.dst = DXGLsurf(dstSurf);
    m.dp = DXGLlockRec(m.dst, 1);
    if (!DXGLisSurfValid(fxSurf)) return 1;
    SurfRec* smp = DXGLsurf(fxSurf);
    m.smp = smp;
    m.sp = DXGLlockRec(smp, 1);
    if (!m.dp || !m.sp) return 1;
    m.key = DXGLisSurfValid(srcSurf) ? DXGLsurf(srcSurf) : nullptr;
    m.kp = m.key ? DXGLlockRec(DXGLsurf(srcSurf), 1) : nullptr;

    m.dstArea =
        meet({dstClip->left, dstClip->top, dstClip->right, dstClip->bottom}, {0, 0, m.dst->width, m.dst->height});
    m.sx0 = c->srcX, m.sy0 = c->srcY, m.sw = c->srcW, m.sh = c->srcH, m.cx = c->x, m.cy = c->y;
    m.sampleDst = fxSurf == dstSurf;
    m.sampleArea =
        m.sampleDst ? m.dstArea : meet({m.sx0, m.sy0, m.sx0 + m.sw, m.sy0 + m.sh}, {0, 0, m.smp->width, m.smp->height});
    if (m.sampleArea.empty()) return 1;

    m.hw = m.cw / 2, m.hh = m.ch / 2;
    m.ox = phase(fxParams[0], m.cw, m.hw), m.oy = phase(fxParams[1], m.ch, m.hh);
    m.cols = gridCount(m.sw, m.ox, m.hw, m.cw), m.rows = gridCount(m.sh, m.oy, m.hh, m.ch);
    if (m.cols == 0 || m.rows == 0) return 1;
    m.p5 = fxParams[4];
    m.skip = uint32_t(fxParams[5]);
    m.offX = fxParams[6], m.offY = fxParams[7], m.sampleSize[0] = fxParams[8], m.sampleSize[1] = fxParams[9];
    m.colourKey = colourKey;
    m.walk();
    return 1;
}
