#include "graphics/draw_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "compositor/blt.h"
#include "compositor/ext_prm.h"
#include "graphics/char_record.h"
#include "graphics/movie_lock.h"
#include "graphics/present.h"
#include "graphics/surface.h"

std::array<int32_t, kDrawListMax> gDrawList{};
int32_t gDrawListCount = 0;
int32_t gOverlayCount = 0;
uint32_t gDirtyGroups = 0;
RECT gLastDrawnRect{};
int32_t gNoDraw = 0;
MovieLockHooks gMovieLockHooks{[](int32_t) { return -1; }, [](int32_t) {}, [](int32_t) {}};
int32_t gOverlayHidden = 0;
int32_t gRedrawAll = 0;
ClipTable gClipTable{{RECT{0, 0, 800, 600}}, 1};

namespace {

constexpr int32_t kDrawnChars = 1500;  // character 1500, the main task, is never drawn

CharRec* charAt(int32_t n) { return n >= 0 && n < kCharCount ? gCharTable[size_t(n)].get() : nullptr; }

bool isBase(const CharRec& c) { return c.layerKind == 0 || (c.layerKind == 2 && gOverlayHidden); }

// Float to int toward zero; values beyond the 32-bit range saturate instead of trapping.
int32_t trunc32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t wrapAdd(int32_t a, int64_t b) { return int32_t(uint32_t(int64_t(a) + b)); }

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

void DXGLdrawListInit() {
    gDrawList.fill(0);
    gDrawListCount = 0;
    gOverlayCount = 0;
    gDirtyGroups = 0;
    gLastDrawnRect = RECT{};
    gNoDraw = 0;
    gOverlayHidden = 0;
    gRedrawAll = 0;
    gClipTable = ClipTable{};
    gClipTable.rects[0] = RECT{0, 0, 800, 600};
    gClipTable.count = 1;
}

int32_t CHRsetClip(int32_t n, const RECT& rect) {
    int32_t index = -1;
    for (int32_t i = 0; i < gClipTable.count; ++i) {
        const RECT& e = gClipTable.rects[size_t(i)];
        if (e.left == rect.left && e.top == rect.top && e.right == rect.right && e.bottom == rect.bottom) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (gClipTable.count >= int32_t(gClipTable.rects.size())) return -1;
        index = gClipTable.count++;
        gClipTable.rects[size_t(index)] = rect;
    }
    if (CharRec* c = charAt(n)) c->clipIndex = index;
    return index;
}

void DXGLbuildDrawList() {
    gDirtyGroups = 0;
    gDrawListCount = 0;
    gOverlayCount = 0;
    if (gNoDraw) return;
    for (int32_t n = 0; n < kDrawnChars; ++n) {
        const CharRec* c = charAt(n);
        if (c && isBase(*c) && (c->changed || gRedrawAll)) gDirtyGroups |= c->groupMask1;
    }
    for (int32_t n = 0; n < kDrawnChars; ++n) {
        const CharRec* c = charAt(n);
        if (!c) continue;
        if (!gOverlayHidden && (c->layerKind == 2 || c->layerKind == 3)) {
            gDrawList[size_t(gDrawListCount++)] = n;
            ++gOverlayCount;
        } else if (isBase(*c) && (gRedrawAll || c->changed || (c->groupMask2 & gDirtyGroups))) {
            gDrawList[size_t(gDrawListCount++)] = n;
        }
    }
}

void DXGLsortDrawList() {
    if (gNoDraw) return;
    auto before = [](int32_t a, int32_t b) {
        const int32_t ka = charAt(a)->orderKey, kb = charAt(b)->orderKey;
        return ka < kb || (ka == kb && a < b);
    };
    const int32_t count = gDrawListCount;
    int32_t gap = 1;
    while (gap < count / 3) gap = gap * 3 + 1;
    for (; gap >= 1; gap /= 3) {
        for (int32_t i = gap; i < count; ++i) {
            const int32_t v = gDrawList[size_t(i)];
            int32_t j = i;
            while (j >= gap && before(v, gDrawList[size_t(j - gap)])) {
                gDrawList[size_t(j)] = gDrawList[size_t(j - gap)];
                j -= gap;
            }
            gDrawList[size_t(j)] = v;
        }
    }
}

void DXGLdrawLayerKinds(uint32_t mask) {
    for (int32_t i = 0; i < gDrawListCount; ++i) {
        const int32_t n = gDrawList[size_t(i)];
        const CharRec* c = charAt(n);
        if (!c) continue;
        const bool kindBit = c->layerKind >= 0 && c->layerKind < 32 && (mask >> c->layerKind) & 1u;
        if (kindBit || (gOverlayHidden && c->layerKind == 2)) DXGLdrawLayer(c->targetSurface, n, nullptr);
    }
}

int32_t DXGLdrawBaseLayers() {
    if (gNoDraw || gDrawListCount - gOverlayCount <= 0) return 0;
    DXGLdrawLayerKinds(1);
    return 1;
}

int32_t DXGLdrawLayers(uint32_t full) {
    if (gNoDraw || gOverlayHidden) return 0;
    if (gRedrawAll) full = 1;
    int32_t drawn = 0;
    if (!full) {
        for (int32_t i = 0; i < gDrawListCount; ++i) {
            const CharRec* c = charAt(gDrawList[size_t(i)]);
            if (c && c->layerKind == 2 && c->changed) drawn = 1;
        }
        // Paint back what followers saved under their leaders last frame.
        for (int32_t i = 0; i < gDrawListCount; ++i) {
            const int32_t n = gDrawList[size_t(i)];
            const CharRec* c = charAt(n);
            if (!c || c->layerKind != 3) continue;
            if (drawn || ((c->changed == 0 ? 1 : 0) ^ c->shown) != 0) {
                DXGLdrawLayer(c->targetSurface, n, nullptr);
                DXGLaddPresentRect(gLastDrawnRect);
                drawn = 1;
            }
        }
    } else {
        drawn = 1;
    }
    // Capture the page under each leader into its follower's picture.
    for (int32_t i = 0; i < gDrawListCount; ++i) {
        const int32_t n = gDrawList[size_t(i)];
        CharRec* f = charAt(n);
        if (!f || f->layerKind != 3) continue;
        const CharRec* l = charAt(f->leader);
        if (!l) continue;
        f->x = l->x;
        f->y = l->y;
        f->changed = (f->shown == 0 || l->changed) ? 1 : 0;
        f->shown = l->shown;
        if (!(l->shown && (f->changed || gRedrawAll || full))) continue;
        const CharRec kept = *f;
        f->sourceSurface = kBackPageSurf;
        f->srcX = wrapAdd(kept.x, -int64_t(kept.hotX));
        f->srcY = wrapAdd(kept.y, -int64_t(kept.hotY));
        f->hotX = f->hotY = 0;
        f->x = kept.srcX;
        f->y = kept.srcY;
        f->scaleX = f->scaleY = 1.0f;
        f->alpha = 255;
        f->alphaMode = 0;
        f->tone = 255;
        f->toneColour = 0;
        f->colourKey = 0xFFFFFF;
        f->shown = 1;
        f->changed = 1;
        DXGLdrawLayer(kept.sourceSurface, n, nullptr);
        *f = kept;
    }
    for (int32_t i = 0; i < gDrawListCount; ++i) {
        const int32_t n = gDrawList[size_t(i)];
        const CharRec* c = charAt(n);
        if (!c || c->layerKind != 2 || !c->shown) continue;
        if (c->changed || drawn) {
            DXGLdrawLayer(c->targetSurface, n, nullptr);
            DXGLaddPresentRect(gLastDrawnRect);
            drawn = 1;
        }
    }
    return drawn;
}

void DXGLclearDirty() {
    if (gNoDraw) return;
    for (int32_t i = 0; i < gDrawListCount; ++i) {
        CharRec* c = charAt(gDrawList[size_t(i)]);
        if (c && c->layerKind != 3) c->changed = 0;
    }
}

void DXGLdrawLayer(int32_t target, int32_t n, const RECT* clip) {
    CharRec* c = charAt(n);
    if (!c || c->shown == 0 || c->alpha == 0) return;
    target = DXGLmapPage(target);
    const SurfRec* t = DXGLsurf(target);
    if (!t) return;
    RECT tclip = clip ? *clip : RECT{0, 0, t->width, t->height};
    // A clip index outside the table's entries in use means the whole screen.
    const int32_t ci = c->clipIndex >= 0 && c->clipIndex < gClipTable.count ? c->clipIndex : 0;
    tclip = intersect(tclip, gClipTable.rects[size_t(ci)]);
    const int32_t srcN = DXGLmapPage(c->sourceSurface);
    const SurfRec* s = DXGLsurf(srcN);
    const RECT sbounds = s ? RECT{0, 0, s->width, s->height} : RECT{};

    RECT src, dst;
    int32_t bits = 0;
    const bool unscaled = std::bit_cast<uint32_t>(c->scaleX) == 0x3F800000u && std::bit_cast<uint32_t>(c->scaleY) == 0x3F800000u;
    if (unscaled) {
        src = RECT{c->srcX, c->srcY, wrapAdd(c->srcX, c->srcW), wrapAdd(c->srcY, c->srcH)};
        const int32_t l = wrapAdd(c->x, -int64_t(c->hotX)), tp = wrapAdd(c->y, -int64_t(c->hotY));
        dst = RECT{l, tp, wrapAdd(l, c->srcW), wrapAdd(tp, c->srcH)};
    } else {
        bits = 8;
        auto axis = [](int32_t sxy, int32_t sw, int32_t hot, int32_t pos, float k, int32_t& sl, int32_t& sr, int32_t& dl,
                       int32_t& dr) {
            if (k >= 0) {
                sl = sxy;
                sr = wrapAdd(sxy, sw);
                dl = wrapAdd(pos, -int64_t(trunc32(double(hot) * k)));
                dr = wrapAdd(dl, trunc32(double(sw) * k));
            } else {
                sl = wrapAdd(sxy, int64_t(sw) - 1);
                sr = wrapAdd(sl, -int64_t(sw));
                dl = wrapAdd(wrapAdd(trunc32((double(sw) - hot) * k), pos), -1);
                dr = wrapAdd(dl, -int64_t(trunc32(double(sw) * k)));
            }
        };
        axis(c->srcX, c->srcW, c->hotX, c->x, c->scaleX, src.left, src.right, dst.left, dst.right);
        axis(c->srcY, c->srcH, c->hotY, c->y, c->scaleY, src.top, src.bottom, dst.top, dst.bottom);
    }

    int32_t sf[4] = {255, 255, 255, 0}, df[4] = {0, 0, 0, 0}, toneAdd[4] = {0, 0, 0, 0};
    const int32_t a = c->alpha, tn = c->tone;
    switch (c->alphaMode) {
        case 1:
            if (a < 255) {
                for (int i = 0; i < 4; ++i) sf[i] = a, df[i] = 255 - a;
                bits |= 6;
            } else if (!unscaled) {
                for (int i = 0; i < 4; ++i) sf[i] = 255, df[i] = 0;
                bits |= 6;
            }
            break;
        case 2:
        case 3:
            if (a <= 0) return;
            for (int i = 0; i < 4; ++i) sf[i] = c->alphaMode == 2 ? a : -a, df[i] = 255;
            bits |= 6;
            break;
        default: break;
    }
    if (tn != 255) {
        bits |= 4;
        for (int i = 0; i < 3; ++i) sf[i] = int32_t(int64_t(sf[i]) * tn / 255);
        const uint32_t rest = uint32_t(255 - int64_t(tn));
        for (int i = 0; i < 3; ++i) toneAdd[i] = int32_t(((c->toneColour >> (8 * i)) & 0xFF) * rest / 255u);
    }
    if (c->colourKey != 0xFFFFFF) bits |= 1;

    gLastDrawnRect = dst;
    gCurDrawChar = c;
    const int32_t movieSlot = gMovieLockHooks.findBySurface(c->sourceSurface);
    if (movieSlot >= 0) gMovieLockHooks.lock(movieSlot);
    if (c->extMode != 0) {
        // Only effects that the table holds are drawn; the setter keeps extMode in range.
        const int32_t entry = 31 + c->extMode;
        if (entry >= kFxEntryBase && entry < kDrawModeEntries) {
            static const int32_t noParams[18] = {};
            const ExtPrmBlock* b = BLTextPrm(c->extBlock);
            gDrawModeTablePtr[entry](target, &dst, &tclip, df, srcN, &src, s ? &sbounds : nullptr, sf,
                                     b ? b->p[0] : 0, 0, 0, b ? &b->p[1] : noParams, toneAdd, 0, c->colourKey);
        }
    } else {
        gDrawModeTablePtr[bits](target, &dst, &tclip, df, srcN, &src, s ? &sbounds : nullptr, sf, 0, 0, 0,
                                nullptr, toneAdd, 0, c->colourKey);
    }
    if (movieSlot >= 0) gMovieLockHooks.unlock(movieSlot);
    gCurDrawChar = nullptr;
}
