// The window and its message boxes on a 1024x768 screen of their own (an Xvfb started here),
// bare and under openbox: what a box leaves of the page, what a stop signal does while one is
// up, and where a remembered position puts the window.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop_script.h"
#include "testkit/game_run.h"

namespace {

bool haveTools(bool wm) {
    const std::string need = std::string("command -v Xvfb && command -v xdotool && command -v xwininfo") +
                             (wm ? " && command -v openbox && command -v xprop" : "");
    return testkit::run(need + " >/dev/null", 10).status == 0;
}

// A shell script that runs body on a fresh 1024x768 X screen (with openbox when wm is set),
// the instance lock in a folder of its own. body may use:
//   geo ID            prints "X Y W H" of the window's client area in root coordinates
//   findwin big       the game's 800x600 window, waited for until it is on the screen
//   nowindow          says why the game ($pid, its output in $glog) showed none (desktop_script.h)
//   ended PID         waits until the process has ended (a box's window may come back under the
//                     same id in the next box's process)
std::string onScreen(const testkit::TempDir& dir, bool wm, const std::string& body) {
    const std::string d = dir.path().string();
    return "cd '" + d + "' || exit 1\nmkdir -p run\nexport GSX_LOCK_DIR='" + d + "/run' SDL_AUDIODRIVER=dummy\n" +
           "glog='" + d + "/game.log'\n" + desktopStartFunction(d) + noWindowFunction() +
           (wm ? "desktop 1024x768 || exit 1\n" : "desktop 1024x768 bare || exit 1\n") +
           "geo() { xwininfo -id $1 | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} "
           "/Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }\n"
           "findwin() { for i in $(seq 80); do\n"
           "  w=$(xwininfo -root -tree 2>/dev/null | awk -v want=\"$1\" "
           "'/\"gsx\"/ { big = ($0 ~ / 800x600\\+/); if ((want == \"big\") == big) { print $1; exit } }')\n"
           "  [ -n \"$w\" ] && xwininfo -id $w 2>/dev/null | grep -q IsViewable && { echo $w; return 0; }; sleep 0.25\n"
           "done; return 1; }\n"
           "ended() { for i in $(seq 80); do s=$(ps -o stat= -p $1); [ -z \"$s\" ] || [ \"${s#Z}\" != \"$s\" ] && "
           "return 0; sleep 0.1; done; return 1; }\n" +
           body + "\n";
}

// A red page behind everything.
const std::string kRedPage =
    ":start\nSMake 2, 800, 600\nSFillR 2, 0, 0, -1, -1, 0xFFFF0000\nCMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -100\n"
    "CShow 0, 1\n";

// Waits until the game's box is drawn in its window over a red page, or until it is gone
// (desktop_script.h); focus gives the game's window the keyboard.
const std::string kBoxFunctions =
    boxWatchFunctions(XWIN_PATH) +
    // The keyboard to the game's window: a window manager is asked to activate it.
    "focus() { if [ -n \"$wm\" ]; then xdotool windowactivate --sync $win; else xdotool windowfocus --sync $win; fi; }\n";

// A red page that a box comes over three times (S), the window moved while each is up; D ends. The box is
// drawn in the game's window, centred on the page, and no pixel of the page changes but those
// under the box: read back through the window while the box is up, again once the window was
// moved (and so exposed), and once the box is answered the page is whole again.
TEST(Placement, ABoxIsDrawnInTheWindowAndLeavesThePageUnderItAlone) {
    for (bool wm : {false, true}) {
        SCOPED_TRACE(wm ? "openbox" : "no window manager");
        if (!haveTools(wm)) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo (and openbox, xprop)";
        testkit::TempDir game;
        testkit::writeFile(game / "_system.gks",
                           kRedPage +
                               ":loop\nKeyJump 0x1000, 0, \"box\"\nKeyJump 0x2000, 0, \"done\"\nWait 1\n"
                               "Jump \"loop\"\n:box\nRegSetStr 100, 50, \"Go on?\"\n"
                               "MsgBox 0x0200, 100, 200\nWait 1\nJump \"loop\"\n:done\nGameEnd 0\n");
        const std::string body =
            kBoxFunctions + testkit::playCommand(game.path(), {.headless = false}) +
            " >\"$glog\" 2>&1 & pid=$!\n"
            "win=$(findwin big) || { nowindow; exit 1; }\n"
            "for next in '40 30' '200 100' '0 0'; do\n"
            "  boxgone || echo nopage\n  focus; xdotool key s\n"
            "  boxup || { echo nobox; break; }\n"
            "  up=$(other); echo \"up $up\"\n"
            "  xdotool windowmove --sync $win $next\n"
            // Repainted once the move is over: the same pixels as before it, or what it settles at.
            "  for i in $(seq 50); do now=$(other); [ \"$now\" = \"$up\" ] && break; sleep 0.1; done\n"
            "  echo \"moved $now\"\n"
            "  focus; xdotool key Return\n"
            "  boxgone || echo boxstayed\n"
            "  echo \"after $(other)\"\n"
            "done\n"
            "focus; xdotool key d\n"
            "for i in $(seq 40); do kill -0 $pid 2>/dev/null || break; sleep 0.25; done\n"
            "kill $pid 2>/dev/null; wait $pid; echo \"exit $?\"\n";
        const auto r = testkit::run(onScreen(game, wm, body), 90);
        ASSERT_EQ(r.status, 0) << r.output;
        for (const char* fault : {"nopage", "nobox", "boxstayed"})
            EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
        const auto up = testkit::wordLines(r.output, "up"), moved = testkit::wordLines(r.output, "moved"),
                   after = testkit::wordLines(r.output, "after");
        ASSERT_EQ(up.size(), 3u) << r.output;
        ASSERT_EQ(moved.size(), 3u) << r.output;
        ASSERT_EQ(after.size(), 3u) << r.output;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& b = up[i];
            ASSERT_EQ(b.size(), 5u) << r.output;
            // What is not red is one whole rectangle, centred on the page: the box, once.
            EXPECT_EQ(b[0], (b[3] - b[1]) * (b[4] - b[2])) << r.output;
            EXPECT_GT(b[0], 200 * 80) << r.output;
            EXPECT_EQ(b[1] + b[3], 800) << r.output;
            EXPECT_NEAR(b[2] + b[4], 600, 1) << r.output;
            EXPECT_EQ(moved[i], b) << "the window after its move\n" << r.output;
            EXPECT_EQ(after[i], (std::vector<int>{0, 0, 0, 0, 0})) << "the page whole again\n" << r.output;
        }
        EXPECT_NE(r.output.find("exit 0"), std::string::npos) << r.output;
    }
}

