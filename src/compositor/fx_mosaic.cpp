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
    int64_t cx(int64_t x) const { return std::clamp(x, l, r - 1); }
    int64_t cy(int64_t y) const { return std::clamp(y, t, b - 1); }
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

}  // namespace

int32_t BLTfxMosaic(GSX_BLT_ARGS) {
    (void)dstRect, (void)dstFactors, (void)srcRect, (void)srcBounds, (void)srcFactors, (void)toneAdd;
    (void)reserved1, (void)reserved2, (void)reserved3;
    const CharRec* c = gCurDrawChar;
    if (!c || !dstClip || !fxParams || !DXGLisSurfValid(dstSurf)) return 1;
    // fxParams[0] is p1.
    const int64_t cw = fxParams[2], ch = fxParams[3], stepX = fxParams[10], stepY = fxParams[11];
    if (cw < 1 || ch < 1 || stepX < 1 || stepY < 1) return 1;
    SurfRec* dst = DXGLsurf(dstSurf);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!DXGLisSurfValid(fxSurf)) return 1;
    SurfRec* smp = DXGLsurf(fxSurf);
    const uint8_t* sp = DXGLlockRec(smp, 1);
    if (!dp || !sp) return 1;
    const SurfRec* key = DXGLisSurfValid(srcSurf) ? DXGLsurf(srcSurf) : nullptr;
    const uint8_t* kp = key ? DXGLlockRec(DXGLsurf(srcSurf), 1) : nullptr;

    const Area dstArea =
        meet({dstClip->left, dstClip->top, dstClip->right, dstClip->bottom}, {0, 0, dst->width, dst->height});
    const int64_t sx0 = c->srcX, sy0 = c->srcY, sw = c->srcW, sh = c->srcH, cx = c->x, cy = c->y;
    const bool sampleDst = fxSurf == dstSurf;
    const Area sampleArea = sampleDst ? dstArea : meet({sx0, sy0, sx0 + sw, sy0 + sh}, {0, 0, smp->width, smp->height});
    if (sampleArea.empty()) return 1;

    const int64_t hw = cw / 2, hh = ch / 2;
    const int64_t ox = phase(fxParams[0], cw, hw), oy = phase(fxParams[1], ch, hh);
    const int64_t cols = gridCount(sw, ox, hw, cw), rows = gridCount(sh, oy, hh, ch);
    if (cols == 0 || rows == 0) return 1;
    const int64_t p5 = fxParams[4];
    const uint32_t skip = uint32_t(fxParams[5]);
    const int64_t offX = fxParams[6], offY = fxParams[7], areaW = fxParams[8], areaH = fxParams[9];
    int64_t walked = 0, drawVisits = 0;
    uint32_t kept[kMaxRetained];
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t gy = sy0 + oy + r * ch;
        for (int64_t q = 0; q < cols; ++q) {
            if (++walked > kMaxCells || drawVisits > kMaxDrawVisits) return 1;
            const int64_t gx = sx0 + ox + q * cw;
            if (key) {
                const bool inside = gx >= sx0 && gx < sx0 + sw && gy >= sy0 && gy < sy0 + sh;
                if (inside || p5 < 0) {
                    // A grid point off the key surface holds no key colour.
                    const bool onKey = gx >= 0 && gy >= 0 && gx < key->width && gy < key->height;
                    if (onKey && fx::load(kp + gy * key->pitch + gx * 4) == colourKey) continue;
                } else if (p5 == 0) {
                    continue;
                }
            }
            const int64_t ax = (sampleDst ? gx - sx0 + cx : gx) + offX;
            const int64_t ay = (sampleDst ? gy - sy0 + cy : gy) + offY;
            int32_t n = 0;
            int64_t visited = 0;
            for (int64_t v = 0; areaW > 0 && v < areaH && n < kMaxRetained && visited < kMaxVisited; v += stepY) {
                const uint8_t* row = sp + sampleArea.cy(ay + v) * smp->pitch;
                for (int64_t u = 0; u < areaW && n < kMaxRetained && visited < kMaxVisited; u += stepX) {
                    ++visited;
                    const uint32_t s = fx::load(row + sampleArea.cx(ax + u) * 4);
                    if (s != skip) kept[n++] = s;
                }
            }
            drawVisits += visited;
            if (n == 0) continue;
            const uint32_t colour = kept[SYSrandom(uint32_t(n))];
            const int64_t left = gx - sx0 + cx - hw, top = gy - sy0 + cy - hh;
            const Area cell = meet({left, top, left + cw, top + ch}, dstArea);
            for (int64_t y = cell.t; y < cell.b; ++y) {
                uint8_t* d = dp + y * dst->pitch + cell.l * 4;
                for (int64_t x = cell.l; x < cell.r; ++x, d += 4) fx::store(d, colour);
            }
        }
    }
    return 1;
}
