#pragma once
// The drawn marks: the mouse pointer and a text window's wait mark, painted onto the back
// page from the cursor pictures in surface 998, with the page under them saved in 999.
#include <cstdint>
#include <span>

#include "compositor/rect.h"

// One mark to draw this frame: its cursor kind (0-7, also its save slot), the picture's
// rectangle in 998 and where it lands on the page.
struct CursorMark {
    int32_t kind;
    RECT picture;
    RECT page;
};

// The marks of this frame, wait mark first: fills up to two and returns how many. The
// pointer and text-window state decide (animation advanced by the frames of this pass).
int32_t DXGLcursorMarks(std::span<CursorMark, 2> out);

struct CursorSaveSlot {
    int32_t pictureSurf;
    RECT picture;
    int32_t saveSurf;  // 0: free, else 999
    RECT save;
    int32_t pageSurf;
    RECT page;
};

// Paints last frame's marks back onto the page; called before the layer passes, so that
// they draw onto, and followers capture, the page without them. Returns how many.
int32_t DXGLpaintBackMarks();
// full: the base or overlay pass drew this frame. 1 when a mark was drawn or painted back
// (the present then shows the marks' rectangles).
int32_t DXGLdrawCursor(uint32_t full);
// 1, once, when the marks went away and the page is to be redrawn whole at the next pass.
int32_t DXGLtakeRedrawRequest();
// Draws the given marks (the work of DXGLdrawCursor once the marks are known).
int32_t DXGLdrawMarks(uint32_t full, std::span<const CursorMark> marks);
// Forgets what the pointer painted back (DXGLresetState's part kept beside the drawer).
void DXGLforgetCursorPaint();