// A stop signal (what a launcher's stop button, timeout(1) or the session's end sends) ends the
// game within a second with the normal end's status, a box up or not, and leaves no process of
// the game behind (the script asks for its box again at once: no box is shown once the stop has
// come); so does Alt+F4 with a box up. The box is drawn by the game itself: no other process.
// Killed outright while a box is up, the next start is not refused. Bare and under openbox,
// which takes Alt+F4 for itself and asks the window to close.
TEST(Placement, AStopSignalEndsTheGameWithinASecondWhileABoxIsUp) {
    for (bool wm : {false, true}) {
        SCOPED_TRACE(wm ? "openbox" : "no window manager");
        if (!haveTools(wm)) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo (and openbox, xprop)";
        // The plain game shows no box; the other shows its box once S is pressed, and again at once
        // each time it is answered.
        testkit::TempDir plain, game;
        testkit::writeFile(plain / "_system.gks", ":start\nWait 1\nJump \"start\"\n");
        testkit::writeFile(
            game / "_system.gks",
            kRedPage +
                ":loop\nKeyJump 0x1000, 0, \"box\"\nWait 1\nJump \"loop\"\n:box\nRegSetStr 100, 50, \"Go on?\"\n"
                "MsgBox 0x0200, 100, 200\nJump \"box\"\n");
        auto start = [](const testkit::TempDir& g) {
            return testkit::playCommand(g.path(), {.vars = false, .headless = false}) +
                   " >\"$glog\" 2>&1 & pid=$!\n"
                   "win=$(findwin big) || { nowindow; exit 1; }\n";
        };
        // Stops the game with signal $1 and reports how long it took and what is left of it.
        const std::string stop =
            "stop() { kids=$(pgrep -P $pid); t0=$(date +%s%N); kill -$1 $pid\n"
            "  for i in $(seq 150); do left=; for p in $pid $kids; do s=$(ps -o stat= -p $p); "
            "[ -n \"$s\" ] && [ \"${s#Z}\" = \"$s\" ] && left=\"$left $p\"; done; [ -z \"$left\" ] && break; "
            "sleep 0.02; done\n"
            "  t1=$(date +%s%N); echo \"$2 ms $(( (t1 - t0) / 1000000 )) left$left.\"\n"
            "  [ -n \"$left\" ] && kill -9 $left; wait $pid; echo \"$2 status $?\"; }\n";
        // Alt+F4 is pressed on the window instead of a signal sent.
        const std::string altF4 =
            "altf4() { focus; t0=$(date +%s%N); xdotool key alt+F4\n"
            "  for i in $(seq 150); do kill -0 $pid 2>/dev/null || break; sleep 0.02; done\n"
            "  t1=$(date +%s%N); left=; kill -0 $pid 2>/dev/null && left=\" $pid\"\n"
            "  echo \"$1 ms $(( (t1 - t0) / 1000000 )) left$left.\"\n"
            "  [ -n \"$left\" ] && kill -9 $left; wait $pid; echo \"$1 status $?\"; }\n";
        const std::string body = kBoxFunctions + stop + altF4 + start(plain) + "stop TERM plain\n" + start(game) +
                                 "boxgone; focus; xdotool key s; boxup || echo nobox\n"
                                 "echo \"box processes $(pgrep -P $pid | wc -l)\"\nstop TERM box\n" +
                                 start(game) + "boxgone; focus; xdotool key s; boxup || echo nobox\naltf4 altf4\n" +
                                 start(game) +
                                 "boxgone; focus; xdotool key s; boxup || echo nobox\nstop KILL killed\n" +
                                 start(plain) + "echo started\nstop TERM again\n";
        const auto r = testkit::run(onScreen(game, wm, body), 90);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("nobox"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("box processes 0"), std::string::npos) << "the box is the game's own\n" << r.output;
        for (const char* how : {"plain", "box", "altf4", "killed", "again"}) {
            SCOPED_TRACE(how);
            std::istringstream in(r.output);
            std::string line;
            int took = -1, status = -1;
            bool clean = false;
            while (std::getline(in, line)) {
                std::istringstream l(line);
                std::string w, what;
                if (!(l >> w >> what) || w != how) continue;
                if (what == "ms") {
                    std::string left;
                    l >> took >> left;
                    clean = left == "left.";
                }
                if (what == "status") l >> status;
            }
            EXPECT_GE(took, 0) << r.output;
            EXPECT_LT(took, 1000) << r.output;
            EXPECT_TRUE(clean) << "a process of the game outlived it\n" << r.output;
            EXPECT_EQ(status, std::string(how) == "killed" ? 128 + 9 : 0) << r.output;
        }
    }
}

