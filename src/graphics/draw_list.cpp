#include "graphics/draw_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "compositor/blt.h"
#include "compositor/ext_prm.h"
#include "script/char_table.h"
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
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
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
    // Only the changed layers are drawn again, so the page must first lose the overlays drawn
    // on it last frame: else what the changed layers leave uncovered keeps them, and the
    // followers capture them as page. A full redraw covers them itself.
    if (!gRedrawAll) {
        for (int32_t i = 0; i < gDrawListCount; ++i) {
            const int32_t n = gDrawList[size_t(i)];
            const CharRec* f = charAt(n);
            if (!f || f->layerKind != 3) continue;
            const CharRec* l = charAt(f->leader);
            if (l && l->layerKind == 2) DXGLdrawLayer(f->targetSurface, n, nullptr);
        }
    }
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
        drawn = 1;  // the base pass painted the followers back before it drew, or redrew everything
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

namespace {

bool isUnitScale(float k) { return std::bit_cast<uint32_t>(k) == 0x3F800000u; }

// One axis of a scaled draw; a mirrored axis (k < 0) walks the source from its far edge.
void scaledAxis(int32_t srcPos, int32_t srcLen, int32_t hot, int32_t pos, float k, int32_t& sl, int32_t& sr,
                int32_t& dl, int32_t& dr) {
    if (k >= 0) {
        sl = srcPos;
        sr = wrapAdd(srcPos, srcLen);
        dl = wrapAdd(pos, -int64_t(trunc32(double(hot) * k)));
        dr = wrapAdd(dl, trunc32(double(srcLen) * k));
    } else {
        sl = wrapAdd(srcPos, int64_t(srcLen) - 1);
        sr = wrapAdd(sl, -int64_t(srcLen));
        dl = wrapAdd(wrapAdd(trunc32((double(srcLen) - hot) * k), pos), -1);
        dr = wrapAdd(dl, -int64_t(trunc32(double(srcLen) * k)));
    }
}

// The source rectangle a character shows and where it lands on its target.
void layerRects(const CharRec& c, RECT& src, RECT& dst) {
    if (isUnitScale(c.scaleX) && isUnitScale(c.scaleY)) {
        src = RECT{c.srcX, c.srcY, wrapAdd(c.srcX, c.srcW), wrapAdd(c.srcY, c.srcH)};
        const int32_t l = wrapAdd(c.x, -int64_t(c.hotX)), t = wrapAdd(c.y, -int64_t(c.hotY));
        dst = RECT{l, t, wrapAdd(l, c.srcW), wrapAdd(t, c.srcH)};
        return;
    }
    scaledAxis(c.srcX, c.srcW, c.hotX, c.x, c.scaleX, src.left, src.right, dst.left, dst.right);
    scaledAxis(c.srcY, c.srcH, c.hotY, c.y, c.scaleY, src.top, src.bottom, dst.top, dst.bottom);
}

struct LayerFactors {
    int32_t src[4] = {255, 255, 255, 0};
    int32_t dst[4] = {0, 0, 0, 0};
    int32_t toneAdd[4] = {0, 0, 0, 0};
};

// The factor quads and tone add of a character's blend and tone settings.
LayerFactors layerFactors(const CharRec& c) {
    LayerFactors f;
    const int32_t a = c.alpha, tn = c.tone;
    const bool scaled = !isUnitScale(c.scaleX) || !isUnitScale(c.scaleY);
    switch (c.alphaMode) {
        case 1:
            if (a < 255) {
                for (int i = 0; i < 4; ++i) f.src[i] = a, f.dst[i] = 255 - a;
            } else if (scaled) {
                for (int i = 0; i < 4; ++i) f.src[i] = 255, f.dst[i] = 0;
            }
            break;
        case 2:
        case 3:
            for (int i = 0; i < 4; ++i) f.src[i] = c.alphaMode == 2 ? a : -a, f.dst[i] = 255;
            break;
        default: break;
    }
    if (tn != 255) {
        for (int i = 0; i < 3; ++i) f.src[i] = int32_t(int64_t(f.src[i]) * tn / 255);
        const uint32_t rest = uint32_t(255 - int64_t(tn));
        for (int i = 0; i < 3; ++i) f.toneAdd[i] = int32_t(((c.toneColour >> (8 * i)) & 0xFF) * rest / 255u);
    }
    return f;
}

// One kernel call: the effect's entry when the character has one, else the plain draw's.
void dispatchLayer(const CharRec& c, int32_t target, const RECT& dst, const RECT& clip, const RECT& src, int32_t srcN,
                   const RECT* sbounds, const LayerFactors& f) {
    if (c.extMode != 0) {
        // Only effects that the table holds are drawn; the setter keeps extMode in range.
        const int32_t entry = 31 + c.extMode;
        if (entry < kFxEntryBase || entry >= kDrawModeEntries) return;
        static const int32_t noParams[18] = {};
        const ExtPrmBlock* b = BLTextPrm(c.extBlock);
        gDrawModeTablePtr[entry](target, &dst, &clip, f.dst, srcN, &src, sbounds, f.src, b ? b->p[0] : 0, 0, 0,
                                 b ? &b->p[1] : noParams, f.toneAdd, 0, c.colourKey);
        return;
    }
    gDrawModeTablePtr[BLTplainIndex(c)](target, &dst, &clip, f.dst, srcN, &src, sbounds, f.src, 0, 0, 0, nullptr,
                                        f.toneAdd, 0, c.colourKey);
}

}  // namespace

void DXGLdrawLayer(int32_t target, int32_t n, const RECT* clip) {
    CharRec* c = charAt(n);
    if (!c || c->shown == 0 || c->alpha == 0) return;
    const SurfRec* t = DXGLsurf(target);
    if (!t) return;
    RECT tclip = clip ? *clip : RECT{0, 0, t->width, t->height};
    // A clip index outside the table's entries in use means the whole screen.
    const int32_t ci = c->clipIndex >= 0 && c->clipIndex < gClipTable.count ? c->clipIndex : 0;
    tclip = intersect(tclip, gClipTable.rects[size_t(ci)]);
    const int32_t srcN = c->sourceSurface;
    const SurfRec* s = DXGLsurf(srcN);
    const RECT sbounds = s ? RECT{0, 0, s->width, s->height} : RECT{};
    // Adding or subtracting nothing or less draws nothing.
    if ((c->alphaMode == 2 || c->alphaMode == 3) && c->alpha <= 0) return;

    RECT src{}, dst{};
    layerRects(*c, src, dst);
    const LayerFactors f = layerFactors(*c);
    gLastDrawnRect = dst;
    gCurDrawChar = c;
    // A movie's picture is read under its slot's lock: the movie thread writes it.
    const int32_t movieSlot = gMovieLockHooks.findBySurface(c->sourceSurface);
    if (movieSlot >= 0) gMovieLockHooks.lock(movieSlot);
    dispatchLayer(*c, target, dst, tclip, src, srcN, s ? &sbounds : nullptr, f);
    if (movieSlot >= 0) gMovieLockHooks.unlock(movieSlot);
    gCurDrawChar = nullptr;
}
