/*
 * Draws the plain and scaled blends one pixel at a time, testing positions as it goes instead of
 * clipping the rectangles beforehand. Both kernels check their rectangles, then the slots, then
 * lock, and pass the pixels that survive to combine, which applies the colour key and pixelStep.
 * Source and destination are read just before the write, so an overlapping draw on one surface
 * sees its own earlier results.
 */
#include "compositor/blt_reference.h"

#include <cstring>

#include "compositor/blend.h"
#include "compositor/surface_record.h"

namespace {

// Whether a point lies in a rectangle; no rectangle bounds nothing.
bool within(const RECT* r, int64_t x, int64_t y) {
    return !r || (x >= r->left && x < r->right && y >= r->top && y < r->bottom);
}

// Nothing is checked here: y moves by pitch bytes and x by four, so callers test inside() first.
uint32_t readPx(const SurfRec& s, int64_t x, int64_t y) {
    uint32_t v;
    std::memcpy(&v, s.pixels + y * s.pitch + x * 4, 4);
    return v;
}
void writePx(SurfRec& s, int64_t x, int64_t y, uint32_t v) { std::memcpy(s.pixels + y * s.pitch + x * 4, &v, 4); }
bool inside(const SurfRec& s, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

void combine(const blt::Blend& b, uint32_t key, SurfRec& dst, int64_t dx, int64_t dy, uint32_t s) {
    // 0xFFFFFF switches the key off; any other key must match all 32 bits, the alpha byte
    // included.
    if (key != 0xFFFFFF && s == key) return;
    writePx(dst, dx, dy, blt::pixelStep(b, s, readPx(dst, dx, dy)));
}

}  // namespace

int32_t BLTdrawRef(const BltCall& call) {
    if (!call.srcRect || !call.dstRect) return 0;
    // Each pixel of the source rectangle lands at its own offset from dstRect's corner; it is
    // drawn when it lies in srcBounds and lands in dstClip, and both lie in their surfaces.
    const int64_t w = int64_t(call.srcRect->right) - call.srcRect->left,
                  h = int64_t(call.srcRect->bottom) - call.srcRect->top;
    const auto kept = [&](int64_t x, int64_t y) {
        return within(call.srcBounds, call.srcRect->left + x, call.srcRect->top + y) &&
               within(call.dstClip, call.dstRect->left + x, call.dstRect->top + y);
    };
    // A draw the rectangles leave nothing of is done, whatever the slots hold.
    bool any = false;
    for (int64_t y = 0; y < h && !any; ++y)
        for (int64_t x = 0; x < w && !any; ++x) any = kept(x, y);
    // A zero or negative w or h also ends here, as the loops never run. The test comes before the
    // slots are looked at, so an empty slot gives 1, not 0, when nothing would be drawn.
    if (!any) return 1;
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    if (!DXGLlockRec(src, 1) || !DXGLlockRec(dst, 1)) return 0;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const int64_t sx = call.srcRect->left + x, sy = call.srcRect->top + y, dx = call.dstRect->left + x,
                          dy = call.dstRect->top + y;
            if (!kept(x, y) || !inside(*src, sx, sy) || !inside(*dst, dx, dy)) continue;
            combine(b, call.colourKey, *dst, dx, dy, readPx(*src, sx, sy));
        }
    }
    return 1;
}

int32_t BLTdrawScaledRef(const BltCall& call) {
    if (!call.srcRect || !call.dstRect) return 0;
    // Also keeps dw and dh above zero for the divisions below.
    if (call.dstRect->right <= call.dstRect->left || call.dstRect->bottom <= call.dstRect->top) return 1;
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    if (!DXGLlockRec(src, 1) || !DXGLlockRec(dst, 1)) return 0;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);
    const RECT clipR = call.dstClip ? *call.dstClip : RECT{0, 0, dst->width, dst->height};
    const int64_t dw = int64_t(call.dstRect->right) - call.dstRect->left,
                  dh = int64_t(call.dstRect->bottom) - call.dstRect->top;
    // Source pixels per destination pixel in 16.16, negative when the source rectangle runs
    // backwards. Ten source pixels over four give 163840, or 2.5: whole 2 and frac 32768, so the
    // columns read offsets 0, 2, 5 and 7.
    const int32_t ax = int32_t((int64_t(call.srcRect->right) - call.srcRect->left) * 65536 / dw);
    const int32_t ay = int32_t((int64_t(call.srcRect->bottom) - call.srcRect->top) * 65536 / dh);
    BltStep stepX, stepY;
    BLTmakeStep(&stepX, ax, 65536);
    BLTmakeStep(&stepY, ay, 65536);
    // Positions are walked in source pixels, exactly as the steppers move a pointer.
    int64_t rowY = call.srcRect->top;
    for (int64_t y = call.dstRect->top; y < call.dstRect->bottom; ++y) {
        if (y >= clipR.bottom) break;
        // Rows above the clip draw nothing but still move rowY below; otherwise the first visible
        // row would sample the top of the source. Columns left of the clip are stepped over in the
        // same way.
        if (y >= clipR.top) {
            int64_t colX = call.srcRect->left;
            // The fraction starts afresh on each row, so all rows sample the same columns.
            int32_t accX = 0;
            for (int64_t x = call.dstRect->left; x < call.dstRect->right; ++x) {
                if (x >= clipR.right) break;
                if (x >= clipR.left && inside(*src, colX, rowY) && inside(*dst, x, y))
                    combine(b, call.colourKey, *dst, x, y, readPx(*src, colX, rowY));
                colX += stepX.whole;
                accX += stepX.frac;
                // The carried fraction and frac are both below 65536, so one carry per step is
                // enough.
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
