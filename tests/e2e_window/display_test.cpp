// The runtime on desktops of its own (Xvfb with openbox, one per run, of the size a case asks
// for): a desktop that goes away under the game, no desktop at all, and the game's own
// message box over full screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "desktop_script.h"
#include "testkit/game_run.h"

namespace {

bool haveDesktopTools() {
    return testkit::run("command -v Xvfb && command -v openbox && command -v xdotool && command -v xprop", 10).status ==
           0;
}

// Shell functions for the scripts below:
//   desktop WxH   starts Xvfb and openbox, exports DISPLAY, sets $xvfb and $wm (their pids;
//                 see desktop_script.h)
//   gamewin       the game's window once it is shown (waits up to 20 s)
//   rooted WIN    waits up to 20 s for WIN to be a window of the root (the manager gave it back)
//   gone FILE     waits up to 10 s for FILE (where a run writes its status) to be written;
//                 prints the milliseconds it took
std::string desktopFunctions(const testkit::TempDir& scratch) {
    const std::string dir = scratch.path().string();
    return desktopStartFunction(dir) +
           "gamewin() {\n"
           "  for i in $(seq 80); do w=$(xdotool search --onlyvisible --name '^gsx$' 2>/dev/null | head -1)\n"
           "    [ -n \"$w\" ] && { echo $w; return 0; }; sleep 0.25; done; return 1\n"
           "}\n"
           "rooted() {\n"
           "  for i in $(seq 80); do xwininfo -children -id $1 2>/dev/null | grep -q 'Parent window id: .*(the root' "
           "&& return 0; sleep 0.25; done; echo unrooted\n"
           "}\n"
           "gone() {\n"
           "  t0=$(date +%s%N)\n"
           "  for i in $(seq 500); do [ -s \"$1\" ] && break; sleep 0.02; done\n"
           "  echo $(( ($(date +%s%N) - t0) / 1000000 ))\n"
           "}\n"
           "export GSX_LOCK_DIR='" +
           dir + "/run' XDG_RUNTIME_DIR='" + dir +
           "/run' SDL_AUDIODRIVER=dummy\nmkdir -p \"$GSX_LOCK_DIR\"\n"
           "unset WAYLAND_DISPLAY\n";
}

// Words after each `key` in the output, in order.
std::vector<std::string> wordsAfter(const std::string& output, const std::string& key) {
    std::istringstream in(output);
    std::vector<std::string> found;
    std::string w;
    while (in >> w)
        if (w == key && in >> w) found.push_back(w);
    return found;
}

// The rest of the first line that starts with `key` and a space; "" when there is none.
std::string restOfLine(const std::string& output, const std::string& key) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// Ten times: the game runs on a desktop, the window manager ends (and gives the window back to
// the root) and then the X server. Each
// time the game ends within 2 s of the server with the status of a lost display, and leaves
// no lock behind: the next round's game starts and shows its window.
TEST(Display, TheGameEndsPromptlyWhenItsDesktopGoesAway) {
    if (!haveDesktopTools()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    testkit::TempDir scratch, game;
    testkit::writeFile(game / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n");
    const std::string gsx = "'" + testkit::builtProgram("gsx").string() + "' '" + game.path().string() + "'";
    const std::string script =
        desktopFunctions(scratch) + "st='" + (scratch / "status").string() +
        "'\nfor round in $(seq 10); do\n"
        "  desktop 1024x768 || exit 1\n"
        "  rm -f \"$st\"; (" +
        gsx + " 2>>'" + (scratch / "log").string() +
        "' & echo $! >\"$st.pid\"; wait $!; echo $? >\"$st\") & sub=$!\n"
        "  w=$(gamewin) || echo nowindow\n"
        "  kill $wm; wait $wm; rooted $w; kill $xvfb; wait $xvfb\n"
        "  echo \"ms $(gone \"$st\")\"\n"
        "  [ -s \"$st\" ] || kill -9 $(cat \"$st.pid\"); wait $sub; echo \"status $(cat \"$st\")\"\n"
        "  echo \"locks $(ls \"$GSX_LOCK_DIR\" | grep -c lock)\"\n"
        "done\n";
    const auto r = testkit::run(script, 280);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("nowindow"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("unrooted"), std::string::npos) << r.output;
    const auto ms = wordsAfter(r.output, "ms"), status = wordsAfter(r.output, "status"),
               locks = wordsAfter(r.output, "locks");
    ASSERT_EQ(ms.size(), 10u) << r.output;
    ASSERT_EQ(status.size(), 10u) << r.output;
    ASSERT_EQ(locks.size(), 10u) << r.output;
    for (size_t i = 0; i < ms.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        EXPECT_LT(std::stoi(ms[i]), 2000) << r.output;
        EXPECT_EQ(status[i], "5") << r.output;
        EXPECT_EQ(locks[i], "0") << r.output;
    }
    EXPECT_NE(testkit::readFile(scratch / "log").find("the connection to the display was lost"), std::string::npos);
}

// With no desktop (DISPLAY unset, or naming a server that is not there) the game does not
// run unseen: it ends at once with the status of a window that could not be made, says why,
// and holds no lock.
TEST(Display, WithoutADesktopTheGameEndsWithStatus5) {
    testkit::TempDir scratch, game;
    testkit::writeFile(game / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n");
    const std::string gsx = "'" + testkit::builtProgram("gsx").string() + "' '" + game.path().string() + "'";
    const std::string run = scratch.path().string() + "/run";
    // A display number no server has: no socket and no lock file for it.
    const std::string unused =
        "n=150; while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done\n";
    for (const std::string how : {"env -u DISPLAY", "env DISPLAY=:$n"}) {
        SCOPED_TRACE(how);
        const std::string script = unused + "mkdir -p '" + run + "'\nunset WAYLAND_DISPLAY\n" + how +
                                   " GSX_LOCK_DIR='" + run + "' SDL_AUDIODRIVER=dummy timeout 30 " + gsx +
                                   "; echo \"status $?\"\necho \"locks $(ls '" + run + "' | grep -c lock)\"\n";
        const auto r = testkit::run(script, 60);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(wordsAfter(r.output, "status"), std::vector<std::string>{"5"}) << r.output;
        EXPECT_EQ(wordsAfter(r.output, "locks"), std::vector<std::string>{"0"}) << r.output;
        EXPECT_NE(r.output.find("gsx: cannot open the display: no desktop to open the window on"), std::string::npos)
            << r.output;
    }
}

// In full screen the game's own message box (S raises it) is drawn in the game's window, which
// keeps the focus and full screen while it is up and after it is answered with Return. D ends
// the game, keeping in variable 116 whether the display switched after the box came up.
TEST(Display, TheGamesOwnMessageBoxKeepsFullScreen) {
    if (!haveDesktopTools()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    testkit::TempDir scratch, game;
    testkit::writeFile(game / "_system.gks",
                       ":loop\nKeyJump 0x1000, 0, \"box\"\nKeyJump 0x2000, 0, \"done\"\nWait 1\nJump \"loop\"\n"
                       ":box\n@31 = 0\nRegSetStr 200, 4, \"Probe box\"\nMsgBox 0x0201, 200, 114\n@117 = 1\nWait 1\n"
                       "Jump \"loop\"\n:done\n@116 = @31\n@118 = 1\nGameEnd 0\n");
    const std::string gsx = "'" + testkit::builtProgram("gsx").string() + "' '" + game.path().string() +
                            "' --dump-vars '" + (scratch / "vars").string() + "'";
    const std::string script =
        desktopFunctions(scratch) +
        "desktop 1280x720 || exit 1\n"
        "full() { xprop -id $w _NET_WM_STATE | grep -q FULLSCREEN && xwininfo -id $w | grep -q 'Width: 1280'; }\n"
        "" +
        gsx +
        " >/dev/null 2>&1 & pid=$!\n"
        "w=$(gamewin) || echo nowindow\n"
        "xdotool windowactivate --sync $w key alt+Return\n"
        "for i in $(seq 80); do full && break; sleep 0.25; done; full || echo notfull\n"
        "xdotool key s\n"
        // The box is drawn in the game's window: up once its caption bar shows, gone once it does not.
        "boxshown() { n=$('" XWIN_PATH
        "' count $w 2E4A72); [ \"${n:-0}\" -gt 0 ]; }\n"
        "for i in $(seq 80); do boxshown && break; sleep 0.25; done; boxshown || echo nobox\n"
        "full || echo notfullunderbox\n"
        "[ \"$(xdotool getwindowfocus)\" = \"$w\" ] || echo focuslost\n"
        "xdotool key Return\n"
        "for i in $(seq 80); do boxshown || break; sleep 0.25; done; boxshown && echo boxstayed\n"
        "full || echo notfullafterbox\n"
        "xdotool windowactivate --sync $w key d\n"
        "for i in $(seq 80); do kill -0 $pid 2>/dev/null || break; sleep 0.25; done\n"
        "kill $pid 2>/dev/null; wait $pid; echo \"status $?\"\n"
        "kill $wm $xvfb; wait $wm $xvfb\n";
    const auto r = testkit::run(script, 120);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* fault : {"nowindow", "notfull", "nobox", "focuslost", "boxstayed"})
        EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
    EXPECT_EQ(wordsAfter(r.output, "status"), std::vector<std::string>{"0"}) << r.output;
    const auto v = testkit::readVars(scratch / "vars");
    EXPECT_EQ(v[117], 1) << "the box was answered";
    EXPECT_EQ(v[118], 1) << "D ended the game";
    EXPECT_EQ(v[116], 0) << "the display switched after the box came up";
}

// On Wayland alone (weston on its x11 backend, on a private Xvfb; no DISPLAY for the game) the
// game opens with whatever renderer SDL can make there, plays to its end with status 0, and
// has its frame: the decoration plugin draws it in surfaces of its own, which the protocol
// log shows. The same run with the plugins out of reach (the control) has none.
TEST(Display, OnWaylandAloneTheGamePlaysToItsEndWithItsFrame) {
    if (!haveDesktopTools() || testkit::run("command -v weston >/dev/null", 10).status != 0)
        GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop and weston";
    testkit::TempDir scratch, game;
    testkit::writeFile(game / "_system.gks",
                       ":start\n@5 = 0\n:loop\nWait 1\n@5 = @5 + 1\nIf @5 < 60 \"loop\"\n@6 = 1\nGameEnd 0\n");
    const std::string d = scratch.path().string();
    const std::string play = "play() { ( unset DISPLAY; " +
                             std::string("env $1 WAYLAND_DEBUG=1 WAYLAND_DISPLAY=gsx-wl ") + "timeout 60 '" +
                             testkit::builtProgram("gsx").string() + "' '" + game.path().string() + "' --dump-vars '" +
                             d + "/vars'$2 2>'" + d +
                             "/err'$2; echo \"status$2 $?\" )\n"
                             "  echo \"frames$2 $(grep -c get_subsurface '" +
                             d + "/err'$2)\"; grep -q 'No plugins found' '" + d + "/err'$2 && echo \"noplugin$2\"; }\n";
    const std::string script =
        desktopFunctions(scratch) +
        "desktop 1024x768 bare || exit 1\n"
        "chmod 700 \"$XDG_RUNTIME_DIR\"\n"
        "weston --backend=x11-backend.so --socket=gsx-wl --width=900 --height=700 "
        "--idle-time=0 >/dev/null 2>&1 & weston=$!\n"
        "for i in $(seq 300); do [ -S \"$XDG_RUNTIME_DIR/gsx-wl\" ] && break; sleep 0.1; done\n" +
        play + "play GSX_PROBE=1 A\nplay LIBDECOR_PLUGIN_DIR=/nonexistent B\nkill $weston; wait $weston\n";
    const auto r = testkit::run(script, 180);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(wordsAfter(r.output, "statusA"), std::vector<std::string>{"0"}) << r.output;
    EXPECT_EQ(testkit::readVars(scratch / "varsA")[6], 1) << "the game played to its end\n" << r.output;
    const auto framesWith = wordsAfter(r.output, "framesA");
    ASSERT_EQ(framesWith.size(), 1u) << r.output;
    EXPECT_GT(std::stoi(framesWith[0]), 0) << "the frame's surfaces\n" << r.output;
    EXPECT_EQ(r.output.find("nopluginA"), std::string::npos) << r.output;
    // The control: the same game without the plugin plays too, with no frame.
    EXPECT_EQ(wordsAfter(r.output, "statusB"), std::vector<std::string>{"0"}) << r.output;
    EXPECT_EQ(wordsAfter(r.output, "framesB"), std::vector<std::string>{"0"}) << r.output;
    EXPECT_NE(r.output.find("nopluginB"), std::string::npos) << r.output;
}

// Under weston with Xwayland across two outputs (its x11 backend on a private Xvfb), the game
// runs on X11 through Xwayland and plays to its end with status 0; its box (S raises it) is
// drawn in the game's own window, and a click on the game beside the box leaves it there, the
// one window of the game. D ends the game.
TEST(Display, UnderXwaylandOnTwoOutputsTheBoxStaysInTheGamesWindow) {
    if (!haveDesktopTools() || testkit::run("command -v weston && command -v Xwayland", 10).status != 0)
        GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop, weston and Xwayland";
    testkit::TempDir scratch, game;
    testkit::writeFile(game / "_system.gks",
                       ":start\nSMake 2, 800, 600\nSFillR 2, 0, 0, -1, -1, 0xFFFF0000\n"
                       "CMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n"
                       ":loop\nKeyJump 0x1000, 0, \"box\"\nKeyJump 0x2000, 0, \"done\"\nWait 1\nJump \"loop\"\n"
                       ":box\nRegSetStr 100, 50, \"Go on?\"\nMsgBox 0x0200, 100, 200\n@7 = 1\nWait 1\nJump \"loop\"\n"
                       ":done\n@6 = 1\nGameEnd 0\n");
    const std::string d = scratch.path().string();
    const std::string gsx =
        "'" + testkit::builtProgram("gsx").string() + "' '" + game.path().string() + "' --dump-vars '" + d + "/vars'";
    const std::string script =
        desktopFunctions(scratch) +
        "desktop 1024x768 bare || exit 1\n"
        "chmod 700 \"$XDG_RUNTIME_DIR\"\n"
        "weston --backend=x11-backend.so --socket=gsx-xw --width=800 --height=700 --output-count=2 --xwayland "
        "--idle-time=0 --log='" +
        d +
        "/weston.log' >/dev/null 2>&1 & weston=$!\n"
        // Xwayland's display, once weston has said which it listens on.
        "n=; for i in $(seq 300); do n=$(sed -n 's/.*xserver listening on display :\\([0-9]*\\).*/\\1/p' '" +
        d +
        "/weston.log' 2>/dev/null); [ -n \"$n\" ] && break; sleep 0.1; done\n"
        "[ -n \"$n\" ] || { echo noxwayland; kill $weston; exit 0; }\n"
        "export DISPLAY=:$n\n"
        "echo \"root $(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')\"\n" +
        gsx +
        " >/dev/null 2>&1 & pid=$!\n"
        "win=$(gamewin) || echo nowindow\n" +
        boxWatchFunctions(XWIN_PATH) +
        "boxgone || echo nopage\n"
        "xdotool windowfocus --sync $win key s\n"
        "boxup || echo nobox\n"
        "up=$(other); echo \"up $up\"\n"
        "xdotool mousemove --window $win 40 40 click 1\n"
        // What the click would do, it does within a few frames: the box is watched for 2 s.
        "for i in $(seq 20); do [ \"$(other)\" = \"$up\" ] || break; sleep 0.1; done\n"
        "echo \"clicked $(other)\"\n"
        "echo \"windows $(xwininfo -root -tree | grep -c '\"gsx\"')\"\n"
        "xwininfo -id $win | grep -q IsViewable || echo unmapped\n"
        "xdotool windowfocus --sync $win key Return\n"
        "boxgone || echo boxstayed\n"
        "xdotool windowfocus --sync $win key d\n"
        "for i in $(seq 80); do kill -0 $pid 2>/dev/null || break; sleep 0.25; done\n"
        "kill $pid 2>/dev/null; wait $pid; echo \"status $?\"\n"
        "kill $weston; wait $weston\n";
    const auto r = testkit::run(script, 180);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.output.find("noxwayland"), std::string::npos) << testkit::readFile(scratch / "weston.log");
    for (const char* fault : {"nowindow", "nopage", "nobox", "unmapped", "boxstayed"})
        EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
    // Two outputs of 800x700 side by side make Xwayland's screen.
    EXPECT_NE(r.output.find("root 1600 700"), std::string::npos) << r.output;
    const auto up = wordsAfter(r.output, "up"), clicked = wordsAfter(r.output, "clicked");
    ASSERT_EQ(up.size(), 1u) << r.output;
    EXPECT_GT(std::stoi(up[0]), 200 * 80) << "the box's pixels in the game's window\n" << r.output;
    EXPECT_FALSE(restOfLine(r.output, "up").empty()) << r.output;
    EXPECT_EQ(restOfLine(r.output, "clicked"), restOfLine(r.output, "up")) << "the click lost the box\n" << r.output;
    EXPECT_EQ(wordsAfter(r.output, "windows"), std::vector<std::string>{"1"}) << r.output;
    EXPECT_EQ(wordsAfter(r.output, "status"), std::vector<std::string>{"0"}) << r.output;
    const auto v = testkit::readVars(scratch / "vars");
    EXPECT_EQ(v[7], 1) << "the box was answered";
    EXPECT_EQ(v[6], 1) << "the game played to its end";
}

}  // namespace