// Plays the game headless for 20 passes, then in a window on the screen; prints "vars A B" (the
// headless run's variables 20 and 21), "win X Y W H" and "frame LEFT RIGHT TOP BOTTOM".
std::string headlessThenWindowed(const testkit::TempDir& game) {
    return testkit::playCommand(game.path(), {.frames = 20}) +
           " >/dev/null 2>&1 || echo headless failed\n"
           "echo \"vars $(od -A n -t d4 -j 80 -N 8 vars.bin)\"\n" +
           testkit::playCommand(game.path(), {.vars = false, .headless = false}) +
           " >\"$glog\" 2>&1 & pid=$!\n"
           "win=$(findwin big) || { nowindow; exit 1; }\n"
           // Placed once shown: the place it settles at.
           "last=; for i in $(seq 40); do now=$(geo $win); [ \"$now\" = \"$last\" ] && break; last=$now; sleep 0.1; "
           "done\n"
           "echo \"win $now\"\n"
           "f=$(xprop -id $win _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,); echo \"frame ${f:-0 0 0 0}\"\n"
           "kill $pid; wait $pid; echo \"exit $?\"\n";
}

// A headless run (its start loads and writes the global save) stores no window position: the
// global save keeps none, and the next play in a window opens centred on the smaller screen
// rather than where the headless run's stand-in desktop had its middle.
TEST(Placement, AHeadlessRunLeavesTheStoredPositionAlone) {
    for (bool wm : {false, true}) {
        SCOPED_TRACE(wm ? "openbox" : "no window manager");
        if (!haveTools(wm)) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo (and openbox, xprop)";
        testkit::TempDir game;
        testkit::writeFile(game / "_system.gks",
                           ":start\nILoadGbl\nIGblFlgSet 5\nIGblValGet 20, 11, 2\n:idle\nWait 1\nJump \"idle\"\n");
        const auto r = testkit::run(onScreen(game, wm, headlessThenWindowed(game)), 90);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto vars = testkit::wordLines(r.output, "vars"), win = testkit::wordLines(r.output, "win"),
                   frame = testkit::wordLines(r.output, "frame");
        ASSERT_EQ(vars.size(), 1u) << r.output;
        ASSERT_EQ(win.size(), 1u) << r.output;
        ASSERT_EQ(frame.size(), 1u) << r.output;
        EXPECT_EQ(vars[0], (std::vector<int>{0, 0})) << r.output;
        const auto &w = win[0], &f = frame[0];
        ASSERT_EQ(w.size(), 4u);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_NEAR(w[0] - f[0], (1024 - (w[2] + f[0] + f[1])) / 2, 1) << r.output;
        EXPECT_NEAR(w[1] - f[2], (768 - (w[3] + f[2] + f[3])) / 2, 1) << r.output;
    }
}

