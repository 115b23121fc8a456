// Effect 22: each destination row takes the next entry of a raster table (dx, dy, key) and
// is drawn, shifted, or left out by its key. The rows ride on the plain kernel.
#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/surface_record.h"

int32_t BLTfxRasterWith(const BltCall& call) {
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    DXGLlockRec(src, 1);
    DXGLlockRec(dst, 1);
    if (!call.srcRect || !call.dstRect || !call.fxParams) return 1;
    const uint8_t* table = call.table.data();
    const int64_t entries = table ? int64_t(call.table.size()) / 6 : 0;
    // The source rows stay within the bounds; the columns only within the surface.
    const RECT bounds = call.srcBounds ? *call.srcBounds : *call.srcRect;
    if (bounds.bottom <= bounds.top) return 1;
    const int64_t rows = int64_t(call.srcRect->bottom) - call.srcRect->top;
    // Rows that land outside the clip and the surface draw nothing; they are not walked, and
    // row j keeps entry p2 + j whichever rows are.
    int64_t ct = 0, cb = dst->height;
    if (call.dstClip) {
        ct = std::max<int64_t>(ct, call.dstClip->top);
        cb = std::min<int64_t>(cb, call.dstClip->bottom);
    }
    const int64_t j0 = std::max<int64_t>(0, ct - call.dstRect->top), j1 = std::min(rows, cb - call.dstRect->top);
    for (int64_t j = j0; j < j1; ++j) {
        // An entry outside the table reads as zeros.
        int16_t e[3] = {0, 0, 0};
        const int64_t at = int64_t(call.fxParams[1]) + j;
        if (at >= 0 && at < entries) std::memcpy(e, table + at * 6, 6);
        int32_t dx = e[0], dy = e[1];
        const int32_t key = e[2];
        if (key < call.fxParams[2] || key > call.fxParams[3]) continue;
        if (key < call.fxParams[4] || key > call.fxParams[5]) dx = dy = 0;
        const int64_t sy = std::clamp<int64_t>(call.srcRect->top + j - dy, bounds.top, int64_t(bounds.bottom) - 1);
        const RECT sr{call.srcRect->left, int32_t(sy), call.srcRect->right, int32_t(sy) + 1};
        const RECT dr{int32_t(int64_t(call.dstRect->left) + dx), int32_t(call.dstRect->top + j), 0, 0};
        BltCall row;
        row.dstSurf = call.dstSurf, row.dstRect = &dr, row.dstClip = call.dstClip, row.dstFactors = call.dstFactors;
        row.srcSurf = call.srcSurf, row.srcRect = &sr;
        row.toneAdd = call.toneAdd, row.colourKey = call.colourKey, row.chr = call.chr;
        BLTdraw(row);
    }
    return 1;
}
