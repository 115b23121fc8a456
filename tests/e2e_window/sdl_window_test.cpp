// The window procedure and the pointer on the SDL backend under a real X server: Alt+Return
// through the keyboard, the page scaled with its aspect kept, the pointer mapped back to page
// coordinates, and cursor files made by icotool, still and animated, on the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/cursor_bytes.h"
#include "graphics/draw_mode_table.h"
#include "graphics/graphics_state.h"
#include "host/sdl/sdl_host.h"
#include "platform/system/app_info.h"
#include "platform/input/cursor.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "engine/ex_menus.h"
#include "engine/window.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "testkit/testkit.h"
#include "text/text_scene.h"

// X last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "close_request.h"
#include "private_desktop.h"
#include "script/script_state.h"
#include "engine/engine_state.h"
#include "text/text_state.h"

namespace {

constexpr const char* kTitle = "gsx-sdl-window-test";

Window findWindow(Display* d, Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::string(name) == kTitle;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = findWindow(d, kids[i]);
        if (kids) XFree(kids);
    }
    return found;
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!desktop.start(why)) GTEST_SKIP() << why;
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        std::string error;
        auto h = host::makeSdlHost(error);
        ASSERT_TRUE(h) << error;
        host::install(std::move(h));
        PLTresetState();
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        FPKinitFiles();
        SAVprogressInit();
        SAVsetGlobalFlag(11);
        ENGresetState();
        gScript.vars.fill(0);
        gPlatform.appTitle = kTitle;
        ASSERT_TRUE(SYScreateWindow());
        host::display().show(true);
        INPinit();
        gEngine.gameStarted = gPlatform.engineRunning = 1;
        pumpUntil([&] { return (win = findWindow(x, DefaultRootWindow(x))) != 0; });
        ASSERT_NE(win, 0u);
    }
    void TearDown() override {
        if (host::installed()) {
            PLTresetState();
            host::display().destroy();
            host::uninstall();
        }
        if (x) XCloseDisplay(x);
    }
    // Runs the window procedure over the host's events, with an input frame every 16 ms,
    // until done() holds or 5 seconds pass.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            host::Event e;
            while (host::events().poll(e)) SYSwindowProc(e);
            INPupdateFrame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }
    void pumpFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }
    void xdotool(const std::string& args) {
        const auto r = testkit::run("xdotool " + args, 20);
        ASSERT_EQ(r.status, 0) << args << ": " << r.output;
    }
    void size(int& w, int& h) {
        XWindowAttributes a;
        XGetWindowAttributes(x, win, &a);
        w = a.width;
        h = a.height;
    }
    // A page white all over but for a red 20 x 20 square at its top-left corner.
    void presentPage() {
        std::vector<uint8_t> px(800 * 600 * 4, 0xFF);
        for (int yy = 0; yy < 20; ++yy)
            for (int xx = 0; xx < 20; ++xx) {
                uint8_t* p = px.data() + (size_t(yy) * 800 + size_t(xx)) * 4;
                p[0] = 0;
                p[1] = 0;
            }
        host::PageView page{px.data(), 800, 600, 800 * 4};
        host::display().present(page, {}, 0, 0);
    }
    uint32_t screenPixel(int sx, int sy) {
        XImage* img = XGetImage(x, DefaultRootWindow(x), sx, sy, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0xDEAD;
        const uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }

    PrivateDesktop desktop;
    testkit::TempDir game;
    Display* x = nullptr;
    Window win = 0;
};