// A position remembered on a larger screen (558,227, the middle of a 1920x1080 one) opens the
// window wholly on a 1024x768 screen, its frame included: moved just inside its right and
// bottom edges.
TEST(Placement, APositionRememberedOnALargerScreenOpensTheWindowOnASmallerOne) {
    for (bool wm : {false, true}) {
        SCOPED_TRACE(wm ? "openbox" : "no window manager");
        if (!haveTools(wm)) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo (and openbox, xprop)";
        testkit::TempDir game;
        testkit::writeFile(game / "_system.gks",
                           ":start\nISaveGbl\n@50 = 558 + 0x10000\n@51 = 227 + 0x10000\nIGblValSet 11, 50, 2\n"
                           ":idle\nWait 1\nJump \"idle\"\n");
        const auto r = testkit::run(onScreen(game, wm, headlessThenWindowed(game)), 90);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto win = testkit::wordLines(r.output, "win"), frame = testkit::wordLines(r.output, "frame");
        ASSERT_EQ(win.size(), 1u) << r.output;
        ASSERT_EQ(frame.size(), 1u) << r.output;
        const auto &w = win[0], &f = frame[0];
        ASSERT_EQ(w.size(), 4u);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(w[0] + w[2] + f[1], 1024) << r.output;
        EXPECT_EQ(w[1] + w[3] + f[3], 768) << r.output;
    }
}

