// Effect 18: each source pixel is scattered by the parameter-map entry that the map
// surface's colour at its place selects: moved by the entry's (dx, dy) and composed with its
// alpha folded into the weight. Several pixels may land on one target, in scan order.
#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/fx_pixels.h"
#include "compositor/fx_prm_map.h"
#include "compositor/surface_record.h"
#include "script/data_table_pool.h"

uint32_t BLTprmMapIndex(uint32_t mapPixel, const int32_t bits[3], const int32_t offs[3]) {
    uint32_t index = 0;
    int32_t at = 0;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t v = std::clamp(fx::lane(mapPixel, k) + offs[k], 0, 255);
        index |= uint32_t(v >> (8 - bits[k])) << at;
        at += bits[k];
    }
    return index;
}

int32_t BLTprmMapWeight(const blt::Blend& b, int32_t e, int32_t srcAlpha) {
    if (b.constWeight) return std::max(e * (b.a + 1) - 1, 0) >> 8;
    const int32_t w1 = std::max(srcAlpha * e - 1, 0) >> 8;
    return std::max(w1 * (b.a + 1) - 1, 0) >> 8;
}

uint32_t BLTprmMapPixel(const blt::Blend& b, int32_t e, uint32_t s, uint32_t d) {
    int32_t sl[4];
    for (int32_t i = 0; i < 4; ++i) {
        int32_t c = blt::lane(s, i);
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        sl[i] = c;
    }
    const int32_t w = BLTprmMapWeight(b, e, sl[3]);
    uint32_t out = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t dc = blt::lane(d, i);
        int32_t v;
        if (b.m <= 1) v = blt::weigh(sl[i], w) + blt::weigh(dc, 255 - w);
        else if (b.m == 2) v = dc + blt::weigh(sl[i], w);
        else v = dc - blt::weigh(sl[i], w);
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}

int32_t BLTfxPrmMap(GSX_BLT_ARGS) {
    (void)dstFactors, (void)srcBounds, (void)srcFactors, (void)reserved1, (void)reserved2, (void)reserved3;
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf) || !DXGLisSurfValid(fxSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    SurfRec* map = DXGLsurf(fxSurf);
    const uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    const uint8_t* mp = DXGLlockRec(map, 1);
    if (!sp || !dp || !mp) return 0;
    if (!srcRect || !dstRect || !dstClip || !fxParams) return 1;
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    // fxParams[0] is p1: the table, then the bit counts and the offsets.
    const DataTableSlot* t = TBLslot(fxParams[0]);
    if (!t || !t->data()) return 1;
    const uint8_t* table = t->data();
    const int64_t entries = t->size / 8;
    const int32_t bits[3] = {std::clamp(fxParams[1], 0, 8), std::clamp(fxParams[2], 0, 8),
                             std::clamp(fxParams[3], 0, 8)};
    const int32_t offs[3] = {int16_t(uint16_t(fxParams[4])), int16_t(uint16_t(fxParams[5])),
                             int16_t(uint16_t(fxParams[6]))};
    // Targets stay inside the clip and the destination surface.
    const int64_t cl = std::max<int64_t>(dstClip->left, 0), ct = std::max<int64_t>(dstClip->top, 0);
    const int64_t cr = std::min<int64_t>(dstClip->right, dst->width),
                  cb = std::min<int64_t>(dstClip->bottom, dst->height);
    if (cr <= cl || cb <= ct) return 1;
    // Only positions inside both the source and the map surface draw anything.
    const int64_t sl = srcRect->left, st = srcRect->top;
    const int64_t i0 = std::max<int64_t>(0, -sl), j0 = std::max<int64_t>(0, -st);
    const int64_t i1 = std::min<int64_t>(int64_t(srcRect->right) - sl, std::min<int64_t>(src->width, map->width) - sl);
    const int64_t j1 =
        std::min<int64_t>(int64_t(srcRect->bottom) - st, std::min<int64_t>(src->height, map->height) - st);
    const bool keyed = colourKey != 0xFFFFFFu;
    for (int64_t j = j0; j < j1; ++j) {
        const uint8_t* srow = sp + (st + j) * src->pitch;
        const uint8_t* mrow = mp + (st + j) * map->pitch;
        for (int64_t i = i0; i < i1; ++i) {
            const uint32_t index = BLTprmMapIndex(fx::load(mrow + (sl + i) * 4), bits, offs);
            if (index >= entries) continue;
            const uint8_t* e = table + size_t(index) * 8;
            if (e[3] == 0) continue;
            int16_t dxy[2];
            std::memcpy(dxy, e + 4, 4);
            const int64_t tx = dstRect->left + i + dxy[0], ty = dstRect->top + j + dxy[1];
            if (tx < cl || tx >= cr || ty < ct || ty >= cb) continue;
            const uint32_t s = fx::load(srow + (sl + i) * 4);
            if (keyed && s == colourKey) continue;
            uint8_t* d = dp + ty * dst->pitch + tx * 4;
            fx::store(d, BLTprmMapPixel(b, e[3], s, fx::load(d)));
        }
    }
    return 1;
}