TEST_F(SdlWindow, AltReturnSwitchesToFullScreenWithThePageScaledAndBack) {
    int w, h;
    size(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    xdotool("windowactivate --sync " + std::to_string(win));
    xdotool("mousemove --window " + std::to_string(win) + " 400 300");
    xdotool("key alt+Return");
    ASSERT_TRUE(pumpUntil([] { return gPlatform.fullScreen == 1 && gEngine.modeSwitchPending == 0; }));
    EXPECT_EQ(SAVgetGlobalFlag(21), 1);
    EXPECT_EQ(SCRgetVar(31), 1);
    pumpUntil([&] {
        size(w, h);
        return w == 1280;
    });
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    // 1280 x 1024 holds the page at 1.6 times: 1280 x 960 with 32-pixel bars above and below.
    presentPage();
    pumpFor(200);
    EXPECT_EQ(screenPixel(640, 10), 0x000000u);
    EXPECT_EQ(screenPixel(640, 1014), 0x000000u);
    EXPECT_EQ(screenPixel(640, 512), 0xFFFFFFu);
    EXPECT_EQ(screenPixel(10, 42), 0xFF0000u);  // the red corner, scaled
    EXPECT_EQ(screenPixel(40, 42), 0xFFFFFFu);
    EXPECT_EQ(screenPixel(10, 70), 0xFFFFFFu);
    // The pointer comes back in page coordinates.
    xdotool("mousemove 640 512");
    EXPECT_TRUE(pumpUntil([] { return gPlatform.input.mouseX == 400 && gPlatform.input.mouseY == 300; }))
        << gPlatform.input.mouseX << "," << gPlatform.input.mouseY;
    xdotool("mousemove 160 192");
    EXPECT_TRUE(pumpUntil([] { return gPlatform.input.mouseX == 100 && gPlatform.input.mouseY == 100; }))
        << gPlatform.input.mouseX << "," << gPlatform.input.mouseY;
    xdotool("mousemove 800 5");  // over the bar above: the page's top edge
    EXPECT_TRUE(pumpUntil([] { return gPlatform.input.mouseX == 500 && gPlatform.input.mouseY == 0; }))
        << gPlatform.input.mouseX << "," << gPlatform.input.mouseY;

    SCRsetVar(31, 0);
    xdotool("mousemove 640 512");
    xdotool("key alt+Return");
    ASSERT_TRUE(pumpUntil([] { return gPlatform.fullScreen == 0 && gEngine.modeSwitchPending == 0; }));
    EXPECT_EQ(SAVgetGlobalFlag(21), 0);
    EXPECT_EQ(SCRgetVar(31), 1);
    pumpUntil([&] {
        size(w, h);
        return w == 800;
    });
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

// Outside the window the game reads where the pointer really is, beyond the page's edges,
// and follows it there. (Relative moves: they go through the server's input path, as a real
// mouse's do, where an absolute warp would not.)
TEST_F(SdlWindow, ThePointerOutsideTheWindowIsWhereItReallyIs) {
    xdotool("mousemove --window " + std::to_string(win) + " 400 300");
    ASSERT_TRUE(pumpUntil([] { return gPlatform.input.mouseX == 400 && gPlatform.input.mouseY == 300; }));
    int px = 400, py = 300;
    for (auto [dx, dy] : {std::pair{500, 350}, {100, 50}, {-1040, -600}}) {
        px += dx, py += dy;
        xdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
        EXPECT_TRUE(pumpUntil([&] { return gPlatform.input.mouseX == px && gPlatform.input.mouseY == py; }))
            << px << "," << py << " read " << gPlatform.input.mouseX << "," << gPlatform.input.mouseY;
    }
    xdotool("mousemove --window " + std::to_string(win) + " 123 45");
    EXPECT_TRUE(pumpUntil([] { return gPlatform.input.mouseX == 123 && gPlatform.input.mouseY == 45; }));
}

// The window is placed once shown, when the desktop has framed it: it lands where the
// remembered position says, frame included.
TEST_F(SdlWindow, TheShownWindowGoesToTheRememberedPosition) {
    host::display().destroy();
    SYSsaveWindowPos(150, 120);
    ASSERT_TRUE(SYScreateWindow());
    SYSshowWindow();
    int32_t px = 0, py = 0, l = 0, t = 0, r = 0, b = 0;
    EXPECT_TRUE(pumpUntil([&] {
        host::display().frameBorders(l, t, r, b);
        host::display().windowPosition(px, py);
        return t > 0 && px == 150 && py == 120;
    })) << px
        << "," << py << " frame top " << t;
    // The client area's corner on the screen: the remembered corner plus the frame.
    Window w = 0;
    pumpUntil([&] { return (w = findWindow(x, DefaultRootWindow(x))) != 0; });
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 150 + l);
    EXPECT_EQ(ry, 120 + t);
}

TEST_F(SdlWindow, CloseBoxWithoutACloseMenuOpensItAndAgainQuitsThroughTheMenuQueue) {
    gEngine.exMenus = {};
    auto closeBox = [&] { sendCloseRequest(x, win); };
    // Menu 1's open, carried out by the menus' frame step although no script defined it.
    closeBox();
    EXPECT_TRUE(pumpUntil([] { return gEngine.exMenus.queue.count == 1; }));
    SYSrunExCmd();
    EXPECT_NE(gEngine.exMenus.menus[1].w[0] & 0x40000000, 0);
    EXPECT_EQ(SCRgetVar(10), 0);
    // Again: the quit, in front of another open.
    closeBox();
    EXPECT_TRUE(pumpUntil([] { return gEngine.exMenus.queue.count == 2; }));
    SYSrunExCmd();
    EXPECT_EQ(SCRgetVar(10), 1);
    EXPECT_EQ(gEngine.gameStarted, 1);  // the frame driver ends it at its next logic frame
    gEngine.exMenus = {};
}

// The window manager keeps Alt+F4 for its Close (openbox as on most desktops): the game sees
// Alt go down, then a close request, and ends without asking the close menu.
TEST_F(SdlWindow, AltF4KeptByTheWindowManagerEndsTheGame) {
    gEngine.exMenus = {};
    xdotool("windowactivate --sync " + std::to_string(win));
    // Alt held while F4 is pressed and let go, as a player's fingers do.
    xdotool("keydown alt key F4");
    EXPECT_TRUE(pumpUntil([] { return SCRgetVar(10) == 1; }));
    pumpFor(100);
    xdotool("keyup alt");
    pumpFor(50);
    EXPECT_EQ(gEngine.exMenus.queue.count, 0);
    EXPECT_EQ(gEngine.gameStarted, 1);  // the frame driver ends it at its next logic frame
    gEngine.exMenus = {};
}

// The X server's time now: the stamp of a property change on a window of our own.
Time serverTime(Display* d) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    const Atom a = XInternAtom(d, "GSX_TEST_TIME", False);
    XChangeProperty(d, w, a, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent e;
    XWindowEvent(d, w, PropertyChangeMask, &e);
    XDestroyWindow(d, w);
    return e.xproperty.time;
}

// A quick Alt+F4 under a desktop that keeps it: the desktop holds the keyboard while it takes
// F4 and sends a close request stamped with the key's time, and Alt is let go before the game
// reads its queue, just after the request or, from a busy desktop, even before it comes. The
// request still ends the game instead of asking the close menu.
TEST_F(SdlWindow, AQuickAltF4ReadAfterAltWasLetGoEndsTheGame) {
    for (const bool afterRelease : {false, true}) {
        SCOPED_TRACE(afterRelease ? "the request after the release" : "the request before the release");
        gEngine.exMenus = {};
        SCRsetVar(10, 0);
        xdotool("windowactivate --sync " + std::to_string(win));
        pumpFor(100);
        xdotool("keydown alt");
        const Time f4 = serverTime(x);
        XGrabKeyboard(x, DefaultRootWindow(x), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XUngrabKeyboard(x, CurrentTime);
        XSync(x, False);
        if (!afterRelease) sendCloseRequest(x, win, f4);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        xdotool("keyup alt");
        if (afterRelease) sendCloseRequest(x, win, f4);
        // Everything is queued before the game reads its queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pumpFor(200);
        EXPECT_EQ(SCRgetVar(10), 1);
        EXPECT_EQ(gEngine.exMenus.queue.count, 0);
    }
    gEngine.exMenus = {};
}

// Alt+F4 as xdotool types it, under the real openbox: openbox takes F4 and sends its close
// request either while it holds the keyboard or only after it let go of it, when the window
// has already seen Alt up in the keyboard's state (Alt's own release goes to openbox). Each
// time the game must read Alt+F4, not the close box.
TEST_F(SdlWindow, AltF4TypedUnderOpenboxEndsTheGameWhicheverWayTheRequestComes) {
    for (int i = 0; i < 12; ++i) {
        const std::string keys = i % 2 ? "key alt+F4" : "key --delay 1 alt+F4";
        SCOPED_TRACE(keys + " #" + std::to_string(i));
        gEngine.exMenus = {};
        SCRsetVar(10, 0);
        xdotool("windowactivate --sync " + std::to_string(win));
        pumpFor(100);
        xdotool(keys);
        EXPECT_TRUE(pumpUntil([] { return SCRgetVar(10) == 1 || gEngine.exMenus.queue.count > 0; }));
        pumpFor(100);
        EXPECT_EQ(SCRgetVar(10), 1);
        EXPECT_EQ(gEngine.exMenus.queue.count, 0);  // not the close menu
    }
    gEngine.exMenus = {};
}

struct ShownCursor {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    uint32_t centre = 0;  // A R G B of the middle pixel
};

ShownCursor shownCursor(Display* d) {
    ShownCursor s;
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) return s;
    s.width = c->width;
    s.height = c->height;
    s.hotX = c->xhot;
    s.hotY = c->yhot;
    if (c->width && c->height) s.centre = uint32_t(c->pixels[(c->height / 2) * c->width + c->width / 2]);
    XFree(c);
    return s;
}

TEST_F(SdlWindow, CursorFilesMadeByIcotoolLoadAndAnAnimatedOneAnimates) {
    int event, error;
    if (!XFixesQueryExtension(x, &event, &error)) GTEST_SKIP() << "no XFixes";
    const auto r = testkit::run(
        "cd '" + game.path().string() +
            "' && mkdir -p Cursor && "
            "convert -size 32x32 xc:'#ff0000' red.png && convert -size 32x32 xc:'#0000ff' blue.png && "
            "icotool -c --cursor -X 3 -Y 5 -o Cursor/red.cur red.png && "
            "icotool -c --cursor -b 32 -X 7 -Y 9 -o blue.cur blue.png && "
            "convert -size 32x32 xc:'#00ff00' green.png && icotool -c --cursor -X 1 -Y 2 -o rawgreen.cur -r green.png",
        30);
    ASSERT_EQ(r.status, 0) << r.output;
    xdotool("mousemove --window " + std::to_string(win) + " 400 300");
    pumpFor(100);

    struct Case {
        const char* name;
        int hotX, hotY;
        uint32_t colour;
    };
    const Case cases[] = {{"red", 3, 5, 0xFFFF0000}, {"blue", 7, 9, 0xFF0000FF}, {"rawgreen", 1, 2, 0xFF00FF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        INPmouseCmd(255, c.name);
        ASSERT_EQ(gPlatform.cursorHandle, 1) << gPlatform.cursorPath;
        ShownCursor s;
        EXPECT_TRUE(pumpUntil([&] {
            s = shownCursor(x);
            return s.centre == c.colour;
        })) << std::hex
            << s.centre;
        EXPECT_EQ(s.width, 32);
        EXPECT_EQ(s.hotX, c.hotX);
        EXPECT_EQ(s.hotY, c.hotY);
    }

    // An animated cursor built from the two files: red, then blue, 6 jiffies (100 ms) each.
    const std::string red = testkit::readFile(game / "Cursor" / "red.cur"), blue = testkit::readFile(game / "blue.cur");
    testkit::writeFile(game / "busy.ani", cursorbytes::ani({red, blue}, 6));
    FPKresetFileCache();
    INPmouseCmd(255, "busy");
    ASSERT_EQ(gPlatform.cursorHandle, 1);
    std::vector<uint32_t> seen;
    pumpUntil([&] {
        const uint32_t c = shownCursor(x).centre;
        if (seen.empty() || seen.back() != c) seen.push_back(c);
        return seen.size() >= 4;
    });
    ASSERT_GE(seen.size(), 4u);
    std::set<uint32_t> colours(seen.begin(), seen.end());
    EXPECT_TRUE(colours.count(0xFFFF0000));
    EXPECT_TRUE(colours.count(0xFF0000FF));
}

// The text scene composed by the engine and shown by the SDL backend: the window shows the
// pixels of the headless golden.
// Presenting a rectangle changes only that rectangle of the window; what a movie drew over
// the screen is gone with the next present, even a small one.
TEST_F(SdlWindow, PresentedRectanglesReachTheWindowAndNothingElseChanges) {
    auto page = [](uint8_t b, uint8_t g, uint8_t r) {
        std::vector<uint8_t> px(800 * 600 * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 0xFF;
        return px;
    };
    auto pixel = [&](int xx, int yy) {
        XImage* img = XGetImage(x, win, xx, yy, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0xDEADu;
        const uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    };
    struct Cover : host::ScreenOverlay {
        bool on = true;
        bool active() const override { return on; }
        void drawOver(uint8_t* bgra, int32_t w, int32_t h) override {
            for (int32_t i = 0; i < w * h; ++i) bgra[4 * i] = 0xFF, bgra[4 * i + 1] = bgra[4 * i + 2] = 0;
        }
    } cover;
    auto red = page(0, 0, 0xFF), green = page(0, 0xFF, 0), white = page(0xFF, 0xFF, 0xFF);
    const host::Rect box{100, 100, 200, 150}, none{300, 300, 300, 300}, far{600, 400, 700, 450};
    struct Step {
        const std::vector<uint8_t>* px;
        std::vector<host::Rect> rects;
        bool overlay;
        uint32_t inside, outside, farPixel;  // at (150, 120), (500, 400) and (650, 420)
    } steps[] = {
        {&red, {}, false, 0xFF0000, 0xFF0000, 0xFF0000},
        {&green, {box}, false, 0x00FF00, 0xFF0000, 0xFF0000},
        {&white, {none}, false, 0x00FF00, 0xFF0000, 0xFF0000},
        {&white, {box}, true, 0x0000FF, 0x0000FF, 0x0000FF},
        {&red, {box}, false, 0xFF0000, 0xFF0000, 0xFF0000},
        // Two rectangles apart reach the window each; what lies between them stays.
        {&green, {box, far}, false, 0x00FF00, 0xFF0000, 0x00FF00},
        {&white, {far, none, box}, false, 0xFFFFFF, 0xFF0000, 0xFFFFFF},
    };
    int i = 0;
    for (const auto& st : steps) {
        cover.on = st.overlay;
        host::display().setOverlay(&cover);
        host::display().present(host::PageView{st.px->data(), 800, 600, 800 * 4}, st.rects, 0, 0);
        pumpFor(150);
        EXPECT_EQ(pixel(150, 120), st.inside) << "step " << i;
        EXPECT_EQ(pixel(500, 400), st.outside) << "step " << i;
        EXPECT_EQ(pixel(650, 420), st.farPixel) << "step " << i;
        ++i;
    }
    host::display().setOverlay(nullptr);
}

TEST_F(SdlWindow, TextSceneShowsTheHeadlessGolden) {
    testkit::pinFonts("ipa");
    ASSERT_EQ(DXGLinit(800, 600, 32, 0x300), 1);
    BLTinit();
    SCRresetState();
    TXTresetState();
    textfx::buildTextScene();
    ASSERT_EQ(DXGLpresent(gGraphics.backPage, nullptr, 1), 1);
    pumpFor(300);
    const auto want = textfx::goldenRgb();
    ASSERT_EQ(want.size(), size_t(textfx::kSceneW * textfx::kSceneH * 3));
    XImage* img = XGetImage(x, win, 0, 0, textfx::kSceneW, textfx::kSceneH, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int32_t differ = 0, fx = -1, fy = -1;
    for (int32_t yy = 0; yy < textfx::kSceneH; ++yy)
        for (int32_t xx = 0; xx < textfx::kSceneW; ++xx) {
            const uint32_t p = uint32_t(XGetPixel(img, xx, yy)) & 0xFFFFFF;
            const uint8_t* w = &want[size_t(yy * textfx::kSceneW + xx) * 3];
            if (p != (uint32_t(w[0]) << 16 | uint32_t(w[1]) << 8 | w[2]) && differ++ == 0) fx = xx, fy = yy;
        }
    XDestroyImage(img);
    EXPECT_EQ(differ, 0) << "first at " << fx << "," << fy;
    TXTresetState();
    SCRresetState();
}

// A thread's name, nice value and scheduling policy, from its stat file ("" when unread).
struct ThreadPriority {
    std::string name;
    long nice = 0, policy = 0;
};
ThreadPriority threadPriority(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    std::string line;
    std::getline(in, line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    ThreadPriority t{line.substr(open + 1, close - open - 1)};
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;  // from the third field of the line (the state) on
    for (std::string f; rest >> f;) fields.push_back(f);
    if (fields.size() < 39) return {};
    t.nice = std::stol(fields[16]);
    t.policy = std::stol(fields[38]);
    return t;
}

// Ending the process waits until each of its threads has run once more: a thread the window
// brings with it at the lowest priority (a graphics driver's cache writer) would keep a game
// that was told to stop, and its window, there for seconds while the machine is busy.
TEST_F(SdlWindow, TheWindowBringsNoThreadBelowTheGamesOwnPriority) {
    presentPage();
    pumpFor(100);
    const ThreadPriority own = threadPriority("/proc/self/stat");
    ASSERT_FALSE(own.name.empty());
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const ThreadPriority t = threadPriority(task.path() / "stat");
        if (t.name.empty()) continue;  // a thread that ended meanwhile
        ++threads;
        EXPECT_LE(t.nice, own.nice) << t.name;
        EXPECT_NE(t.policy, SCHED_IDLE) << t.name;
    }
    EXPECT_GT(threads, 1);
}

// The private desktop's server holds its display number under X's lock file, naming its own
// pid, so that a neighbour's server started for the same number gives way instead of sharing it.
TEST(PrivateDesktopStart, TheServerHoldsItsNumberUnderXsLockFile) {
    PrivateDesktop desktop;
    std::string why;
    if (!desktop.start(why, "640x480")) GTEST_SKIP() << why;
    const std::string display = std::getenv("DISPLAY");
    ASSERT_EQ(display.rfind(':', 0), 0u) << display;
    const std::string number = display.substr(1);
    std::ifstream lock("/tmp/.X" + number + "-lock");
    long pid = 0;
    ASSERT_TRUE(lock >> pid) << "no lock file for display " << display;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    ASSERT_TRUE(comm >> name) << "no process " << pid;
    EXPECT_EQ(name, "Xvfb");
    const auto neighbour = testkit::run("Xvfb :" + number + " -screen 0 640x480x24 -nolisten tcp 2>&1", 60);
    EXPECT_EQ(neighbour.status, 1) << neighbour.output;
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ScreenOfDisplay(d, 0)->width, 640);
    XCloseDisplay(d);
}

}  // namespace
