// The marks of a frame: the page-wait mark of a text window, then the drawn mouse pointer when
// no cursor file gives the system pointer its picture.
#include "graphics/cursor_draw.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_hooks.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "platform/input/cursor.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"
#include "platform/input/input_state.h"

int32_t DXGLcursorMarks(std::span<CursorMark, 2> out) {
    if (gGraphics.draw.noDraw) {
        if (gPlatform.cursorHandle) INPupdateCursor(0);
        return 0;
    }
    int32_t count = 0;
    const bool pictures = DXGLsurf(998) && DXGLsurf(999);
    int32_t mx = 0, my = 0, markKind = 0;
    if (pictures && ((gCursorHide >> 8) & 0xFF) == 0 && gMsgHidden == 0 &&
        gGraphicsHooks.waitMark(&mx, &my, &markKind)) {
        // Entries 1 to 7 of the kind table, one per mark kind; a page may name kinds up to 15,
        // past the table, and those get the first mark.
        const size_t entry = size_t(1 + (markKind >= 0 && markKind < 7 ? markKind : 0));
        const int32_t kind = gPlatform.waitCursorKind[entry] & 7;
        const WaitCursorFrame& f = INPadvanceWaitCursor(kind, gPlatform.framesThisPass);
        const int32_t px = mx - f.hotX, py = my - f.hotY;
        out[size_t(count++)] = CursorMark{kind, RECT{f.srcX, f.srcY, f.srcX + f.width, f.srcY + f.height},
                                          RECT{px, py, px + f.width, py + f.height}};
    }
    if (gPlatform.cursorHandle) {
        INPupdateCursor(0);
        return count;
    }
    const bool wanted =
        gPlatform.cursorShown || (gPlatform.cursorMode != 0 && (gCursorHide & 0xFF) == 0 && (gMsgHidden & 0xFF) == 0);
    if (!wanted || !pictures) return count;
    const int32_t kind = gPlatform.waitCursorKind[0] & 7;
    const WaitCursorFrame& f = INPadvanceWaitCursor(kind, gPlatform.framesThisPass);
    const int32_t px = INPmouseX() - f.hotX, py = INPmouseY() - f.hotY;
    out[size_t(count++)] = CursorMark{kind, RECT{f.srcX, f.srcY, f.srcX + f.width, f.srcY + f.height},
                                      RECT{px, py, px + f.width, py + f.height}};
    return count;
}
