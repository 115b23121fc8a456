// The window procedure on the headless host: placement, the display switches, closing,
// activation and the system keys.
#include "window_input_fixture.h"
#include "engine/frame_driver.h"
#include "engine/ex_menus.h"
#include "engine/window_size.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "testkit/game_run.h"
#include "engine/engine_state.h"

#include <cstdint>
#include <vector>

namespace {

class Window : public WindowInputTest {
protected:
    void SetUp() override {
        WindowInputTest::SetUp();
        gEngine.gameStarted = 1;
        gPlatform.engineRunning = 1;
    }
    // The window as the headless desktop frames it: 2-pixel sides, a 24-pixel caption.
    static constexpr int kOuterW = 804, kOuterH = 626;
};

TEST_F(Window, FirstPlacementCentresAndRemembersThePosition) {
    SYSplaceWindow(0);
    const int x = (1920 - kOuterW) / 2, y = (1080 - kOuterH) / 2;
    EXPECT_EQ(SAVgetGlobalValue(11), x + 0x10000);
    EXPECT_EQ(SAVgetGlobalValue(12), y + 0x10000);
    int32_t px, py;
    hh->capture->windowPosition(px, py);
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, y);
}

// The game start shows the window and then places it, so that a desktop placing windows as
// it maps them does not have the last word.
TEST_F(Window, ShowingTheWindowPlacesItAfterwards) {
    SYSsaveWindowPos(100, 200);
    hh->capture->show(false);
    hh->capture->setWindowPosition(600, 400);  // where the desktop put it
    SYSshowWindow();
    EXPECT_TRUE(hh->capture->visible());
    int32_t px, py;
    hh->capture->windowPosition(px, py);
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, 200);
}

TEST_F(Window, RememberedPositionIsPulledBackOntoTheWorkArea) {
    struct Case {
        int x, y;    // remembered
        int wx, wy;  // placed
    };
    const Case cases[] = {
        {100, 200, 100, 200},                    // inside: kept
        {100, 440, 100, 440},                    // over the task bar, wholly on the screen: kept
        {0, 1080 - kOuterH, 0, 1080 - kOuterH},  // in the screen's corner, over the task bar
        {-300, 50, 0, 50},                       // partly off the left edge, middle still on it
        {1200, 50, 1920 - kOuterW, 50},          // partly off the right edge
        {100, 500, 100, 1040 - kOuterH},         // partly below the work area
        {-500, 50, 0, 50},                       // middle off the left edge
        {1600, 50, 1920 - kOuterW, 50},          // middle off the right edge
        {100, -20, 100, 0},                      // caption above the top
        {100, 1030, 100, 1040 - kOuterH},        // caption below the work area (the task bar)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SYSsaveWindowPos(c.x, c.y);
        SYSplaceWindow(0);
        int32_t px, py;
        hh->capture->windowPosition(px, py);
        EXPECT_EQ(px, c.wx);
        EXPECT_EQ(py, c.wy);
        EXPECT_EQ(SAVgetGlobalValue(11), c.wx + 0x10000);
        EXPECT_EQ(SAVgetGlobalValue(12), c.wy + 0x10000);
    }
}

// A screen, and so a work area, smaller than the window: centred on the work area along each
// axis where it is larger, kept inside it along the others.
TEST_F(Window, ARememberedPositionOnASmallerWorkAreaCentresTheWindow) {
    struct Case {
        host::Rect area;
        int x, y;    // remembered
        int wx, wy;  // placed
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, 300, 200, (640 - kOuterW) / 2, (480 - kOuterH) / 2},
        {{100, 0, 1124, 500}, 600, 300, 100 + (1024 - kOuterW), (500 - kOuterH) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area.right);
        hh->capture->setWorkArea(c.area);
        hh->capture->setScreenArea(c.area);
        SYSsaveWindowPos(c.x, c.y);
        SYSplaceWindow(0);
        int32_t px, py;
        hh->capture->windowPosition(px, py);
        EXPECT_EQ(px, c.wx);
        EXPECT_EQ(py, c.wy);
    }
}

