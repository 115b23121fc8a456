/*
 * Decides which characters are drawn in a frame and paints them in two passes, base layers first
 * and overlays on top. DXGLbuildDrawList fills the shared list in gGraphics.draw, DXGLsortDrawList
 * orders it, and both drawing passes and DXGLclearDirty then walk that same list, so it must be
 * built first and the changed flags cleared last. An overlay of kind 2 can have a follower of kind
 * 3, whose picture stores the page under its leader. Painting followers back removes the overlays
 * from the page, after which the page is captured afresh and the leaders are drawn again.
 */
#include "graphics/draw_list.h"

#include <algorithm>

#include "compositor/blt.h"
#include "script/char_table.h"
#include "graphics/present.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "script/script_state.h"


namespace {

constexpr int32_t kDrawnChars = 1500;  // character 1500, the main task, is never drawn

CharRec* charAt(int32_t n) { return n >= 0 && n < kCharCount ? gScript.charTable[size_t(n)].get() : nullptr; }


// Adds in 64 bits and cuts the sum to 32, so 2147483647 plus 1 gives -2147483648 instead of a
// signed overflow.
int32_t wrapAdd(int32_t a, int64_t b) { return int32_t(uint32_t(int64_t(a) + b)); }

}  // namespace

// Equal rectangles share one entry, so the table grows only with distinct ones. When it is full, a
// new rectangle returns -1 and the character keeps its old clipIndex. If character n does not
// exist, the entry is still made and its index returned.
int32_t CHRsetClip(int32_t n, const RECT& rect) {
    int32_t index = -1;
    for (int32_t i = 0; i < gGraphics.draw.clipTable.count; ++i) {
        const RECT& e = gGraphics.draw.clipTable.rects[size_t(i)];
        if (e.left == rect.left && e.top == rect.top && e.right == rect.right && e.bottom == rect.bottom) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (gGraphics.draw.clipTable.count >= int32_t(gGraphics.draw.clipTable.rects.size())) return -1;
        index = gGraphics.draw.clipTable.count++;
        gGraphics.draw.clipTable.rects[size_t(index)] = rect;
    }
    if (CharRec* c = charAt(n)) c->clipIndex = index;
    return index;
}

void DXGLbuildDrawList() {
    gGraphics.draw.dirtyGroups = 0;
    gGraphics.draw.count = 0;
    gGraphics.draw.overlayCount = 0;
    if (gGraphics.draw.noDraw) return;
    // The switches and counts in locals: stores into the list could alias the globals, which
    // would have every step reload them.
    const bool all = gGraphics.draw.redrawAll != 0, overlaysHidden = gGraphics.draw.overlayHidden != 0;
    // Hiding the overlays turns kind 2 into a base layer; kind 3 then matches neither test below
    // and drops out of the list.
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
    // Needs the complete dirty mask, since a low-numbered character can depend on a later one. If
    // character 9 changed with groupMask1 = 4, unchanged character 3 with groupMask2 = 4 is listed
    // too.
    for (int32_t i = 0; i < liveCount; ++i) {
        const int32_t n = live[size_t(i)];
        const CharRec& c = *gScript.charTable[size_t(n)];
        // Overlays are listed even when unchanged, because the later passes must find every
        // follower and leader to paint back, capture and redraw.
        if (!overlaysHidden && (c.layerKind == 2 || c.layerKind == 3)) {
            gGraphics.draw.list[size_t(count++)] = n;
            ++overlays;
        } else if (base(c) && (all || c.changed || (c.groupMask2 & dirty))) {
            gGraphics.draw.list[size_t(count++)] = n;
        }
    }
    gGraphics.draw.dirtyGroups = dirty;
    gGraphics.draw.count = count;
    gGraphics.draw.overlayCount = overlays;
}

