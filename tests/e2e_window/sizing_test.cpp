// The window the player sizes, on a screen of its own (an Xvfb started here), bare and under
// each window manager at hand: sized as a drag sizes it (xdotool windowsize) and maximised, the
// page drawn scaled and centred between black bars, a click at a scaled point reaching its page
// point, the game's box centred and scaled with the page; Alt+2 and Alt+1; the first window
// of a high-density desktop; the size brought back at the next start, and fitted to a smaller
// screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop_script.h"
#include "testkit/frame.h"
#include "testkit/game_run.h"
#include "testkit/played_input.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldens = testkit::sourceDir() / "tests" / "data" / "window";

bool have(const std::string& programs) {
    std::string need = "true";
    std::istringstream in(programs);
    for (std::string p; in >> p;) need += " && command -v " + p;
    return testkit::run(need + " >/dev/null", 10).status == 0;
}

// The page: dark blue with a red square at its top-left corner, a green one at its bottom-right,
// a white target of 20 x 20 at 600,450 (character 1). A left click on the target shows a yellow
// square over the red one; S shows a box; D ends the game. Global saving is on, so the window's
// size is kept.
const std::string kGame =
    ":start\nISaveGbl\nSMake 2, 800, 600\nSFillR 2, 0, 0, -1, -1, 0xFF204080\nSFillR 2, 0, 0, 100, 100, 0xFFFF0000\n"
    "SFillR 2, 700, 500, 100, 100, 0xFF00FF00\nCMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n"
    "SMake 3, 20, 20\nSFillR 3, 0, 0, -1, -1, 0xFFFFFFFF\nCMake 1, 3, 0, 0, 20, 20, 600, 450\nCShow 1, 1\n"
    "SMake 4, 100, 100\nSFillR 4, 0, 0, -1, -1, 0xFFFFFF00\nCMake 2, 4, 0, 0, 100, 100, 0, 0, 0, -50\n"
    ":loop\nKeyJump 0x10 0 \"hit\"\nKeyJump 0x1000, 0, \"box\"\nKeyJump 0x2000, 0, \"done\"\nWait 1\nJump \"loop\"\n"
    ":hit\nMChkChr 20 1\nIf @20 == 0 \"loop\"\nCShow 2, 1\nWait 1\nJump \"loop\"\n"
    ":box\nRegSetStr 100, 50, \"Go on?\"\nMsgBox 0x0200, 100, 200\nWait 1\nJump \"loop\"\n:done\nGameEnd 0\n";

// The page fitted into a client area of w x h, as the window draws it: x, y, width, height.
struct Fit {
    int x, y, w, h;
};
Fit fitted(int w, int h) {
    Fit f{0, 0, w, h};
    if (800LL * h <= 600LL * w) f.w = int(std::min<long long>(w, (2LL * 800 * h + 600) / 1200));
    else f.h = int(std::min<long long>(h, (2LL * 600 * w + 800) / 1600));
    f.x = (w - f.w) / 2;
    f.y = (h - f.h) / 2;
    return f;
}
// The window pixel a page point falls in.
int toWindow(int page, int offset, int scaled, int size) {
    return offset + int((2LL * page + 1) * scaled / (2 * size));
}

