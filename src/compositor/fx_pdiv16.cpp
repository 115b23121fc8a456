// Effect 21: the character's source warped through a grid of 16 x 16-pixel cells. Each
// destination pixel reads the source displaced by the grid's nodes, interpolated across its
// cell from the four corner nodes.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "script/data_table_pool.h"
#include "compositor/surface_record.h"

int32_t BLTfxPDiv16(GSX_BLT_ARGS) {
    const CharRec* c = gCurDrawChar;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 1;
    if (!c || !dstRect || !fxParams) return 1;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    if (!DXGLlockRec(src, 1) || !DXGLlockRec(dst, 1)) return 1;
    const DataTableSlot* t = TBLslot(fxParams[0]);
    const uint8_t* grid = t ? t->data() : nullptr;
    int32_t cols = 0, rows = 0;
    if (grid && t->size >= 4) {
        uint16_t hdr[2];
        std::memcpy(hdr, grid, 4);
        cols = hdr[0];
        rows = hdr[1];
        if (int64_t(cols) * rows * 4 + 4 > int64_t(t->size)) cols = rows = 0;  // a grid cut short has no nodes
    }
    // A node outside the grid does not displace.
    auto node = [&](int64_t col, int64_t row, int16_t out[2]) {
        out[0] = out[1] = 0;
        if (col < 0 || row < 0 || col >= cols || row >= rows) return;
        std::memcpy(out, grid + 4 + (row * cols + col) * 4, 4);
    };
    RECT clip = dstClip ? *dstClip : RECT{0, 0, dst->width, dst->height};
    const int64_t cl = std::max<int64_t>(clip.left, 0), ct = std::max<int64_t>(clip.top, 0);
    const int64_t cr = std::min<int64_t>(clip.right, dst->width), cb = std::min<int64_t>(clip.bottom, dst->height);
    const int64_t areaW = int64_t(fxParams[3]) * 16, areaH = int64_t(fxParams[4]) * 16;
    const int64_t sx0 = int64_t(c->srcX) + fxParams[5], sy0 = int64_t(c->srcY) + fxParams[6];
    // Only the character's own source rectangle, inside the surface, is read.
    const int64_t rl = std::max<int64_t>(c->srcX, 0), rt = std::max<int64_t>(c->srcY, 0);
    const int64_t rr = std::min<int64_t>(int64_t(c->srcX) + c->srcW, src->width);
    const int64_t rb = std::min<int64_t>(int64_t(c->srcY) + c->srcH, src->height);
    const blt::Blend b = blt::decode(c, toneAdd);
    // Only the part of the area inside the clip is walked.
    const int64_t v0 = std::max<int64_t>(0, ct - dstRect->top), v1 = std::min(areaH, cb - dstRect->top);
    const int64_t u0 = std::max<int64_t>(0, cl - dstRect->left), u1 = std::min(areaW, cr - dstRect->left);
    for (int64_t v = v0; v < v1; ++v) {
        const int64_t y = int64_t(dstRect->top) + v;
        const int64_t cy = v / 16, fy = v % 16;
        for (int64_t u = u0; u < u1; ++u) {
            const int64_t x = int64_t(dstRect->left) + u;
            const int64_t cx = u / 16, fx = u % 16;
            int16_t n00[2], n10[2], n01[2], n11[2];
            node(fxParams[1] + cx, fxParams[2] + cy, n00);
            node(fxParams[1] + cx + 1, fxParams[2] + cy, n10);
            node(fxParams[1] + cx, fxParams[2] + cy + 1, n01);
            node(fxParams[1] + cx + 1, fxParams[2] + cy + 1, n11);
            int64_t disp[2];
            for (int k = 0; k < 2; ++k)
                disp[k] = (n00[k] * (16 - fx) * (16 - fy) + n10[k] * fx * (16 - fy) + n01[k] * (16 - fx) * fy +
                           n11[k] * fx * fy) >> 8;
            const int64_t sx = sx0 + u + disp[0], sy = sy0 + v + disp[1];
            if (sx < rl || sx >= rr || sy < rt || sy >= rb) continue;
            uint32_t s, d;
            std::memcpy(&s, src->pixels + sy * src->pitch + sx * 4, 4);
            if (colourKey != 0xFFFFFF && s == colourKey) continue;
            uint8_t* at = dst->pixels + y * dst->pitch + x * 4;
            std::memcpy(&d, at, 4);
            d = blt::pixelStep(b, s, d);
            std::memcpy(at, &d, 4);
        }
    }
    return 1;
}