// twm reports no frame extents, and takes a move request for the corner inside its frame's
// border: a window the player moved comes back at the same place over three starts (each
// ended by a stop signal, which keeps the position as any end does), its frame included. The
// game keeps its global save, where the position is remembered.
TEST(Placement, UnderTwmTheWindowComesBackWhereItWas) {
    if (!haveTools(false) || testkit::run("command -v twm >/dev/null", 10).status != 0)
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and twm";
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", ":start\nILoadGbl\n:idle\nWait 1\nJump \"idle\"\n");
    // twm places a window where the program asks rather than letting the player place it,
    // frames it though SDL marks it transient, and needs fonts named that every X server has.
    testkit::writeFile(game / "twmrc",
                       "UsePPosition \"on\"\nRandomPlacement\nDecorateTransients\nNoGrabServer\nTitleFont \"fixed\"\n"
                       "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\nIconManagerFont \"fixed\"\n");
    const std::string body =
        "twm -f '" + (game / "twmrc").string() +
        "' >/dev/null 2>&1 & wm=$!\n"
        // The frame: the window's ancestor just below the root, once twm has it.
        R"(frame() { for i in $(seq 100); do w=$1
  while info=$(xwininfo -children -id $w 2>/dev/null) && ! echo "$info" | grep -q 'Parent window id: .*(the root'; do
    w=$(echo "$info" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'); [ -n "$w" ] || break; done
  [ -n "$w" ] && [ "$w" != "$1" ] && { echo $w; return 0; }; sleep 0.1; done; return 1; }
)"
        // Where the window and its frame are once they have stayed put for a second (the game
        // places its window just after showing it, and may correct that once).
        "settled() { last=; same=0; for i in $(seq 150); do now=\"$(geo $1) $(geo $2)\"; "
        "if [ \"$now\" = \"$last\" ]; then same=$((same + 1)); [ $same -ge 5 ] && break; else same=0; fi; "
        "last=$now; sleep 0.2; done; echo \"$now\"; }\n"
        // Waits for the window and frame to be at $1 (up to 20 s).
        "at() { for i in $(seq 100); do [ \"$(geo $win) $(geo $fr)\" = \"$1\" ] && return 0; sleep 0.2; done; return 1; }\n"
        "for n in 0 1 2 3; do\n  " +
        testkit::playCommand(game.path(), {.vars = false, .headless = false}) +
        " >\"$glog\" 2>&1 & pid=$!\n"
        "  win=$(findwin big) || { nowindow; break; }\n"
        "  fr=$(frame $win) || { echo noframe; break; }\n"
        "  settled $win $fr >/dev/null\n"
        // The first start is moved by the player; the next three must each open where it was left.
        "  if [ $n = 0 ]; then xdotool windowmove --sync $win 200 100; moved=$(settled $win $fr); echo \"moved $moved\"\n"
        "  else at \"$moved\"; echo \"win $(settled $win $fr)\"; fi\n"
        "  kill $pid; wait $pid; echo \"exit $?\"\n"
        "done\nkill $wm\n";
    const auto r = testkit::run(onScreen(game, false, body), 180);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("nowindow"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("noframe"), std::string::npos) << r.output;
    const auto moved = testkit::wordLines(r.output, "moved"), wins = testkit::wordLines(r.output, "win");
    ASSERT_EQ(moved.size(), 1u) << r.output;
    ASSERT_EQ(moved[0].size(), 8u) << r.output;
    // The player's move took: the client near 200,100, inside a frame with a title bar.
    EXPECT_NEAR(moved[0][0], 200, 32) << r.output;
    EXPECT_NEAR(moved[0][1], 100, 48) << r.output;
    EXPECT_GT(moved[0][1] - moved[0][5], 10) << "a title bar above the window\n" << r.output;
    ASSERT_EQ(wins.size(), 3u) << r.output;
    for (size_t i = 0; i < wins.size(); ++i) EXPECT_EQ(wins[i], moved[0]) << "start " << i + 2 << "\n" << r.output;
    EXPECT_EQ(testkit::wordLines(r.output, "exit").size(), 4u) << r.output;
}