// Shell functions over the game's window $win (desktop_script.h starts the screen):
//   geo         prints "W H" of its client area
//   sized W H   waits until it is W x H
//   colour X Y  prints the colour it shows at X, Y (RRGGBB)
//   shows X Y C waits until it shows C there
//   settled     waits until what it shows has stayed the same for half a second
//   snap NAME   writes what it shows to NAME.png in the scratch folder
//   gamewin     the game's window ($pid's) once it is shown; fails at once if the game ended
//   nowindow    says why gamewin failed (desktop_script.h)
std::string functions(const std::string& dir) {
    return desktopStartFunction(dir) + "xwin='" XWIN_PATH "'\n" +
           "geo() { xwininfo -id $win | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'; }\n"
           "sized() { for i in $(seq 100); do [ \"$(geo)\" = \"$1 $2\" ] && return 0; sleep 0.1; done; "
           "echo \"notsized $1 $2 $(geo)\"; return 1; }\n"
           "colour() { \"$xwin\" pixel $win $1 $2; }\n"
           "shows() { for i in $(seq 100); do [ \"$(colour $1 $2)\" = \"$3\" ] && return 0; sleep 0.1; done; "
           "echo \"noshow $1 $2 $3 $(colour $1 $2)\"; return 1; }\n"
           "differs() { for i in $(seq 100); do [ \"$(colour $1 $2)\" != \"$3\" ] && return 0; sleep 0.1; done; "
           "echo \"noshow $1 $2 not $3\"; return 1; }\n"
           "settled() { last=; same=0; for i in $(seq 100); do now=\"$(geo) $(\"$xwin\" hash $win)\"; "
           "if [ \"$now\" = \"$last\" ]; then same=$((same + 1)); [ $same -ge 5 ] && return 0; else same=0; fi; "
           "last=$now; sleep 0.1; done; return 1; }\n"
           "snap() { echo \"snap $1 $(geo)\"; import -window $win '" +
           dir + "'/$1.png; }\n" +
           "gamewin() { for i in $(seq 160); do w=$(xdotool search --onlyvisible --name '^gsx$' 2>/dev/null | head -1)\n"
           "  [ -n \"$w\" ] && { echo $w; return 0; }; kill -0 $pid 2>/dev/null || return 1; sleep 0.25; done; "
           "return 1; }\n"
           "focus() { if [ -n \"$wm\" ] && timeout 10 xdotool windowactivate --sync $win 2>/dev/null; then :; "
           "else timeout 10 xdotool windowfocus --sync $win; fi; }\n"
           "ended() { for i in $(seq 80); do kill -0 $1 2>/dev/null || return 0; sleep 0.25; done; kill $1; return 1; "
           "}\n"
           "export GSX_LOCK_DIR='" +
           dir + "/run' SDL_AUDIODRIVER=dummy HOME='" + dir + "' glog='" + dir +
           "/game.log'\nmkdir -p \"$GSX_LOCK_DIR\"\nunset WAYLAND_DISPLAY\n" + noWindowFunction();
}

// Starts the desktop named on the screen `desktop` started bare: a window manager (desktop_script.h),
// or weston with Xwayland (the game runs on X11 through Xwayland, DISPLAY its display from then
// on, weston's own pid in $wm). Weston places X windows itself and takes no move request, so its
// output is large enough for the centred window to grow to 1600 x 1200 where it stands.
std::string startDesktop(const std::string& name, const std::string& dir) {
    if (name == "bare") return "";
    if (name != "xwayland") return managerStartFunction(dir, XWIN_PATH) + "manager " + name + " || exit 1\n";
    return "export XDG_RUNTIME_DIR='" + dir + "/xdg'; mkdir -p \"$XDG_RUNTIME_DIR\"; chmod 700 \"$XDG_RUNTIME_DIR\"\n" +
           "weston --backend=x11-backend.so --socket=gsx-xw --width=2560 --height=1900 --xwayland --idle-time=0 "
           "--log='" +
           dir +
           "/weston.log' >/dev/null 2>&1 & wm=$!\n"
           "n=; for i in $(seq 300); do n=$(sed -n 's/.*xserver listening on display :\\([0-9]*\\).*/\\1/p' '" +
           dir +
           "/weston.log' 2>/dev/null); [ -n \"$n\" ] && break; sleep 0.1; done\n"
           "[ -n \"$n\" ] || { echo nomanager xwayland; exit 1; }\n"
           "export DISPLAY=:$n\n"
           "for i in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done\n";
}

