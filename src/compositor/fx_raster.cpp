// Effect 22: each destination row takes the next entry of a raster table (dx, dy, key) and
// is drawn, shifted, or left out by its key. The rows ride on the plain kernel.
#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_context.h"
#include "compositor/surface_record.h"

int32_t BLTfxRasterWith(const BltFxContext& ctx, GSX_BLT_ARGS) {
    (void)srcFactors, (void)fxSurf, (void)reserved1, (void)reserved2, (void)reserved3;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    DXGLlockRec(src, 1);
    DXGLlockRec(dst, 1);
    if (!srcRect || !dstRect || !fxParams) return 1;
    const uint8_t* table = ctx.table.data();
    const int64_t entries = table ? int64_t(ctx.table.size()) / 6 : 0;
    // The source rows stay within the bounds; the columns only within the surface.
    const RECT bounds = srcBounds ? *srcBounds : *srcRect;
    if (bounds.bottom <= bounds.top) return 1;
    const int64_t rows = int64_t(srcRect->bottom) - srcRect->top;
    // Rows that land outside the clip and the surface draw nothing; they are not walked, and
    // row j keeps entry p2 + j whichever rows are.
    int64_t ct = 0, cb = dst->height;
    if (dstClip) {
        ct = std::max<int64_t>(ct, dstClip->top);
        cb = std::min<int64_t>(cb, dstClip->bottom);
    }
    const int64_t j0 = std::max<int64_t>(0, ct - dstRect->top), j1 = std::min(rows, cb - dstRect->top);
    for (int64_t j = j0; j < j1; ++j) {
        // An entry outside the table reads as zeros.
        int16_t e[3] = {0, 0, 0};
        const int64_t at = int64_t(fxParams[1]) + j;
        if (at >= 0 && at < entries) std::memcpy(e, table + at * 6, 6);
        int32_t dx = e[0], dy = e[1];
        const int32_t key = e[2];
        if (key < fxParams[2] || key > fxParams[3]) continue;
        if (key < fxParams[4] || key > fxParams[5]) dx = dy = 0;
        const int64_t sy = std::clamp<int64_t>(srcRect->top + j - dy, bounds.top, int64_t(bounds.bottom) - 1);
        const RECT sr{srcRect->left, int32_t(sy), srcRect->right, int32_t(sy) + 1};
        const RECT dr{int32_t(int64_t(dstRect->left) + dx), int32_t(dstRect->top + j), 0, 0};
        BLTdraw(dstSurf, &dr, dstClip, dstFactors, srcSurf, &sr, nullptr, nullptr, 0, 0, 0, nullptr, toneAdd, 0,
                colourKey);
    }
    return 1;
}
