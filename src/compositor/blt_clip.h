#pragma once
// The plain kernel's clipping, shared with the effects that clip as it does.
#include <cstdint>

#include "compositor/rect.h"
#include "compositor/surface_record.h"

namespace blt {

struct R64 {
    int64_t l, t, r, b;
    bool empty() const { return r <= l || b <= t; }
};

inline void clip(R64& adj, R64& rect, int64_t bl, int64_t bt, int64_t br, int64_t bb) {
    if (rect.l < bl) {
        adj.l += bl - rect.l;
        rect.l = bl;
    }
    if (rect.t < bt) {
        adj.t += bt - rect.t;
        rect.t = bt;
    }
    if (rect.r > br) {
        adj.r += br - rect.r;
        rect.r = br;
    }
    if (rect.b > bb) {
        adj.b += bb - rect.b;
        rect.b = bb;
    }
}
inline void clip(R64& adj, R64& rect, const RECT& b) { clip(adj, rect, b.left, b.top, b.right, b.bottom); }

// S from the source rectangle and D of its size at dstRect's corner, clipped to srcBounds, to
// dstClip and (once the slots are known to hold pixels) to both surfaces. Returns -1 when the
// draw goes on, else the kernel's result: 1 clipped away, 0 an empty slot.
inline int32_t clipPlain(const RECT* dstRect, const RECT* dstClip, const RECT* srcRect, const RECT* srcBounds,
                         int32_t dstSurf, int32_t srcSurf, R64& S, R64& D) {
    if (!srcRect || !dstRect) return 0;
    S = R64{srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
    D = R64{dstRect->left, dstRect->top, dstRect->left + (S.r - S.l), dstRect->top + (S.b - S.t)};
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
    clip(D, S, 0, 0, src->width, src->height);
    clip(S, D, 0, 0, dst->width, dst->height);
    if (S.empty() || D.empty()) return 1;
    return -1;
}

}  // namespace blt