// The rectangle (left, top, right, bottom) where two pictures of one size differ; empty when
// they do not.
std::vector<int> changed(const testkit::Frame& a, const testkit::Frame& b) {
    int l = a.width, t = a.height, r = 0, bt = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), bt = std::max(bt, y + 1);
    if (r == 0) return {};
    return {l, t, r, bt};
}

struct Desktop {
    const char* name;  // "bare", a window manager, or "xwayland" (weston's X server)
    const char* needs;
    bool maximises;  // the desktop takes a maximise request
};
void PrintTo(const Desktop& d, std::ostream* out) { *out << d.name; }

// What each desktop can do: twm and a bare screen have no maximise; i3 has none either, its
// windows tiled at its own size or floating at the size asked, and is checked at both.
const Desktop kDesktops[] = {{"bare", "", false},          {"openbox", "openbox", true},
                             {"fluxbox", "fluxbox", true}, {"twm", "twm", false},
                             {"icewm", "icewm", true},     {"xfwm4", "xfwm4 dbus-run-session", true},
                             {"i3", "i3 i3-msg", false},   {"xwayland", "weston Xwayland", true}};

class SizedBy : public testing::TestWithParam<Desktop> {};

// The window sized by the desktop: at 1600 x 1200 the page fills it at twice its size, at an
// odd 1001 x 657 it is scaled to 876 x 657 between bars of 62 and 63; both as their goldens,
// the same on every desktop. A click at the target's scaled place reaches it; the box is
// centred on the page and twice its size at 1600 x 1200; maximised, or tiled by i3, the page
// fills the middle of the desktop's size between even bars, the box centred and scaled with
// it; Alt+1 brings the window back to 800 x 600.
TEST_P(SizedBy, TheWindowSizedByTheDesktopShowsThePageScaledAndCentred) {
    const Desktop& desk = GetParam();
    if (!have("Xvfb xdotool xwininfo xprop import")) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, xprop, import";
    if (*desk.needs && !have(desk.needs)) GTEST_SKIP() << "needs " << desk.needs;
    const std::string name = desk.name;
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", kGame);
    const std::string d = game.path().string();
    const Fit big = fitted(1600, 1200), odd = fitted(1001, 657);
    auto at = [](const Fit& f, int px, int py) {
        return std::to_string(toWindow(px, f.x, f.w, 800)) + " " + std::to_string(toWindow(py, f.y, f.h, 600));
    };
    std::string body =
        "cd '" + d + "' || exit 1\n" + functions(d) + "desktop " +
        std::string(name == "xwayland" ? "2600x2000" : "1920x1440") + " bare || exit 1\n" +
        startDesktop(name == "i3" ? "i3float" : name, d) +
        testkit::playCommand(game.path(), {.vars = false, .headless = false}) +
        " >\"$glog\" 2>&1 & pid=$!\n"
        "win=$(gamewin) || { nowindow; exit 1; }\n"
        "sized 800 600; shows 50 50 ff0000; settled; snap one\n"
        "focus; xdotool key s; differs 400 300 204080; settled; snap onebox\n"
        "focus; xdotool key Return; shows 400 300 204080\n"
        // Its corner near the screen's, so that all of it is on the screen once sized.
        "timeout 10 xdotool windowmove --sync $win 40 40; timeout 10 xdotool windowsize --sync $win 1600 1200\n"
        "sized 1600 1200\n"
        "shows " +
        at(big, 95, 95) + " ff0000; shows " + at(big, 705, 505) +
        " 00ff00\n"
        // A desktop may take a first click to focus the window: clicked until it reaches
        // the game, three times at most. A click the pointer's mapping misses never does.
        "focus; for n in 1 2 3; do xdotool mousemove --window $win " +
        at(big, 610, 460) + " click 1\n  for i in $(seq 20); do [ \"$(colour " + at(big, 50, 50) +
        ")\" = ffff00 ] && break 2; sleep 0.1; done; done\n"
        "shows " +
        at(big, 50, 50) +
        " ffff00 && echo hit\nsettled; snap big\n"
        "focus; xdotool key s; differs 800 600 204080; settled; snap bigbox\n"
        "focus; xdotool key Return; shows 800 600 204080\n"
        "timeout 10 xdotool windowsize --sync $win 1001 657; sized 1001 657\n"
        "shows " +
        at(odd, 95, 95) + " ffff00; shows " + at(odd, 705, 505) + " 00ff00; settled; snap odd\n";
    // i3 tiles: the window given back to its tiling fills the screen at i3's own size, then
    // floats again.
    if (name == "i3")
        body +=
            "i3-msg -q '[id='$win'] floating disable'\n"
            "for i in $(seq 100); do set -- $(geo); [ $1 -gt 1600 ] && break; sleep 0.1; done\n"
            "settled; echo \"tile $(geo)\"; snap tile\n"
            "set -- $(geo); focus; xdotool key s; differs $(($1 / 2)) $(($2 / 2)) 204080; settled; snap tilebox\n"
            "focus; xdotool key Return; shows $(($1 / 2)) $(($2 / 2)) 204080; settled\n"
            "i3-msg -q '[id='$win'] floating enable'\n";
    if (desk.maximises)
        body +=
            "\"$xwin\" maximise $win\n"
            "for i in $(seq 100); do set -- $(geo); [ $1 -gt 1600 ] && break; sleep 0.1; done\n"
            "settled; echo \"max $(geo)\"; snap max\n";
    body +=
        "focus; xdotool key alt+1; sized 800 600 && echo one\n"
        "focus; xdotool key d; ended $pid; wait $pid; echo \"exit $?\"\n";
    const auto r = testkit::run(body, 180);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* fault : {"nowindow", "notsized", "noshow"})
        EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("hit"), std::string::npos) << "the click at the scaled target\n" << r.output;
    EXPECT_NE(r.output.find("\none\n"), std::string::npos) << "Alt+1\n" << r.output;
    EXPECT_NE(r.output.find("exit 0"), std::string::npos) << r.output;

    const auto one = testkit::readFrame(game / "one.png"), oneBox = testkit::readFrame(game / "onebox.png"),
               bigF = testkit::readFrame(game / "big.png"), bigBox = testkit::readFrame(game / "bigbox.png"),
               oddF = testkit::readFrame(game / "odd.png");
    ASSERT_TRUE(one && oneBox && bigF && bigBox && oddF) << r.output;
    ASSERT_EQ(bigF.width, 1600) << r.output;
    ASSERT_EQ(bigF.height, 1200) << r.output;
    ASSERT_EQ(oddF.width, 1001) << r.output;
    ASSERT_EQ(oddF.height, 657) << r.output;
    // The goldens are the desktop's pictures alike: the page as the window draws it.
    if (!testkit::updatingGoldens() || name == "bare") {
        testkit::expectGolden(bigF, testkit::readFile(game / "big.png"), kGoldens / "sized_1600x1200.png");
        testkit::expectGolden(oddF, testkit::readFile(game / "odd.png"), kGoldens / "sized_1001x657.png");
    }
    // Bars: black beside the odd size's page, none at 1600 x 1200.
    EXPECT_EQ(oddF.pixel(odd.x - 1, 300), 0u);
    EXPECT_EQ(oddF.pixel(odd.x + odd.w, 300), 0u);
    EXPECT_NE(oddF.pixel(odd.x, 300), 0u);
    EXPECT_EQ(1001 - (odd.x + odd.w) - odd.x, 1) << "the bars even, to the pixel";
    // The box: what it changed at 1x, and at 2x twice that, centred on the page.
    const auto b1 = changed(one, oneBox), b2 = changed(bigF, bigBox);
    ASSERT_EQ(b1.size(), 4u);
    ASSERT_EQ(b2.size(), 4u);
    EXPECT_NEAR(b1[0] + b1[2], 800, 1);
    EXPECT_NEAR(b1[1] + b1[3], 600, 1);
    EXPECT_NEAR(b2[0] + b2[2], 1600, 2);
    EXPECT_NEAR(b2[1] + b2[3], 1200, 2);
    EXPECT_NEAR(b2[2] - b2[0], 2 * (b1[2] - b1[0]), 3);
    EXPECT_NEAR(b2[3] - b2[1], 2 * (b1[3] - b1[1]), 3);
    // The page scaled into a client area of the desktop's choosing (maximised, or i3's tile):
    // centred between even bars, the box centred on it and scaled with it.
    auto chosenSize = [&](const char* word, const char* picture, const char* withBox) {
        const auto size = testkit::wordLines(r.output, word);
        ASSERT_EQ(size.size(), 1u) << r.output;
        ASSERT_EQ(size[0].size(), 2u) << r.output;
        const int cw = size[0][0], ch = size[0][1];
        EXPECT_GT(cw, 1600) << r.output;
        const auto m = testkit::readFrame(game / picture);
        ASSERT_EQ(m.width, cw);
        ASSERT_EQ(m.height, ch);
        const Fit f = fitted(cw, ch);
        EXPECT_EQ(m.pixel(toWindow(50, f.x, f.w, 800), toWindow(50, f.y, f.h, 600)), 0xFFFF00u);
        EXPECT_EQ(m.pixel(toWindow(750, f.x, f.w, 800), toWindow(550, f.y, f.h, 600)), 0x00FF00u);
        if (f.x > 0) {
            EXPECT_EQ(m.pixel(f.x - 1, ch / 2), 0u);
            EXPECT_EQ(m.pixel(f.x + f.w, ch / 2), 0u);
            EXPECT_LE(std::abs(cw - (f.x + f.w) - f.x), 1);
        }
        if (f.y > 0) {
            EXPECT_EQ(m.pixel(cw / 2, f.y - 1), 0u);
            EXPECT_EQ(m.pixel(cw / 2, f.y + f.h), 0u);
        }
        if (!withBox) return;
        const auto boxed = testkit::readFrame(game / withBox);
        ASSERT_TRUE(boxed) << r.output;
        const auto b = changed(m, boxed);
        ASSERT_EQ(b.size(), 4u);
        EXPECT_NEAR(b[0] + b[2], cw, 2);
        EXPECT_NEAR(b[1] + b[3], ch, 2);
        EXPECT_NEAR(b[2] - b[0], (b1[2] - b1[0]) * f.w / 800.0, 3);
        EXPECT_NEAR(b[3] - b[1], (b1[3] - b1[1]) * f.h / 600.0, 3);
    };
    if (name == "i3") {
        SCOPED_TRACE("i3's tile");
        chosenSize("tile", "tile.png", "tilebox.png");
    }
    if (desk.maximises) {
        SCOPED_TRACE("maximised");
        chosenSize("max", "max.png", nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizing, SizedBy, testing::ValuesIn(kDesktops),
                         [](const testing::TestParamInfo<Desktop>& i) { return std::string(i.param.name); });

// On Wayland alone (weston on its x11 backend, on a private Xvfb; no DISPLAY for the game)
// nothing outside the compositor drives a window's frame, so the desktop that sizes the window
// is weston's kiosk shell, which gives it its whole output: 800 x 600, 1600 x 1200 and the odd
// 1001 x 657. What the output shows is the game's window: a click at the target's scaled place
// reaches it, the page is scaled and centred as on the X desktops (the same goldens), and the box
// is centred and scaled with the page.
TEST(Sizing, OnWaylandAloneTheWindowTheDesktopSizesShowsThePageScaledAndCentred) {
    if (!have("Xvfb xdotool xwininfo xprop import weston"))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, import, weston";
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", kGame);
    const std::string d = game.path().string();
    struct Output {
        int w, h;
    };
    const Output outputs[] = {{800, 600}, {1600, 1200}, {1001, 657}};
    std::string body = "cd '" + d + "' || exit 1\n" + functions(d) + "desktop 1920x1440 bare || exit 1\n" +
                       "export XDG_RUNTIME_DIR='" + d +
                       "/xdg'; mkdir -p \"$XDG_RUNTIME_DIR\"; chmod 700 \"$XDG_RUNTIME_DIR\"\n";
    for (const Output& o : outputs) {
        const Fit f = fitted(o.w, o.h);
        auto at = [&](int px, int py) {
            return std::to_string(toWindow(px, f.x, f.w, 800)) + " " + std::to_string(toWindow(py, f.y, f.h, 600));
        };
        const std::string size = std::to_string(o.w) + " " + std::to_string(o.h),
                          tag = std::to_string(o.w) + "x" + std::to_string(o.h);
        body +=
            "weston --backend=x11-backend.so --shell=kiosk-shell.so --socket=gsx-wl --width=" + std::to_string(o.w) +
            " --height=" + std::to_string(o.h) +
            " --idle-time=0 >/dev/null 2>&1 & wm=$!\n"
            "for i in $(seq 300); do [ -S \"$XDG_RUNTIME_DIR/gsx-wl\" ] && break; sleep 0.1; done\n"
            "win=; for i in $(seq 100); do win=$(xwininfo -root -tree | awk '/\"Weston Compositor/ {print $1; "
            "exit}'); [ -n \"$win\" ] && break; sleep 0.1; done\n"
            "[ -n \"$win\" ] || { echo nooutput; exit 1; }\n"
            "win=$((win))\n"
            // The screen's keyboard goes to the output once, before the game's window is there,
            // and stays: moved later, it would take the keyboard from the game and give it back
            // (the game then passes over the keys of its first second back), and weston may
            // miss the giving back and keep the keyboard from the game for good.
            "timeout 10 xdotool windowfocus --sync $win || { echo nofocus; exit 1; }\n"
            "( unset DISPLAY; WAYLAND_DISPLAY=gsx-wl " +
            testkit::playCommand(game.path(), {.vars = false, .headless = false}) +
            " >/dev/null 2>&1 ) & pid=$!\n"
            "key() { xdotool key $1; }\n"
            "sized " +
            size + "; shows " + at(50, 50) + " ff0000; shows " + at(750, 550) +
            " 00ff00\n"
            // Clicked until the click reaches the game, three times at most: the compositor may
            // take the first to give the pointer to the window.
            "for n in 1 2 3; do xdotool mousemove --window $win " +
            at(611, 461) + "; xdotool mousemove --window $win " + at(610, 460) +
            " click 1\n  for i in $(seq 20); do [ \"$(colour " + at(50, 50) +
            ")\" = ffff00 ] && break 2; sleep 0.1; done; done\n"
            "shows " +
            at(50, 50) + " ffff00 && echo \"hit " + std::to_string(o.w) + "\"\nsettled; snap page" + tag +
            "\nkey s; differs " + at(400, 300) + " 204080; settled; snap box" + tag + "\nkey Return; shows " +
            at(400, 300) + " 204080\n";
        body +=
            "key d; ended $pid; wait $pid; echo \"exit $?\"\n"
            "kill $wm; wait $wm; wm=\n"
            "for i in $(seq 100); do [ -S \"$XDG_RUNTIME_DIR/gsx-wl\" ] || break; sleep 0.1; done\n";
    }
    const auto r = testkit::run(body, 240);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* fault : {"nooutput", "nofocus", "notsized", "noshow"})
        EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
    EXPECT_EQ(testkit::wordLines(r.output, "hit"), (std::vector<std::vector<int>>{{800}, {1600}, {1001}}))
        << "the click at the target's scaled place\n"
        << r.output;
    EXPECT_EQ(testkit::wordLines(r.output, "exit"), (std::vector<std::vector<int>>{{0}, {0}, {0}})) << r.output;
    const auto one = testkit::readFrame(game / "page800x600.png"), oneBox = testkit::readFrame(game / "box800x600.png");
    ASSERT_TRUE(one && oneBox) << r.output;
    const auto b1 = changed(one, oneBox);
    ASSERT_EQ(b1.size(), 4u);
    EXPECT_NEAR(b1[0] + b1[2], 800, 1);
    EXPECT_NEAR(b1[1] + b1[3], 600, 1);
    for (const Output& o : outputs) {
        const std::string tag = std::to_string(o.w) + "x" + std::to_string(o.h);
        SCOPED_TRACE(tag);
        const auto page = testkit::readFrame(game / ("page" + tag + ".png")),
                   boxed = testkit::readFrame(game / ("box" + tag + ".png"));
        ASSERT_TRUE(page && boxed) << r.output;
        ASSERT_EQ(page.width, o.w);
        ASSERT_EQ(page.height, o.h);
        // The page's squares where the X desktops' goldens have them (the renderer there may
        // smooth their edges otherwise), the yellow one the click showed over the red.
        const Fit f = fitted(o.w, o.h);
        auto at = [&](int px, int py) { return page.pixel(toWindow(px, f.x, f.w, 800), toWindow(py, f.y, f.h, 600)); };
        EXPECT_EQ(at(50, 50), 0xFFFF00u);
        EXPECT_EQ(at(750, 550), 0x00FF00u);
        EXPECT_EQ(at(400, 300), 0x204080u);
        EXPECT_EQ(at(610, 460), 0xFFFFFFu);
        EXPECT_EQ(at(5, 595), 0x204080u);
        EXPECT_EQ(at(795, 5), 0x204080u);
        if (f.x > 0) {
            EXPECT_EQ(page.pixel(f.x - 1, o.h / 2), 0u);
            EXPECT_EQ(page.pixel(f.x + f.w, o.h / 2), 0u);
            EXPECT_LE(std::abs(o.w - (f.x + f.w) - f.x), 1);
        }
        const auto b = changed(page, boxed);
        ASSERT_EQ(b.size(), 4u);
        EXPECT_NEAR(b[0] + b[2], o.w, 2);
        EXPECT_NEAR(b[1] + b[3], o.h, 2);
        EXPECT_NEAR(b[2] - b[0], (b1[2] - b1[0]) * f.w / 800.0, 3);
        EXPECT_NEAR(b[3] - b[1], (b1[3] - b1[1]) * f.h / 600.0, 3);
    }
}