// Remembered values from the far ends of the 32-bit range: each is the coordinate plus
// 0x10000, so the smallest lie beyond the desktop's left and top, the largest beyond its right
// and bottom; either way the window comes back onto the work area.
TEST_F(Window, ExtremeRememberedValuesStillPlaceTheWindowOnTheWorkArea) {
    struct Case {
        int32_t x, y;    // the global values
        int32_t wx, wy;  // placed
    } cases[] = {{INT32_MIN, INT32_MIN, 0, 0},
                 {INT32_MAX, INT32_MAX, 1920 - kOuterW, 1040 - kOuterH},
                 {INT32_MIN + 0xFFFF, INT32_MAX - 1, 0, 1040 - kOuterH},
                 {1, INT32_MIN + 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SAVsetGlobalValue(11, c.x);
        SAVsetGlobalValue(12, c.y);
        SYSplaceWindow(0);
        int32_t px, py;
        hh->capture->windowPosition(px, py);
        EXPECT_EQ(px, c.wx);
        EXPECT_EQ(py, c.wy);
        EXPECT_EQ(SAVgetGlobalValue(11), c.wx + 0x10000);
        EXPECT_EQ(SAVgetGlobalValue(12), c.wy + 0x10000);
    }
    // A window the desktop reports at the far end is remembered as far as a value reaches.
    SYSsaveWindowPos(INT32_MAX, INT32_MIN);
    EXPECT_EQ(SAVgetGlobalValue(11), INT32_MAX);
    EXPECT_EQ(SAVgetGlobalValue(12), INT32_MIN + 0x10000);
}

// A run without a window (headless) places its window in memory but remembers nothing: the
// global save keeps the position it held, however far off it is, and a save without one stays
// without one.
TEST(WindowGame, AHeadlessRunKeepsTheRememberedPosition) {
    testkit::Game g;
    g.source(
        ":start\nISaveGbl\n@50 = 0x80000000\n@51 = 0x80000000\nIGblValSet 11, 50, 2\nISaveGbl\n"
        ":idle\nWait 1\nJump \"idle\"\n");
    auto r = g.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    g.source(":start\nIGblValGet 20, 11, 2\n:idle\nWait 1\nJump \"idle\"\n");
    r = g.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(uint32_t(r.vars[20]), 0x80000000u);
    EXPECT_EQ(uint32_t(r.vars[21]), 0x80000000u);

    testkit::Game fresh;
    fresh.source(":start\nISaveGbl\nIGblFlgSet 5\nIGblValGet 20, 11, 2\n:idle\nWait 1\nJump \"idle\"\n");
    r = fresh.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[20], 0);
    EXPECT_EQ(r.vars[21], 0);
}

TEST_F(Window, MovingTheWindowRemembersWhereItWent) {
    hh->capture->setWindowPosition(321, 123);
    script("1 activate 1\n");  // any pass
    host::Event moved;
    moved.type = host::EventType::Moved;
    SYSwindowProc(moved);
    EXPECT_EQ(SAVgetGlobalValue(11), 321 + 0x10000);
    EXPECT_EQ(SAVgetGlobalValue(12), 123 + 0x10000);
    gPlatform.fullScreen = 1;  // not in full screen
    hh->capture->setWindowPosition(0, 0);
    SYSwindowProc(moved);
    EXPECT_EQ(SAVgetGlobalValue(11), 321 + 0x10000);
    gPlatform.fullScreen = 0;  // nor while the desktop has it maximised
    hh->capture->setMaximised(true);
    hh->capture->setWindowPosition(40, 50);
    SYSwindowProc(moved);
    EXPECT_EQ(SAVgetGlobalValue(11), 321 + 0x10000);
    hh->capture->setMaximised(false);
    SYSwindowProc(moved);
    EXPECT_EQ(SAVgetGlobalValue(11), 40 + 0x10000);
    hh->capture->setClientSize(1024, 768);  // a window the player sized is remembered where it went
    hh->capture->setWindowPosition(60, 70);
    SYSwindowProc(moved);
    EXPECT_EQ(SAVgetGlobalValue(11), 60 + 0x10000);
}

