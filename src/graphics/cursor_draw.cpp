#include "graphics/cursor_draw.h"

#include <array>

#include "graphics/draw_list.h"
#include "graphics/present.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"


namespace {
constexpr int32_t kCursorPicture = 998, kCursorSave = 999;
constexpr uint32_t kCursorKey = 0xFF00FF00;  // opaque pure green is transparent
// Last frame's marks painted back before this frame's layer passes, for the present.
RECT gPaintedBack[8] = {};
int32_t gPaintedBackCount = 0;
int32_t gRedrawNextPass = 0;
}

void DXGLforgetCursorPaint() {
    gPaintedBackCount = 0;
    gRedrawNextPass = 0;
}

int32_t DXGLpaintBackMarks() {
    // Before the layer passes: what they draw, and what the followers capture from the page,
    // must not meet last frame's marks.
    if (gGraphics.draw.noDraw) return 0;
    for (auto& s : gGraphics.cursorSave) {
        if (!s.saveSurf) continue;
        DXGLcopyRect(s.saveSurf, &s.save, s.pageSurf, &s.page, 0xFFFFFF);
        if (gPaintedBackCount < 8) gPaintedBack[gPaintedBackCount++] = s.page;
        s.saveSurf = 0;
    }
    return gPaintedBackCount;
}

int32_t DXGLtakeRedrawRequest() {
    const int32_t r = gRedrawNextPass;
    gRedrawNextPass = 0;
    return r;
}

int32_t DXGLdrawMarks(uint32_t full, std::span<const CursorMark> marks) {
    bool paintedBack = gPaintedBackCount > 0;
    for (int32_t i = 0; i < gPaintedBackCount; ++i) DXGLaddPresentRect(gPaintedBack[i]);
    gPaintedBackCount = 0;
    for (auto& s : gGraphics.cursorSave) {
        if (!full && s.saveSurf) {
            DXGLcopyRect(s.saveSurf, &s.save, s.pageSurf, &s.page, 0xFFFFFF);
            DXGLaddPresentRect(s.page);
            paintedBack = true;
        }
        s.saveSurf = 0;
    }
    if (marks.empty()) {
        // The page is repainted at the next pass; this one shows what was painted back.
        if (gGraphics.waitCursorDrawn) gGraphics.draw.redrawAll = gRedrawNextPass = 1;
        gGraphics.waitCursorDrawn = 0;
        return paintedBack ? 1 : 0;
    }
    gGraphics.waitCursorDrawn = 1;
    const int32_t pageSurf = 1004 + gGraphics.backPage;
    for (const CursorMark& m : marks) {
        CursorSaveSlot& s = gGraphics.cursorSave[size_t(m.kind & 7)];
        s = CursorSaveSlot{kCursorPicture, m.picture, kCursorSave, m.picture, pageSurf, m.page};
        DXGLcopyRect(pageSurf, &m.page, kCursorSave, &m.picture, 0xFFFFFF);
    }
    for (const CursorMark& m : marks) {
        DXGLcopyRect(kCursorPicture, &m.picture, pageSurf, &m.page, kCursorKey);
        DXGLaddPresentRect(m.page);
    }
    return 1;
}

int32_t DXGLdrawCursor(uint32_t full) {
    std::array<CursorMark, 2> marks{};
    const int32_t count = DXGLcursorMarks(marks);
    if (gGraphics.draw.noDraw) return 0;
    const bool pictures = DXGLsurf(kCursorPicture) && DXGLsurf(kCursorSave);
    return DXGLdrawMarks(full, std::span<const CursorMark>(marks.data(), pictures ? size_t(count) : 0));
}
