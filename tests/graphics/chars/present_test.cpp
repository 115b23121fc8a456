// The present: whole page, changed rectangles, the shake offset with its black bands; and the
// drawn marks with the page saved under them.
#include <array>

#include "chars_fixture.h"
#include "graphics/graphics_hooks.h"
#include "graphics/cursor_draw.h"
#include "graphics/graphics_state.h"
#include "platform/input/cursor.h"
#include "platform/system/frame_pacer.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"

namespace {

class Present : public charsfx::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        pattern(1001, 800, 600, 0x77);
    }
    // The screen shows page pixel (x - sx, y - sy), or black where that is off the page.
    void expectShifted(int32_t sx, int32_t sy) {
        for (int32_t y = 0; y < 600; y += 7) {
            for (int32_t x = 0; x < 800; ++x) {
                const int32_t px = x - sx, py = y - sy;
                const uint32_t want = (px < 0 || py < 0 || px >= 800 || py >= 600) ? 0xFF000000u : pixel(1001, px, py);
                ASSERT_EQ(screenPixel(x, y), want) << x << "," << y << " shake " << sx << "," << sy;
            }
        }
    }
};

TEST_F(Present, WholePageAndShakeBands) {
    ASSERT_EQ(DXGLpresent(0, nullptr, 1), 1);
    expectShifted(0, 0);
    for (auto [sx, sy] : {std::pair{5, 0}, {-3, -4}, {0, 9}, {12, -6}}) {
        DXGLsetScreenShake(sx, sy);
        EXPECT_EQ(gGraphics.draw.redrawAll, 1);  // a new offset repaints the page
        gGraphics.draw.redrawAll = 0;
        ASSERT_EQ(DXGLpresent(0, nullptr, 1), 1);
        expectShifted(sx, sy);
    }
}

TEST_F(Present, OnlyTheBoundOfTheChangedRectanglesReachesTheScreen) {
    ASSERT_EQ(DXGLpresent(0, nullptr, 1), 1);
    DXGLfillRect(1001, nullptr, 0xFF123456);
    const RECT rs[2] = {{10, 10, 20, 20}, {40, 30, 50, 35}};
    ASSERT_EQ(DXGLpresent(0, rs, 2), 1);
    EXPECT_EQ(screenPixel(10, 10), 0xFF123456u);
    EXPECT_EQ(screenPixel(45, 12), 0xFF123456u);  // inside the bound of the two
    EXPECT_EQ(screenPixel(49, 34), 0xFF123456u);
    EXPECT_NE(screenPixel(50, 34), 0xFF123456u);
    EXPECT_NE(screenPixel(9, 10), 0xFF123456u);
    // Rectangles of the page that the shake moves off the screen: nothing shown, still a
    // success.
    DXGLsetScreenShake(-100, 0);
    const RECT off{10, 0, 90, 10};
    const auto before = screen();
    EXPECT_EQ(DXGLpresent(0, &off, 1), 1);
    EXPECT_EQ(before, screen());
}

// With a shake held, a changed rectangle reaches the screen whole, at its shifted place.
TEST_F(Present, AChangedRectangleUnderAHeldShakeShowsWhole) {
    DXGLsetScreenShake(12, -7);
    ASSERT_EQ(DXGLpresent(0, nullptr, 1), 1);
    const RECT box{100, 100, 140, 130};
    DXGLfillRect(1001, &box, 0xFF123456);
    ASSERT_EQ(DXGLpresent(0, &box, 1), 1);
    for (auto [x, y] : {std::pair{100, 100}, {139, 129}, {100, 129}, {139, 100}})
        EXPECT_EQ(screenPixel(x + 12, y - 7), 0xFF123456u) << x << "," << y;
    EXPECT_NE(screenPixel(140 + 12, 129 - 7), 0xFF123456u);
    EXPECT_NE(screenPixel(100 + 12, 130 - 7), 0xFF123456u);
}

