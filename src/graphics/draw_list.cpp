#include "graphics/draw_list.h"

#include <algorithm>

#include "compositor/blt.h"
#include "script/char_table.h"
#include "graphics/present.h"
#include "graphics/surface.h"
#include "script/script_state.h"

std::array<int32_t, kDrawListMax> gDrawList{};
int32_t gDrawListCount = 0;
int32_t gOverlayCount = 0;
uint32_t gDirtyGroups = 0;
RECT gLastDrawnRect{};
int32_t gNoDraw = 0;
int32_t gOverlayHidden = 0;
int32_t gRedrawAll = 0;
ClipTable gClipTable{{RECT{0, 0, 800, 600}}, 1};

namespace {

constexpr int32_t kDrawnChars = 1500;  // character 1500, the main task, is never drawn

CharRec* charAt(int32_t n) { return n >= 0 && n < kCharCount ? gScript.charTable[size_t(n)].get() : nullptr; }


int32_t wrapAdd(int32_t a, int64_t b) { return int32_t(uint32_t(int64_t(a) + b)); }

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
    // The switches and counts in locals: stores into the list could alias the globals, which
    // would have every step reload them.
    const bool all = gRedrawAll != 0, overlaysHidden = gOverlayHidden != 0;
    const auto base = [&](const CharRec& c) { return c.layerKind == 0 || (c.layerKind == 2 && overlaysHidden); };
    // One walk of the table finds the characters that exist and the dirty groups; the list is
    // then made from those alone.
    std::array<int16_t, kDrawnChars> live;
    int32_t liveCount = 0;
    uint32_t dirty = 0;
    for (int32_t n = 0; n < kDrawnChars; ++n) {
        const CharRec* c = gScript.charTable[size_t(n)].get();
        if (!c) continue;
        live[size_t(liveCount++)] = int16_t(n);
        if (base(*c) && (c->changed || all)) dirty |= c->groupMask1;
    }
    int32_t count = 0, overlays = 0;
    for (int32_t i = 0; i < liveCount; ++i) {
        const int32_t n = live[size_t(i)];
        const CharRec& c = *gScript.charTable[size_t(n)];
        if (!overlaysHidden && (c.layerKind == 2 || c.layerKind == 3)) {
            gDrawList[size_t(count++)] = n;
            ++overlays;
        } else if (base(c) && (all || c.changed || (c.groupMask2 & dirty))) {
            gDrawList[size_t(count++)] = n;
        }
    }
    gDirtyGroups = dirty;
    gDrawListCount = count;
    gOverlayCount = overlays;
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

int32_t DXGLdrawBaseLayers(bool presentAhead) {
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
    DXGLdrawLayerKinds(1, presentAhead);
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