// Sets the X resources as xrdb does (the root window's RESOURCE_MANAGER), through xrdb where it
// is installed. A bare server forgets them when its last client goes, as at a session's end: a
// client stays connected, as the session's own do.
const std::string kDpi192 =
    "xprop -root -spy >/dev/null 2>&1 & keep=$!; trap 'kill $keep $wm $bus $xvfb 2>/dev/null' EXIT\n"
    "if command -v xrdb >/dev/null; then printf 'Xft.dpi:\\t192\\n' | xrdb -nocpp -merge; "
    "else xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf 'Xft.dpi:\\t192\\n')\"; fi\n";

// A desktop of twice the ordinary density (Xft.dpi 192) opens the first window at twice the
// page; the same screen without it at the page's size.
TEST(Sizing, AHighDensityDesktopOpensTheWindowAtTwice) {
    if (!have("Xvfb xdotool xwininfo xprop openbox")) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, xprop, openbox";
    for (bool wm : {false, true}) {
        SCOPED_TRACE(wm ? "openbox" : "bare");
        testkit::TempDir game;
        testkit::writeFile(game / "_system.gks", kGame);
        const std::string d = game.path().string();
        const std::string play = testkit::playCommand(game.path(), {.vars = false, .headless = false});
        const std::string body = "cd '" + d + "' || exit 1\n" + functions(d) +
                                 (wm ? "desktop 1920x1440 || exit 1\n" : "desktop 1920x1440 bare || exit 1\n") +
                                 "for dpi in plain 192; do\n"
                                 "  [ $dpi = 192 ] && { " +
                                 kDpi192 + " }\n  " + play +
                                 " >\"$glog\" 2>&1 & pid=$!\n"
                                 "  win=$(gamewin) || { nowindow; exit 1; }\n"
                                 "  settled; echo \"$dpi $(geo)\"\n"
                                 "  focus; xdotool key d; ended $pid; wait $pid; echo \"exit $?\"\n"
                                 "done\n";
        const auto r = testkit::run(body, 120);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("nowindow"), std::string::npos) << r.output;
        EXPECT_EQ(testkit::wordLines(r.output, "plain"), (std::vector<std::vector<int>>{{800, 600}})) << r.output;
        EXPECT_EQ(testkit::wordLines(r.output, "192"), (std::vector<std::vector<int>>{{1600, 1200}})) << r.output;
    }
}