TEST_F(Present, WaitsForTheVerticalBlankAndFailsWithoutPages) {
    gPlatform.waitVBlank = 1;
    const int32_t waits = hh_->capture->vblankWaits();
    ASSERT_EQ(DXGLpresent(0, nullptr, 1), 1);
    EXPECT_EQ(hh_->capture->vblankWaits(), waits + 1);
    gGraphics.draw.noDraw = 1;
    EXPECT_EQ(DXGLpresent(0, nullptr, 1), 0);
    EXPECT_EQ(gGraphics.presentFailed, 0);
    gGraphics.draw.noDraw = 0;
    DXGLfreeSurf(1001);
    EXPECT_EQ(DXGLpresent(0, nullptr, 1), 0);
    EXPECT_EQ(gGraphics.presentFailed, 1);
}

TEST_F(Present, SeventeenthRectangleWidensTheLast) {
    for (int32_t i = 0; i < 17; ++i) DXGLaddPresentRect(RECT{i, i, i + 1, i + 1});
    EXPECT_EQ(gGraphics.presentRectCount, 16);
    EXPECT_EQ(gGraphics.presentRects[15].left, 15);
    EXPECT_EQ(gGraphics.presentRects[15].right, 17);
}

TEST_F(Present, MarksSaveAndPaintBackThePage) {
    solid(998, 32, 32, 0xFF00FF00);  // keyed green
    const RECT red{0, 0, 8, 8};
    DXGLfillRect(998, &red, 0xFFFF0000);
    solid(999, 32, 32, 0);
    const uint32_t under = pixel(1001, 102, 52), keyed = pixel(1001, 110, 60);
    const CursorMark m{0, {0, 0, 16, 16}, {100, 50, 116, 66}};
    gGraphics.presentRectCount = 0;
    EXPECT_EQ(DXGLdrawMarks(0, std::span(&m, 1)), 1);
    EXPECT_EQ(pixel(1001, 102, 52), 0xFFFF0000u);  // drawn
    EXPECT_EQ(pixel(1001, 110, 60), keyed);        // green is transparent
    EXPECT_EQ(pixel(999, 2, 2), under);            // the page saved under it
    EXPECT_EQ(gGraphics.presentRectCount, 1);
    EXPECT_EQ(gGraphics.waitCursorDrawn, 1);
    // Next frame, the mark moves: the old place is painted back first.
    const CursorMark m2{0, {0, 0, 16, 16}, {300, 300, 316, 316}};
    gGraphics.presentRectCount = 0;
    EXPECT_EQ(DXGLdrawMarks(0, std::span(&m2, 1)), 1);
    EXPECT_EQ(pixel(1001, 102, 52), under);
    EXPECT_EQ(gGraphics.presentRectCount, 2);
    // The mark goes away: painted back (and that rectangle presented), and the next pass is
    // a full redraw.
    gGraphics.presentRectCount = 0;
    EXPECT_EQ(DXGLdrawMarks(0, {}), 1);
    EXPECT_EQ(gGraphics.presentRectCount, 1);
    EXPECT_EQ(gGraphics.presentRects[0].left, 300);
    EXPECT_EQ(gGraphics.draw.redrawAll, 1);
    EXPECT_EQ(DXGLtakeRedrawRequest(), 1);
    EXPECT_EQ(DXGLtakeRedrawRequest(), 0);
    EXPECT_EQ(gGraphics.waitCursorDrawn, 0);
    EXPECT_EQ(gGraphics.cursorSave[0].saveSurf, 0);
}

