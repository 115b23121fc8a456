// Full screen on the SDL backend under desktops of several sizes: the page fills its scaled
// size exactly between even bars, the pointer maps back onto it, and full screen left for a
// window while the window is off the screen comes back as a framed window where it was.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/window.h"
#include "host/sdl/sdl_host.h"
#include "platform/files/files.h"
#include "platform/input/cursor.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/system/app_info.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "testkit/testkit.h"

#include "private_desktop.h"
#include "script/script_state.h"
#include "engine/engine_state.h"

// X last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

constexpr const char* kTitle = "gsx-sdl-display-test";

Window findTitled(Display* d, Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::string(name) == kTitle;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = findTitled(d, kids[i]);
        if (kids) XFree(kids);
    }
    return found;
}

class SdlDisplayOn : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string why;
        if (!desktop.start(why, GetParam())) GTEST_SKIP() << why;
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
        ENGresetState();
        gScript.vars.fill(0);
        gPlatform.appTitle = kTitle;
        SYSsaveWindowPos(150, 40);
        ASSERT_TRUE(SYScreateWindow());
        SYSshowWindow();
        INPinit();
        gEngine.gameStarted = gPlatform.engineRunning = 1;
        ASSERT_TRUE(pumpUntil([&] { return (win = findTitled(x, DefaultRootWindow(x))) != 0 && viewable(); }));
        ASSERT_TRUE(framedAtHome());
    }
    void TearDown() override {
        if (host::installed()) {
            PLTresetState();
            host::display().destroy();
            host::uninstall();
        }
        if (x) XCloseDisplay(x);
    }
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            host::Event e;
            while (host::events().poll(e)) SYSwindowProc(e);
            INPupdateFrame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }
    void xdotool(const std::string& args) {
        const auto r = testkit::run("xdotool " + args, 20);
        ASSERT_EQ(r.status, 0) << args << ": " << r.output;
    }
    bool viewable() {
        XWindowAttributes a;
        return XGetWindowAttributes(x, win, &a) && a.map_state == IsViewable;
    }
    // The frame the window manager drew around the window: left, right, top, bottom.
    std::vector<long> frameExtents() {
        Atom type;
        int format;
        unsigned long n = 0, left;
        unsigned char* data = nullptr;
        std::vector<long> v;
        if (XGetWindowProperty(x, win, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                               &format, &n, &left, &data) == Success &&
            data && n == 4)
            v.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + 4);
        if (data) XFree(data);
        return v;
    }
    // Shown in a window with its frame and caption, the frame's corner at the remembered
    // (150, 40): the client area sits inside the frame from there.
    bool framedAtHome() {
        return pumpUntil([&] {
            const auto f = frameExtents();
            if (!viewable() || f.size() != 4 || f[2] <= 0) return false;
            XWindowAttributes a;
            XGetWindowAttributes(x, win, &a);
            int rx = 0, ry = 0;
            Window child;
            XTranslateCoordinates(x, win, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
            return a.width == 800 && a.height == 600 && rx == 150 + f[0] && ry == 40 + f[2];
        });
    }
    bool fullScreenShown() {
        int sw = DisplayWidth(x, DefaultScreen(x)), sh = DisplayHeight(x, DefaultScreen(x));
        return pumpUntil([&] {
            XWindowAttributes a;
            return gPlatform.fullScreen == 1 && gEngine.modeSwitchPending == 0 && viewable() &&
                   XGetWindowAttributes(x, win, &a) && a.width == sw && a.height == sh;
        });
    }
    void altReturn() {
        xdotool("windowactivate --sync " + std::to_string(win));
        xdotool("key alt+Return");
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

// In full screen the window goes off the screen, to another workspace or minimised: the game
// leaves full screen as on any loss of the foreground, and when the window is shown again it
// is a window with its frame and caption at its remembered place.
TEST_P(SdlDisplayOn, FullScreenLeftWhileOffTheScreenComesBackFramedWhereItWas) {
    struct Case {
        const char* name;
        std::string away, back;
    };
    const std::string w = std::to_string(win);
    const Case cases[] = {{"another workspace", "set_desktop 1", "set_desktop 0"},
                          {"minimised", "windowminimize --sync " + w, "windowactivate --sync " + w}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        altReturn();
        ASSERT_TRUE(fullScreenShown());
        xdotool(c.away);
        EXPECT_TRUE(pumpUntil([] { return gPlatform.fullScreen == 0 && gEngine.modeSwitchPending == 0; }));
        EXPECT_TRUE(pumpUntil([&] { return !viewable(); }));
        xdotool(c.back);
        EXPECT_TRUE(framedAtHome()) << "frame top " << (frameExtents().size() == 4 ? frameExtents()[2] : -1);
        EXPECT_EQ(SAVgetGlobalFlag(21), 0);
    }
}

// The page at full screen: its scaled width (or height) to the pixel, even bars, its first and
// last columns and rows on the screen, and the pointer over them read back as the page's
// edges.
TEST_P(SdlDisplayOn, FullScreenFillsTheScaledPageExactlyAndThePointerMapsBack) {
    const int sw = DisplayWidth(x, DefaultScreen(x)), sh = DisplayHeight(x, DefaultScreen(x));
    // 800 x 600 at the largest scale that fits, rounded to the pixel, centred.
    int pw = sw, ph = sh;
    if (800LL * sh <= 600LL * sw) pw = int((800LL * sh * 2 + 600) / 1200);
    else ph = int((600LL * sw * 2 + 800) / 1600);
    const int px = (sw - pw) / 2, py = (sh - ph) / 2;
    altReturn();
    ASSERT_TRUE(fullScreenShown());
    // White, with a red first column and row and a blue last column and row.
    std::vector<uint8_t> page(800 * 600 * 4, 0xFF);
    for (int yy = 0; yy < 600; ++yy)
        for (int xx = 0; xx < 800; ++xx) {
            uint8_t* p = page.data() + (size_t(yy) * 800 + size_t(xx)) * 4;
            if (xx == 0 || yy == 0) p[0] = p[1] = 0;           // B G R: red
            else if (xx == 799 || yy == 599) p[1] = p[2] = 0;  // blue
        }
    auto red = [](uint32_t p) { return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40; };
    auto blue = [](uint32_t p) { return (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p >> 16) < 0x40; };
    const int midX = px + pw / 2, midY = py + ph / 2;
    ASSERT_TRUE(pumpUntil([&] {
        host::display().present(host::PageView{page.data(), 800, 600, 800 * 4}, {}, 0, 0);
        return red(screenPixel(px, midY));
    })) << std::hex
        << screenPixel(px, midY);
    EXPECT_TRUE(blue(screenPixel(px + pw - 1, midY))) << std::hex << screenPixel(px + pw - 1, midY);
    EXPECT_TRUE(red(screenPixel(midX, py))) << std::hex << screenPixel(midX, py);
    EXPECT_TRUE(blue(screenPixel(midX, py + ph - 1))) << std::hex << screenPixel(midX, py + ph - 1);
    EXPECT_EQ(screenPixel(midX, midY), 0xFFFFFFu);
    if (px > 0) {
        EXPECT_EQ(screenPixel(px - 1, midY), 0u);
        EXPECT_EQ(screenPixel(px + pw, midY), 0u);
        EXPECT_EQ(sw - (px + pw), px) << "the bars are even";
    }
    if (py > 0) {
        EXPECT_EQ(screenPixel(midX, py - 1), 0u);
        EXPECT_EQ(screenPixel(midX, py + ph), 0u);
        EXPECT_EQ(sh - (py + ph), py) << "the bars are even";
    }
    struct Point {
        int sx, sy, x, y;
    };
    for (const Point& p : {Point{px, midY, 0, 300}, Point{px + pw - 1, midY, 799, 300}, Point{midX, py, 400, 0},
                           Point{midX, py + ph - 1, 400, 599}, Point{midX, midY, 400, 300}}) {
        xdotool("mousemove " + std::to_string(p.sx) + " " + std::to_string(p.sy));
        EXPECT_TRUE(pumpUntil([&] { return gPlatform.input.mouseX == p.x && gPlatform.input.mouseY == p.y; }))
            << p.sx << "," << p.sy << " read " << gPlatform.input.mouseX << "," << gPlatform.input.mouseY << " want "
            << p.x << "," << p.y;
    }
}

// A request the display refuses (one about a window the desktop has just taken down) is
// reported and survived: ended there, the process would tear its host down from the window's
// thread under the game's, which still runs.
TEST(SdlDisplayRefused, ARefusedRequestDoesNotEndTheProcess) {
    PrivateDesktop desktop;
    std::string why;
    if (!desktop.start(why)) GTEST_SKIP() << why;
    EXPECT_EXIT(
        {
            std::string error;
            auto h = host::makeSdlHost(error);
            if (!h) std::_Exit(2);
            Display* d = XOpenDisplay(nullptr);
            if (!d) std::_Exit(3);
            XMapWindow(d, 0x1ffffff0);  // no such window
            XSync(d, False);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, SdlDisplayOn, ::testing::Values("1280x720", "2560x1440", "1024x768"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
