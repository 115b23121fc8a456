#include "graphics/cursor_draw.h"

#include <array>

#include "graphics/draw_list.h"
#include "graphics/present.h"
#include "graphics/surface.h"

CursorSaveSlot gCursorSave[8] = {};
int32_t gWaitCursorDrawn = 0;

namespace {
constexpr int32_t kCursorPicture = 998, kCursorSave = 999;
constexpr uint32_t kCursorKey = 0xFF00FF00;  // opaque pure green is transparent
}

void DXGLcursorDrawInit() {
    for (auto& s : gCursorSave) s = CursorSaveSlot{};
    gWaitCursorDrawn = 0;
}

int32_t DXGLdrawMarks(uint32_t full, std::span<const CursorMark> marks) {
    for (auto& s : gCursorSave) {
        if (!full && s.saveSurf) {
            DXGLcopyRect(s.saveSurf, &s.save, s.pageSurf, &s.page, 0xFFFFFF);
            DXGLaddPresentRect(s.page);
        }
        s.saveSurf = 0;
    }
    if (marks.empty()) {
        if (gWaitCursorDrawn) gRedrawAll = 1;
        gWaitCursorDrawn = 0;
        return 0;
    }
    gWaitCursorDrawn = 1;
    const int32_t pageSurf = 1004 + gBackPage;
    for (const CursorMark& m : marks) {
        CursorSaveSlot& s = gCursorSave[size_t(m.kind & 7)];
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
    if (gNoDraw) return 0;
    const bool pictures = DXGLsurf(kCursorPicture) && DXGLsurf(kCursorSave);
    return DXGLdrawMarks(full, std::span<const CursorMark>(marks.data(), pictures ? size_t(count) : 0));
}
