#include "compositor/blt_reference.h"

#include <cstring>

#include "compositor/blend.h"
#include "compositor/surface_record.h"

namespace {

struct R64 {
    int64_t l, t, r, b;
    bool empty() const { return r <= l || b <= t; }
};

// Clips rect to bound and moves adjusted's edges by the same amounts.
void clip(R64& adj, R64& rect, const RECT& bound) {
    if (rect.l < bound.left) {
        adj.l += bound.left - rect.l;
        rect.l = bound.left;
    }
    if (rect.t < bound.top) {
        adj.t += bound.top - rect.t;
        rect.t = bound.top;
    }
    if (rect.r > bound.right) {
        adj.r += bound.right - rect.r;
        rect.r = bound.right;
    }
    if (rect.b > bound.bottom) {
        adj.b += bound.bottom - rect.b;
        rect.b = bound.bottom;
    }
}

uint32_t readPx(const SurfRec& s, int64_t x, int64_t y) {
    uint32_t v;
    std::memcpy(&v, s.pixels + y * s.pitch + x * 4, 4);
    return v;
}
void writePx(SurfRec& s, int64_t x, int64_t y, uint32_t v) { std::memcpy(s.pixels + y * s.pitch + x * 4, &v, 4); }
bool inside(const SurfRec& s, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

void combine(const blt::Blend& b, uint32_t key, SurfRec& dst, int64_t dx, int64_t dy, uint32_t s) {
    if (key != 0xFFFFFF && s == key) return;
    writePx(dst, dx, dy, blt::pixelStep(b, s, readPx(dst, dx, dy)));
}

}  // namespace

int32_t BLTdrawRef(GSX_BLT_ARGS) {
    if (!srcRect || !dstRect) return 0;
    R64 S{srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    R64 D{dstRect->left, dstRect->top, dstRect->left + (S.r - S.l), dstRect->top + (S.b - S.t)};
    if (srcBounds) {
        clip(D, S, *srcBounds);
        if (S.empty()) return 1;
    }
    if (dstClip) {
        clip(S, D, *dstClip);
        if (D.empty()) return 1;
    }
    if (S.empty() || D.empty()) return 1;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    if (!DXGLlockRec(src, 1) || !DXGLlockRec(dst, 1)) return 0;
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    for (int64_t y = 0; y < D.b - D.t; ++y) {
        for (int64_t x = 0; x < D.r - D.l; ++x) {
            const int64_t sx = S.l + x, sy = S.t + y, dx = D.l + x, dy = D.t + y;
            if (!inside(*src, sx, sy) || !inside(*dst, dx, dy)) continue;
            combine(b, colourKey, *dst, dx, dy, readPx(*src, sx, sy));
        }
    }
    return 1;
}

int32_t BLTdrawScaledRef(GSX_BLT_ARGS) {
    if (!srcRect || !dstRect) return 0;
    if (dstRect->right <= dstRect->left || dstRect->bottom <= dstRect->top) return 1;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    if (!DXGLlockRec(src, 1) || !DXGLlockRec(dst, 1)) return 0;
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    const RECT clipR = dstClip ? *dstClip : RECT{0, 0, dst->width, dst->height};
    const int64_t dw = int64_t(dstRect->right) - dstRect->left, dh = int64_t(dstRect->bottom) - dstRect->top;
    const int32_t ax = int32_t((int64_t(srcRect->right) - srcRect->left) * 65536 / dw);
    const int32_t ay = int32_t((int64_t(srcRect->bottom) - srcRect->top) * 65536 / dh);
    BltStep stepX, stepY;
    BLTmakeStep(&stepX, ax, 65536);
    BLTmakeStep(&stepY, ay, 65536);
    // Positions are walked in source pixels, exactly as the steppers move a pointer.
    int64_t rowY = srcRect->top;
    for (int64_t y = dstRect->top; y < dstRect->bottom; ++y) {
        if (y >= clipR.bottom) break;
        if (y >= clipR.top) {
            int64_t colX = srcRect->left;
            int32_t accX = 0;
            for (int64_t x = dstRect->left; x < dstRect->right; ++x) {
                if (x >= clipR.right) break;
                if (x >= clipR.left && inside(*src, colX, rowY) && inside(*dst, x, y))
                    combine(b, colourKey, *dst, x, y, readPx(*src, colX, rowY));
                colX += stepX.whole;
                accX += stepX.frac;
                if (accX >= 65536) {
                    colX += stepX.sign;
                    accX -= 65536;
                }
            }
        }
        rowY += stepY.whole;
        stepY.acc += stepY.frac;
        if (stepY.acc >= 65536) {
            rowY += stepY.sign;
            stepY.acc -= 65536;
        }
    }
    return 1;
}