// The window moved by the player comes back where it was at each of the next two starts (the
// first ended by the game, the next by a stop signal: both keep the position), its frame
// included, on each desktop: bare, and under each window manager at hand (i3 with its windows
// floating; tiled it places them itself). It is moved low, its frame's bottom edge 4 px above
// the screen's: over the panel where the desktop has one (fluxbox's toolbar, icewm's task bar),
// yet wholly on the screen.
class ComesBack : public testing::TestWithParam<const char*> {};

TEST_P(ComesBack, TheMovedWindowComesBackWhereItWasMoved) {
    const std::string desk = GetParam(), program = desk == "i3float" ? "i3" : desk;
    const bool bare = desk == "bare";
    if (!haveTools(false) || (!bare && testkit::run("command -v " + program + " >/dev/null", 10).status != 0))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and " << program;
    testkit::TempDir game;
    testkit::writeFile(
        game / "_system.gks",
        ":start\nILoadGbl\n:idle\nKeyJump 0x2000, 0, \"done\"\nWait 1\nJump \"idle\"\n:done\nGameEnd 0\n");
    const std::string d = game.path().string();
    const std::string body =
        managerStartFunction(d, XWIN_PATH) + (bare ? "" : "manager " + desk + " || exit 0\n") +
        // The frame: the window's ancestor just below the root (the window itself when bare).
        R"(frame() { w=$1
  while info=$(xwininfo -children -id $w 2>/dev/null) && ! echo "$info" | grep -q 'Parent window id: .*(the root'; do
    w=$(echo "$info" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'); [ -n "$w" ] || break; done
  echo $w; }
)"
        // Where the window and its frame are once they have stayed put for a second.
        "settled() { last=; same=0; for i in $(seq 150); do now=\"$(geo $1) $(geo $2)\"; "
        "if [ \"$now\" = \"$last\" ]; then same=$((same + 1)); [ $same -ge 5 ] && break; else same=0; fi; "
        "last=$now; sleep 0.2; done; echo \"$now\"; }\n"
        // Waits for the window and frame to be at $1 (up to 20 s).
        "at() { for i in $(seq 100); do [ \"$(geo $win) $(geo $fr)\" = \"$1\" ] && return 0; sleep 0.2; done; "
        "return 1; }\n"
        "for n in 0 1 2; do\n  " +
        testkit::playCommand(game.path(), {.vars = false, .headless = false}) +
        " >\"$glog\" 2>&1 & pid=$!\n"
        "  win=$(findwin big) || { nowindow; break; }\n"
        "  fr=$(frame $win)\n"
        "  settled $win $fr >/dev/null\n"
        "  if [ $n = 0 ]; then\n"
        // Moved, then moved on by what the frame's bottom edge missed (desktops differ in
        // what they take a move request for).
        "    req=100; xdotool windowmove --sync $win 111 $req\n"
        "    for k in 1 2 3; do set -- $(settled $win $fr); miss=$((764 - $6 - $8)); [ $miss = 0 ] && break\n"
        "      req=$((req + miss)); xdotool windowmove --sync $win 111 $req; done\n"
        "    moved=$(settled $win $fr); echo \"moved $moved\"\n"
        "    echo \"workarea $(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d , | cut -d' ' "
        "-f1-4)\"\n"
        "    if [ -n \"$wm\" ]; then xdotool windowactivate --sync $win 2>/dev/null || xdotool windowfocus --sync "
        "$win; else xdotool windowfocus --sync $win; fi\n"
        "    xdotool key d; ended $pid || kill $pid\n"
        "  else at \"$moved\"; echo \"win $(settled $win $fr)\"; kill $pid; fi\n"
        "  wait $pid; echo \"exit $?\"\n"
        "done\n";
    const auto r = testkit::run(onScreen(game, false, body), 180);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* fault : {"nowindow", "nomanager"}) EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
    const auto moved = testkit::wordLines(r.output, "moved"), wins = testkit::wordLines(r.output, "win"),
               area = testkit::wordLines(r.output, "workarea");
    ASSERT_EQ(moved.size(), 1u) << r.output;
    ASSERT_EQ(moved[0].size(), 8u) << r.output;
    const auto& m = moved[0];
    // The player's move took: the frame's bottom edge just above the screen's; icewm lets a
    // frame reach over its task bar by the frame's own bottom edge alone.
    EXPECT_GE(m[4], 0) << r.output;
    EXPECT_LE(m[4] + m[6], 1024) << r.output;
    if (desk == "icewm") EXPECT_LE(m[5] + m[7], 764) << r.output;
    else EXPECT_EQ(m[5] + m[7], 764) << r.output;
    if (desk == "fluxbox" || desk == "icewm") {
        ASSERT_EQ(area.size(), 1u) << r.output;
        ASSERT_EQ(area[0].size(), 4u) << r.output;
        EXPECT_LT(area[0][1] + area[0][3], m[5] + m[7]) << "the frame over the panel\n" << r.output;
    }
    ASSERT_EQ(wins.size(), 2u) << r.output;
    for (size_t i = 0; i < wins.size(); ++i) EXPECT_EQ(wins[i], m) << "start " << i + 2 << "\n" << r.output;
    EXPECT_EQ(testkit::wordLines(r.output, "exit"), (std::vector<std::vector<int>>{{0}, {0}, {0}})) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Placement, ComesBack,
                         testing::Values("bare", "openbox", "fluxbox", "icewm", "twm", "i3float", "xfwm4"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Alt+Return on every desktop: bare, under twm (neither takes a full-screen request) and under
// each window manager at hand that does (i3 tiling), the window covers the 1024x768 screen and
// the red page is drawn scaled over all of it (4:3, so no bars), not as if for a screen the
// window does not fill.
class FullScreenOn : public testing::TestWithParam<const char*> {};

TEST_P(FullScreenOn, FullScreenCoversTheScreen) {
    const std::string desk = GetParam();
    const bool bare = desk == "bare";
    if (!haveTools(false) || (!bare && testkit::run("command -v " + desk + " >/dev/null", 10).status != 0))
        GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo and " << desk;
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", kRedPage + ":idle\nWait 1\nJump \"idle\"\n");
    const std::string d = game.path().string();
    const std::string body =
        managerStartFunction(d, XWIN_PATH) + (bare ? "" : "manager " + desk + " || exit 0\n") +
        testkit::playCommand(game.path(), {.vars = false, .headless = false}) +
        " >\"$glog\" 2>&1 & pid=$!\n"
        // The game's window by its name: i3 gives it a size of its own at once.
        "win=; for i in $(seq 80); do win=$(xdotool search --onlyvisible --name '^gsx$' 2>/dev/null | head -1); "
        "[ -n \"$win\" ] && break; sleep 0.25; done\n"
        "[ -n \"$win\" ] || { nowindow; exit 0; }\n"
        "for i in $(seq 50); do timeout 10 xdotool windowfocus --sync $win 2>/dev/null && break; sleep 0.1; done\n"
        "xdotool key alt+Return\n"
        "for i in $(seq 100); do [ \"$(geo $win)\" = \"0 0 1024 768\" ] && break; sleep 0.1; done\n"
        "echo \"geo $(geo $win)\"\n"
        "for i in $(seq 100); do n=$('" XWIN_PATH
        "' count $win FF0000); [ \"${n:-0}\" = 786432 ] && break; sleep 0.1; done\n"
        "echo \"red $n\"\n"
        "kill $pid; wait $pid\n";
    const auto r = testkit::run(onScreen(game, false, body), 120);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* fault : {"nowindow", "nomanager"}) EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
    EXPECT_EQ(testkit::wordLines(r.output, "geo"), (std::vector<std::vector<int>>{{0, 0, 1024, 768}})) << r.output;
    EXPECT_EQ(testkit::wordLines(r.output, "red"), (std::vector<std::vector<int>>{{786432}})) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Placement, FullScreenOn,
                         testing::Values("bare", "twm", "openbox", "fluxbox", "icewm", "i3", "xfwm4"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