// The first window is the largest whole multiple of the page that the desktop's density asks
// for and the work area holds with room to spare; never smaller than the page.
TEST_F(Window, TheFirstWindowTakesTheDensitysWholeMultiple) {
    struct Case {
        int scale, workW, workH;
        int w, h;
    };
    const Case cases[] = {
        {1, 1920, 1040, 800, 600}, {2, 1920, 1040, 800, 600},   {2, 1664, 1264, 1600, 1200},
        {2, 1663, 1264, 800, 600}, {3, 3840, 2100, 2400, 1800}, {3, 2560, 1400, 1600, 1200},
        {0, 3840, 2100, 800, 600}, {9, 7680, 4320, 5600, 4200}, {2, 640, 480, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " on " << c.workW << "x" << c.workH);
        hh->capture->create(800, 600, false);
        hh->capture->setDesktopScale(c.scale);
        hh->capture->setWorkArea({0, 0, c.workW, c.workH});
        SYSsizeWindow();
        int32_t w, h;
        hh->capture->clientSize(w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// Alt+1, Alt+2 and Alt+3 size the window to that many times the page, or the largest multiple
// the work area holds; a maximised window is restored to it; full screen keeps its size.
TEST_F(Window, AltAndADigitSizesTheWindowToAWholeMultiple) {
    hh->capture->setWorkArea({0, 0, 2560, 1600});
    struct Step {
        int key;
        bool maximised, full;
        int w, h;
    };
    const Step steps[] = {
        {0x03, false, false, 1600, 1200}, {0x04, false, false, 1600, 1200}, {0x02, true, false, 800, 600},
        {0x03, true, false, 1600, 1200},  {0x02, false, true, 1920, 1080},  {0x05, false, false, 1600, 1200},
    };
    int pass = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        hh->capture->setMaximised(s.maximised);
        gPlatform.fullScreen = s.full;
        hh->capture->setFullScreen(s.full);
        script(std::to_string(pass) + " key down 0x" + std::to_string(s.key) + " alt\n" + std::to_string(pass) +
               " key up 0x" + std::to_string(s.key) + " alt\n");
        while (n < pass) frame();
        ++pass;
        int32_t w, h;
        hh->capture->clientSize(w, h);
        EXPECT_EQ(w, s.w);
        EXPECT_EQ(h, s.h);
        if (!s.full) {
            EXPECT_FALSE(hh->capture->maximised());
        }
        gPlatform.fullScreen = 0;
        hh->capture->setFullScreen(false);
    }
    // The window grown by Alt+3 is pulled back onto the work area, its frame and all.
    int32_t x, y;
    hh->capture->windowPosition(x, y);
    EXPECT_LE(x + 1604, 2560);
    EXPECT_LE(y + 1226, 1600);
}

TEST_F(Window, AltReturnSwitchesToFullScreenAndBack) {
    hh->capture->setWindowPosition(300, 200);
    script("1 mouse 120 80\n2 key down 0x1C alt\n2 key up 0x1C alt\n5 key down 0x1C alt\n");
    frame();
    gEngine.settleRequest = 0;
    frame();  // the switch, and its end message handled in the same pass
    EXPECT_EQ(gPlatform.fullScreen, 1);
    EXPECT_TRUE(hh->capture->fullScreen());
    EXPECT_EQ(gEngine.modeSwitchPending, 0);
    EXPECT_EQ(SAVgetGlobalFlag(21), 1);
    EXPECT_EQ(SCRgetVar(31), 1);
    EXPECT_EQ(gEngine.settleRequest, 1);
    EXPECT_EQ(gPlatform.engineRunning, 1);
    EXPECT_EQ(SAVgetGlobalValue(11), 300 + 0x10000);  // the window's place, kept for the way back
    EXPECT_EQ(hh->capture->warpX(), 120);             // the pointer stays where it was on the page
    EXPECT_EQ(hh->capture->warpY(), 80);
    SCRsetVar(31, 0);
    frames(3);
    EXPECT_EQ(gPlatform.fullScreen, 0);
    EXPECT_FALSE(hh->capture->fullScreen());
    EXPECT_EQ(SAVgetGlobalFlag(21), 0);
    EXPECT_EQ(SCRgetVar(31), 1);
    int32_t px, py;
    hh->capture->windowPosition(px, py);
    EXPECT_EQ(px, 300);
    EXPECT_EQ(py, 200);
}

TEST_F(Window, HoldingAltReturnSwitchesOnce) {
    script("1 key down 0x1C alt\n");
    frame();
    host::Event again;
    again.type = host::EventType::KeyDown;
    again.key = 0x1C;
    again.value = host::ModAlt;
    again.button = 1;  // the keyboard's repeat
    SYSwindowProc(again);
    frame();
    EXPECT_EQ(gPlatform.fullScreen, 1);
}

TEST_F(Window, LosingTheForegroundInFullScreenGoesToAWindowAndStaysThere) {
    script("1 key down 0x1C alt\n1 key up 0x1C\n3 activate 0\n5 activate 1\n");
    frame();
    ASSERT_EQ(gPlatform.fullScreen, 1);
    frames(2);
    EXPECT_EQ(gPlatform.fullScreen, 0);
    EXPECT_EQ(SAVgetGlobalFlag(21), 0);
    frames(3);
    EXPECT_EQ(gPlatform.fullScreen, 0);
    EXPECT_EQ(gEngine.appActive, 1);
}

// The game's own box is drawn in its window and takes no focus: a deactivation right after a
// box is another application's, and full screen goes to a window as without a box.
TEST_F(Window, ADeactivationJustAfterABoxGoesToAWindow) {
    auto activate = [](int32_t v) {
        host::Event e;
        e.type = host::EventType::Activate;
        e.value = v;
        SYSwindowProc(e);
    };
    auto drain = [&] {
        host::Event e;
        while (hh->events->poll(e)) SYSwindowProc(e);
    };
    activate(1);
    SYSswitchToFullScreen();
    drain();
    ASSERT_EQ(gPlatform.fullScreen, 1);
    hh->answers->queueAnswer(1);
    EXPECT_EQ(SYSmessageBox("Probe box", "", MB_OK), 1);
    EXPECT_EQ(gPlatform.fullScreen, 1);  // the box itself changes nothing
    activate(0);
    drain();
    EXPECT_EQ(gPlatform.fullScreen, 0);
    EXPECT_EQ(gEngine.appActive, 0);
}

TEST_F(Window, AltF4EndsTheGameAtTheNextFrame) {
    script("1 key down 0x3E alt\n");
    frame();
    EXPECT_EQ(SCRgetVar(10), 1);
    EXPECT_EQ(gEngine.quitPosted, 0);  // no close: the frame driver ends the game
}

// A desktop that keeps Alt+F4 for its own Close sends a close request instead: with Alt held
// (either key, or the request saying so) that is Alt+F4, and the close menu is not asked.
TEST_F(Window, ACloseRequestWhileAltIsHeldIsAltF4) {
    struct Case {
        const char* input;
        int32_t gameEnd;
    } cases[] = {{"1 key down 0x38\n2 close\n", 1},
                 {"1 key down 0xB8\n2 close\n", 1},
                 {"1 key down 0x38\n1 key up 0x38\n2 close\n", 0},
                 {"1 key down 0x1D\n2 close\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        gEngine.exMenus = {};
        SCRsetVar(10, 0);
        PLTresetState();
        INPinit();
        n = 0;
        script(c.input);
        frames(2);
        EXPECT_EQ(SCRgetVar(10), c.gameEnd);
        EXPECT_EQ(gEngine.exMenus.queue.count, c.gameEnd ? 0 : 1);
        EXPECT_EQ(gEngine.quitPosted, 0);
    }
    gEngine.exMenus = {};
    SCRsetVar(10, 0);
    host::Event e;
    e.type = host::EventType::CloseRequest;
    e.value = host::ModAlt;
    SYSwindowProc(e);
    EXPECT_EQ(SCRgetVar(10), 1);
    EXPECT_EQ(gEngine.exMenus.queue.count, 0);
    SCRsetVar(10, 0);
}

// The game itself, with Alt held when the desktop's close request comes: it ends at once.
TEST(WindowGame, ACloseRequestWhileAltIsHeldEndsTheGame) {
    testkit::Game g;
    g.source(":tick\n@1 = @1 + 1\nWait 1\nJump \"tick\"\n");
    const auto r = g.play({.frames = 200, .input = "10 key down 0x38\n12 close\n"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[10], 1);
    EXPECT_LT(r.vars[1], 100);  // ended long before the last pass
}

TEST_F(Window, TheCloseBoxAsksTheCloseMenuAndAgainQuits) {
    struct Case {
        uint32_t flags;  // menu 1's flag word
        std::vector<int32_t> queued;
    };
    const Case cases[] = {
        {0, {0x101}},                   // not defined: it opens all the same
        {0x80000000u, {0x101}},         // defined: open it
        {0xC0000000u, {0x101, 0x1F1}},  // open already: the quit goes first
        {0x40000000u, {0x101, 0x1F1}},  // open and not defined: the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        gEngine.exMenus = {};
        gEngine.exMenus.menus[1].w[0] = int32_t(c.flags);
        host::Event e;
        e.type = host::EventType::CloseRequest;
        SYSwindowProc(e);
        EXPECT_EQ(
            std::vector<int32_t>(gEngine.exMenus.queue.req, gEngine.exMenus.queue.req + gEngine.exMenus.queue.count),
            c.queued);
        EXPECT_EQ(SCRgetVar(10), 0);  // nothing ends before the menus run
        EXPECT_EQ(gEngine.gameStarted, 1);
    }
    gEngine.exMenus = {};
    SCRsetVar(10, 1);
    host::Event e;
    e.type = host::EventType::CloseRequest;
    SYSwindowProc(e);
    EXPECT_EQ(gEngine.exMenus.queue.count, 0);  // the game is ending: nothing more is asked
    SCRsetVar(10, 0);
}

TEST_F(Window, DisplayResetKeepsTheCursorAndThePointer) {
    script("1 mouse 200 150\n");
    frame();
    INPloadCursor("_arrow_");
    SYSresetDisplay();
    EXPECT_EQ(gPlatform.cursorHandle, kCursorArrowHandle);
    EXPECT_STREQ(gPlatform.cursorPath, "_arrow_");
    EXPECT_EQ(hh->capture->warpX(), 200);
    EXPECT_EQ(hh->capture->warpY(), 150);
    EXPECT_EQ(gEngine.modeSwitchPending, 0);
    EXPECT_EQ(gPlatform.fullScreen, 0);
}

TEST_F(Window, ShutdownInFullScreenReturnsToAWindowAndKeepsTheChoice) {
    gPlatform.fullScreen = 1;
    hh->capture->setFullScreen(true);
    SYSdestroyWindow();
    EXPECT_EQ(gPlatform.fullScreen, 0);
    EXPECT_FALSE(hh->capture->fullScreen());
    EXPECT_EQ(SAVgetGlobalFlag(21), 1);
    EXPECT_EQ(gEngine.gameStarted, 0);
    EXPECT_EQ(gEngine.quitPosted, 1);
}

TEST_F(Window, MousePositionIsInPageCoordinatesInFullScreen) {
    script("1 key down 0x1C alt\n1 key up 0x1C\n2 mouse 799 599\n3 mouse 0 0\n");
    frames(2);
    ASSERT_EQ(gPlatform.fullScreen, 1);
    EXPECT_EQ(gPlatform.input.mouseX, 799);
    EXPECT_EQ(gPlatform.input.mouseY, 599);
    EXPECT_EQ(gPlatform.input.cursor.screenX, 799);  // the screen is the page
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 0);
    // Over the bars around the scaled page, and even off the window: the nearest page edge,
    // and the keys still reach the game.
    script("4 mouse -30 700\n4 pointer out\n4 key down 0x1C\n");
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 0);
    EXPECT_EQ(gPlatform.input.mouseY, 599);
    EXPECT_EQ(gPlatform.input.words.pressed & 0x10, 0x10u);
}

}  // namespace