void DXGLsortDrawList() {
    if (gGraphics.draw.noDraw) return;
    // Shell sort does not keep equal elements in order, so the character number breaks ties and
    // the order stays the same from frame to frame. Both records are read without a null check:
    // listed characters must still exist here.
    auto before = [](int32_t a, int32_t b) {
        const int32_t ka = charAt(a)->orderKey, kb = charAt(b)->orderKey;
        return ka < kb || (ka == kb && a < b);
    };
    const int32_t count = gGraphics.draw.count;
    // Gaps run 1, 4, 13, 40 and so on. For 100 entries growth stops at 40, the first gap not below
    // 33, and the passes use 40, 13, 4 and 1.
    int32_t gap = 1;
    while (gap < count / 3) gap = gap * 3 + 1;
    for (; gap >= 1; gap /= 3) {
        for (int32_t i = gap; i < count; ++i) {
            const int32_t v = gGraphics.draw.list[size_t(i)];
            int32_t j = i;
            while (j >= gap && before(v, gGraphics.draw.list[size_t(j - gap)])) {
                gGraphics.draw.list[size_t(j)] = gGraphics.draw.list[size_t(j - gap)];
                j -= gap;
            }
            gGraphics.draw.list[size_t(j)] = v;
        }
    }
}

int32_t DXGLdrawBaseLayers(bool presentAhead) {
    if (gGraphics.draw.noDraw || gGraphics.draw.count - gGraphics.draw.overlayCount <= 0) return 0;
    // Only the changed layers are drawn again, so the page must first lose the overlays drawn
    // on it last frame: else what the changed layers leave uncovered keeps them, and the
    // followers capture them as page. A full redraw covers them itself.
    if (!gGraphics.draw.redrawAll) {
        for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
            const int32_t n = gGraphics.draw.list[size_t(i)];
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
    if (gGraphics.draw.noDraw || gGraphics.draw.overlayHidden) return 0;
    if (gGraphics.draw.redrawAll) full = 1;
    int32_t drawn = 0;
    if (!full) {
        for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
            const CharRec* c = charAt(gGraphics.draw.list[size_t(i)]);
            if (c && c->layerKind == 2 && c->changed) drawn = 1;
        }
        // Paint back what followers saved under their leaders last frame.
        for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
            const int32_t n = gGraphics.draw.list[size_t(i)];
            const CharRec* c = charAt(n);
            if (!c || c->layerKind != 3) continue;
            // With shown at 1, a changed follower passes (0 ^ 1) and an unchanged one does not (1
            // ^ 1); with shown at 0 it is the other way round. Once one is painted back, each
            // follower after it in the list is too.
            if (drawn || ((c->changed == 0 ? 1 : 0) ^ c->shown) != 0) {
                DXGLdrawLayer(c->targetSurface, n, nullptr);
                DXGLaddPresentRect(gGraphics.draw.lastDrawnRect);
                drawn = 1;
            }
        }
    } else {
        drawn = 1;  // the base pass painted the followers back before it drew, or redrew everything
    }
    // Capture the page under each leader into its follower's picture.
    for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
        const int32_t n = gGraphics.draw.list[size_t(i)];
        CharRec* f = charAt(n);
        if (!f || f->layerKind != 3) continue;
        const CharRec* l = charAt(f->leader);
        if (!l) continue;
        f->x = l->x;
        f->y = l->y;
        // Reads the follower's shown value from the last frame, so it must come before the next
        // line overwrites it. A leader that has just appeared thus forces a capture even if it did
        // not change.
        f->changed = (f->shown == 0 || l->changed) ? 1 : 0;
        f->shown = l->shown;
        if (!(l->shown && (f->changed || gGraphics.draw.redrawAll || full))) continue;
        // The record is turned round for one draw, from the page into the follower's own picture,
        // then restored whole. With x 300, hotX 20 and srcX 0, it reads the page from column 280
        // and writes at column 0 of the picture. The changed and shown values set above are part
        // of the copy and survive.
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
    // Leaders are drawn only after all captures are done, otherwise a follower could store the
    // pixels of another leader overlapping its own. Once anything was painted back or drawn, every
    // shown leader is drawn again in list order.
    for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
        const int32_t n = gGraphics.draw.list[size_t(i)];
        const CharRec* c = charAt(n);
        if (!c || c->layerKind != 2 || !c->shown) continue;
        if (c->changed || drawn) {
            DXGLdrawLayer(c->targetSurface, n, nullptr);
            DXGLaddPresentRect(gGraphics.draw.lastDrawnRect);
            drawn = 1;
        }
    }
    return drawn;
}

void DXGLclearDirty() {
    if (gGraphics.draw.noDraw) return;
    for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
        CharRec* c = charAt(gGraphics.draw.list[size_t(i)]);
        // Followers keep their flag, because the next DXGLdrawLayers reads it when choosing what
        // to paint back, before working it out anew.
        if (c && c->layerKind != 3) c->changed = 0;
    }
}