// The size the window was left at comes back at the next start; on a smaller screen it is
// fitted into the screen, and the window is wholly on it.
TEST(Sizing, TheSizeComesBackAtTheNextStartFittedToASmallerScreen) {
    if (!have("Xvfb xdotool xwininfo xprop openbox")) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, xprop, openbox";
    for (bool wm : {false, true}) {
        SCOPED_TRACE(wm ? "openbox" : "bare");
        testkit::TempDir game;
        testkit::writeFile(game / "_system.gks", kGame);
        const std::string d = game.path().string();
        const std::string play = testkit::playCommand(game.path(), {.vars = false, .headless = false});
        const std::string screen = wm ? "" : " bare";
        const std::string run = play + " >\"$glog\" 2>&1 & pid=$!\nwin=$(gamewin) || { nowindow; exit 1; }\n";
        const std::string end = "focus; xdotool key d; ended $pid; wait $pid; echo \"exit $?\"\n";
        const std::string body =
            "cd '" + d + "' || exit 1\n" + functions(d) + "desktop 1920x1440" + screen + " || exit 1\n" + run +
            "settled; xdotool windowmove --sync $win 40 40; xdotool windowsize --sync $win 1200 900; sized 1200 900; settled\n" +
            end + run + "settled; echo \"back $(geo)\"\n" + end +
            "kill $wm $xvfb 2>/dev/null; wait $wm $xvfb 2>/dev/null\n"
            "desktop 1024x768" +
            screen + " || exit 1\n" + run +
            "settled; echo \"small $(geo) $(xwininfo -id $win | awk '/Absolute upper-left X/ {x=$4} "
            "/Absolute upper-left Y/ {y=$4} END {print x, y}')\"\n" +
            end;
        const auto r = testkit::run(body, 180);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("nowindow"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("notsized"), std::string::npos) << r.output;
        EXPECT_EQ(testkit::wordLines(r.output, "back"), (std::vector<std::vector<int>>{{1200, 900}})) << r.output;
        const auto small = testkit::wordLines(r.output, "small");
        ASSERT_EQ(small.size(), 1u) << r.output;
        ASSERT_EQ(small[0].size(), 4u) << r.output;
        const int w = small[0][0], h = small[0][1], x = small[0][2], y = small[0][3];
        EXPECT_GE(w, 800);
        EXPECT_GE(h, 600);
        EXPECT_LE(w, 1024);
        EXPECT_LE(h, 768);
        EXPECT_LT(h, 900) << "fitted";
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, 1024);
        EXPECT_LE(y + h, 768);
        EXPECT_EQ(testkit::wordLines(r.output, "exit").size(), 3u) << r.output;
    }
}

}  // namespace