TEST_F(Present, TheDrawnPointerFollowsTheMouse) {
    solid(998, 32, 32, 0xFF00FF00);
    const RECT arrow{8, 0, 16, 8};
    DXGLfillRect(998, &arrow, 0xFFFFFFFF);
    solid(999, 32, 32, 0);
    PLTresetState();
    gPlatform.waitCursorFrames[0][0] = WaitCursorFrame{100, -1, 8, 0, 8, 8, 2, 2};
    gPlatform.cursorShown = 1;
    gPlatform.framesThisPass = 1;
    gPlatform.input.mouseX = 300, gPlatform.input.mouseY = 200;
    const uint32_t under = pixel(1001, 298, 198);
    gGraphics.presentRectCount = 0;
    EXPECT_EQ(DXGLdrawCursor(0), 1);
    EXPECT_EQ(pixel(1001, 298, 198), 0xFFFFFFFFu);  // the hot spot lands on the mouse
    EXPECT_EQ(gGraphics.presentRects[0].left, 298);
    gPlatform.input.mouseX = 500;
    const uint32_t under2 = pixel(1001, 498, 198);
    EXPECT_EQ(DXGLdrawCursor(0), 1);
    EXPECT_EQ(pixel(1001, 298, 198), under);  // painted back
    EXPECT_EQ(pixel(1001, 498, 198), 0xFFFFFFFFu);
    // Marks are painted back before the layer passes, whatever they then draw.
    EXPECT_EQ(DXGLpaintBackMarks(), 1);
    EXPECT_EQ(pixel(1001, 498, 198), under2);
    EXPECT_EQ(DXGLdrawCursor(0x80000000u | 1u), 1);
    gPlatform.cursorShown = 0;
    EXPECT_EQ(DXGLdrawCursor(0), 1);
    EXPECT_EQ(pixel(1001, 498, 198), under2);  // the last mark goes: painted back, full redraw next
    EXPECT_EQ(gGraphics.draw.redrawAll, 1);
    EXPECT_EQ(DXGLdrawCursor(0), 0);  // nothing left to paint back
    PLTresetState();
}

// A text window's page-wait mark: drawn first, with the cursor kind its mark kind names, its hot spot
// on the mark's place, and kept off by byte 1 of the cursor-hide word or hidden messages.
TEST_F(Present, TheWaitMarkOfATextWindowStandsAtItsPlace) {
    solid(998, 32, 32, 0xFF00FF00);
    const RECT red{0, 0, 8, 8}, blue{8, 0, 16, 8};
    DXGLfillRect(998, &red, 0xFFFF0000);
    DXGLfillRect(998, &blue, 0xFF0000FF);
    solid(999, 32, 32, 0);
    PLTresetState();
    gPlatform.waitCursorFrames[3][0] = WaitCursorFrame{100, -1, 0, 0, 8, 8, 1, 2};
    gPlatform.waitCursorFrames[4][0] = WaitCursorFrame{100, -1, 8, 0, 8, 8, 0, 0};
    gPlatform.waitCursorKind[1] = 3;  // mark kind 0
    gPlatform.waitCursorKind[2] = 4;  // mark kind 1
    gPlatform.framesThisPass = 1;
    static int32_t markKind = 0;
    // The message layer's hide words the marks read.
    uint32_t& hide = gCursorHide;
    int32_t& hidden = gMsgHidden;
    const uint32_t savedHide = hide;
    const int32_t savedHidden = hidden;
    hide = 0;
    hidden = 0;
    const GraphicsHooks saved = gGraphicsHooks;
    gGraphicsHooks.waitMark = [](int32_t* x, int32_t* y, int32_t* s) {
        *x = 130, *y = 420, *s = markKind;
        return int32_t(1);
    };
    std::array<CursorMark, 2> marks{};
    ASSERT_EQ(DXGLcursorMarks(marks), 1);
    EXPECT_EQ(marks[0].kind, 3);
    EXPECT_EQ(marks[0].page.left, 129);
    EXPECT_EQ(marks[0].page.top, 418);
    EXPECT_EQ(DXGLdrawCursor(0), 1);
    EXPECT_EQ(pixel(1001, 129, 418), 0xFFFF0000u);
    markKind = 1;
    ASSERT_EQ(DXGLcursorMarks(marks), 1);
    EXPECT_EQ(marks[0].kind, 4);
    EXPECT_EQ(marks[0].page.left, 130);
    markKind = 15;  // past the table: the first mark
    ASSERT_EQ(DXGLcursorMarks(marks), 1);
    EXPECT_EQ(marks[0].kind, 3);
    markKind = 0;
    for (const auto& [h, m] : {std::pair<uint32_t, int32_t>{0x100, 0}, {0, 2}}) {
        hide = h, hidden = m;
        EXPECT_EQ(DXGLcursorMarks(marks), 0) << h << " " << m;
    }
    gGraphicsHooks = saved;
    hide = savedHide;
    hidden = savedHidden;
    PLTresetState();
}

}  // namespace
