// The SDL backend under a real X server: the window's client area and what closing it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "desktop_script.h"
#include "testkit/build_kind.h"
#include "testkit/game_run.h"

namespace {

TEST(Window, OpensAt800x600AndClosingEndsTheGame) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n");
    const auto gsx = testkit::builtProgram("gsx").string();
    const auto log = (game / "log").string();
    const auto status = (game / "status").string();
    // Start the game, find its window, ask the window manager's way to close it, and
    // collect the exit status. A close sent while the window is still being mapped can be
    // lost, so it is sent again until the program ends.
    const std::string script = "mkdir -p '" + (game / "run").string() + "'; GSX_LOCK_DIR='" + (game / "run").string() +
                               "' SDL_AUDIODRIVER=dummy '" + gsx + "' '" + game.path().string() + "' >'" + log +
                               "' 2>&1 & pid=$!\n"
                               "geo=$('" XWIN_PATH
                               "' wait gsx 20) || { kill $pid; echo nowindow; exit 1; }\n"
                               "echo \"geo $geo\"\n"
                               "for i in $(seq 40); do kill -0 $pid 2>/dev/null || break; '" XWIN_PATH
                               "' close ${geo%% *}; sleep 0.5; done\n"
                               "wait $pid; echo \"exit $?\"\n";
    const auto r = testkit::run(script, 40);
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream in(r.output);
    std::string word, id;
    int w = 0, h = 0, exitStatus = -1;
    while (in >> word) {
        if (word == "geo") in >> id >> w >> h;
        if (word == "exit") in >> exitStatus;
    }
    EXPECT_EQ(w, 800) << r.output;
    EXPECT_EQ(h, 600) << r.output;
    EXPECT_EQ(exitStatus, 0) << r.output;
}

}  // namespace

namespace {

TEST(Window, TheDemoPlaysItsSoundThroughTheRealAudioPath) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    testkit::TempDir out;
    const auto gsx = testkit::builtProgram("gsx").string();
    const auto demo = testkit::demoCopy(out).string();
    const auto raw = (out / "audio.raw").string();
    // SDL's disk driver writes what the speakers would get: 44.1 kHz, 16-bit stereo. Once what
    // it wrote holds the tune, the first close opens the demo's close menu; the next one, while
    // it is open, quits.
    // The one-per-user lock in a folder of its own: other runs of the tests may hold the user's.
    const std::string run = (out / "run").string();
    const std::string script = "mkdir -p '" + run + "' && GSX_LOCK_DIR='" + run +
                               "' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "' '" + gsx + "' '" + demo +
                               "' >/dev/null 2>&1 & pid=$!\n"
                               "geo=$('" XWIN_PATH
                               "' wait 'A Tour of gsx' 20) || { kill $pid; echo nowindow; exit 1; }\n"
                               // The samples louder than 1000 either way, counted as the check below does.
                               "loud() { od -An -v -td2 -w2 '" +
                               raw +
                               "' 2>/dev/null | awk '$1 > 1000 || $1 < -1000 { n++ } END { print n + 0 }'; }\n"
                               "for i in $(seq 150); do [ $(loud) -gt 44100 ] && break; sleep 0.2; done\n"
                               "for i in $(seq 40); do kill -0 $pid 2>/dev/null || break; '" XWIN_PATH
                               "' close ${geo%% *}; sleep 0.5; done\n"
                               "wait $pid; echo \"exit $?\"\n";
    const auto r = testkit::run(script, 120);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("exit 0"), std::string::npos) << r.output;
    const std::string pcm = testkit::readFile(raw);
    ASSERT_GT(pcm.size(), 44100u * 4u / 2u) << "less than half a second of output";
    int64_t loud = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const int16_t s = int16_t(uint16_t(uint8_t(pcm[i])) | uint16_t(uint8_t(pcm[i + 1])) << 8);
        if (s > 1000 || s < -1000) ++loud;
    }
    EXPECT_GT(loud, 44100) << "the demo's tune should be heard for a good part of its run";
}

}  // namespace

namespace {

TEST(Window, TheDemoOpensWithItsMovieInTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    testkit::TempDir out;
    const auto gsx = testkit::builtProgram("gsx").string();
    const auto demo = testkit::demoCopy(out).string();
    const auto dir = out.path().string();
    // 60 passes (about a second) into the three-second movie, which covers the window: the
    // screen against each of the movie's first 40 pictures as ffmpeg decodes them.
    // The one-per-user lock in a folder of its own: other runs of the tests may hold the user's.
    const std::string script = "cd '" + dir + "' && mkdir -p run && GSX_LOCK_DIR='" + dir +
                               "/run' SDL_AUDIODRIVER=dummy '" + gsx + "' '" + demo +
                               "' --frames 60 --dump-frame shot.png && "
                               "convert shot.png -depth 8 bgra:shown.raw && "
                               "ffmpeg -nostdin -hide_banner -loglevel error -i '" +
                               demo + "/Movie/intro.mpg' -frames:v 40 -pix_fmt bgra -f rawvideo frames.raw";
    const auto r = testkit::run(script, 60);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string shown = testkit::readFile(out / "shown.raw"), frames = testkit::readFile(out / "frames.raw");
    const size_t each = 800 * 600 * 4;
    ASSERT_EQ(shown.size(), each);
    ASSERT_GE(frames.size(), each * 25);
    int best = 256;
    for (size_t at = 0; at + each <= frames.size(); at += each) {
        int worst = 0;
        for (size_t i = 0; i < each && worst <= best; ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(uint8_t(shown[i])) - int(uint8_t(frames[at + i]))));
        best = std::min(best, worst);
    }
    EXPECT_LE(best, 3);
}

}  // namespace

namespace {

// The window's first activation, which the desktop reports some time after the window is
// shown, is the start's own: the start settles once (63 logic frames), not twice.
TEST(Window, TheStartSettlesOnceWhenTheWindowIsFirstActivated) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", ":start\n@1 = 0\n:tick\n@1 = @1 + 1\nWait 1\nJump \"tick\"\n");
    const auto r = testkit::play(
        game.path(), {.frames = 4, .prefix = "SDL_AUDIODRIVER=dummy ", .timeoutSeconds = 40, .headless = false});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_GE(r.varsBytes, 8u);
    const int32_t frames = r.vars[1];
    // One settle run, then up to the pacer's cap of 8 logic frames in each of the 3 later passes.
    EXPECT_GE(frames, 63 + 3);
    EXPECT_LE(frames, 63 + 3 * 8);
}

// Defines `passes N`: waits until the picture of window $win (its id in decimal or hex) has
// changed N times; fails after about 20 s.
const std::string kPassesFunction =
    "passes() { a=$('" XWIN_PATH "' hash $((win))); n=0; for i in $(seq 400); do b=$('" XWIN_PATH
    "' hash $((win))); [ -n \"$b\" ] && [ \"$b\" != \"$a\" ] && "
    "{ n=$((n + 1)); a=$b; [ $n -ge $1 ] && return 0; }; sleep 0.05; done; return 1; }\n";

bool haveTools() {
    return testkit::run("command -v xdotool >/dev/null && command -v xwininfo >/dev/null", 10).status == 0;
}

bool haveDesktop() {
    return testkit::run("command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xprop >/dev/null",
                        10)
               .status == 0;
}

// Runs the game on the X display with `actions` (a shell fragment that may use $win, the
// game's window, and the waits below) and returns its variables. Each wait gives up after
// about 20 s and then fails:
//   box       until the game's box shows in its window (its caption bar)
//   boxgone   until it has gone
//   passes N  until the window's picture has changed N times (a game that draws kPassMarks)
//   shows RRGGBB  until that colour shows in the window (the stage mark of kPassMarks)
std::vector<int32_t> runOnDesktop(const std::string& script, const std::string& actions, std::string& output) {
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", script);
    // findwin big: the game's 800x600 window, once it is on the screen (made, it is in the tree
    // before it is mapped, and the keyboard cannot be given to it then).
    testkit::writeFile(game / "findwin.sh",
                       "for i in $(seq 80); do\n"
                       "  w=$(xwininfo -root -tree 2>/dev/null | awk -v want=\"$1\" "
                       "'/\"gsx\"/ { big = ($0 ~ / 800x600\\+/); if ((want == \"big\") == big) { print $1; exit } }')\n"
                       "  [ -n \"$w\" ] && xwininfo -id $w 2>/dev/null | grep -q IsViewable && { echo $w; exit 0; }; "
                       "sleep 0.25\n"
                       "done\nexit 1\n");
    const std::string findwin = "sh '" + (game / "findwin.sh").string() + "'";
    const std::string sh = testkit::playCommand(game.path(), {.prefix = "SDL_AUDIODRIVER=dummy ", .headless = false}) +
                           " >/dev/null 2>&1 & pid=$!\n"
                           "win=$(" +
                           findwin +
                           " big) || echo nowindow\n"
                           // The game's box is drawn in its window: up once its caption bar shows.
                           "box() { for i in $(seq 80); do n=$('" XWIN_PATH
                           "' count $win 2E4A72); "
                           "[ \"${n:-0}\" -gt 0 ] && return 0; sleep 0.25; done; return 1; }\n"
                           "boxgone() { for i in $(seq 80); do n=$('" XWIN_PATH
                           "' count $win 2E4A72); "
                           "[ \"${n:-1}\" -eq 0 ] && return 0; sleep 0.25; done; return 1; }\n" +
                           kPassesFunction +
                           "shows() { for i in $(seq 400); do n=$('" XWIN_PATH
                           "' count $win $1); "
                           "[ \"${n:-0}\" -gt 0 ] && return 0; sleep 0.05; done; return 1; }\n" +
                           actions +
                           "\nfor i in $(seq 40); do kill -0 $pid 2>/dev/null || break; sleep 0.25; done\n"
                           "kill $pid 2>/dev/null; wait $pid; echo \"exit $?\"\n";
    const auto r = testkit::run(sh, 120);
    output = r.output;
    return testkit::readVars(game / testkit::kVarsFile);
}

struct EndRun {
    int ms = -1, exitStatus = -1;
    int passMs = 0;  // from one redraw to the next, as the loop ran before the press
    bool redrawn = false;
    bool box = false;   // the box of a game not answering showed
    bool left = false;  // the process was still there after the end
    std::string output;
};

// A game whose script runs `command` each turn of its loop and moves a white square along a
// black page every turn (with `wait` set, a frame's wait after the command), ended in a real
// window by the close box (pressed twice 0.2 s apart: the presses may reach the game in one
// pass or in two, and either way the second quits), by Alt+F4 or by a stop signal (SIGTERM):
// how long the end took from the first press. With `box` set the end waits for the box of a
// game not answering first. Each game runs on a desktop of its own (Xvfb and openbox), as a
// player's would, and its sounds play through the machine's sound device, or where it has none
// through SDL's disk driver, so that they are decoded as they would be there.
EndRun endGame(const std::string& command, const std::string& how, bool wait, bool box,
               const std::vector<std::pair<std::string, std::string>>& files = {}, const std::string& before = "") {
    testkit::TempDir game;
    for (const auto& [name, bytes] : files) testkit::writeFile(game / name, bytes);
    testkit::writeFile(game / "_system.gks",
                       ":start\nSMake 1, 800, 600\nSFillR 1, 0, 0, 800, 600, 0xFF000000\n"
                       "CMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\nSMake 3, 20, 20\n"
                       "SFillR 3, 0, 0, 20, 20, 0xFFFFFFFF\nCMake 1, 3, 0, 0, 20, 20, 0, 100, 0, 10\nCShow 1, 1\n"
                       "IPageStart 1\nWait 1\n" +
                           before + "@1 = 0\n:spin\n" + command + (wait ? "\nWait 1" : "") +
                           "\n@1 = @1 + 1\n@2 = (@1 * 13) % 760\nCPos 1, @2, 100\nJump \"spin\"\n");
    const auto gsx = testkit::builtProgram("gsx").string();
    const std::string act = how == "close"  ? "'" XWIN_PATH "' close $win; sleep 0.2; '" XWIN_PATH "' close $win"
                            : how == "term" ? "kill -TERM $pid"
                                            : "xdotool windowfocus --sync $win key alt+F4";
    const std::string waitFor =
        box ?
            // The box of a game not answering: its caption bar shows in the window.
            "for i in $(seq 160); do n=$('" XWIN_PATH
            "' count $win 2E4A72); [ \"${n:-0}\" -gt 0 ] && { echo box; break; }; sleep 0.25; done\n"
            :
            // Redrawing: the window's picture changes four times within forty seconds; a pass is
            // the time between the last two, past the long one of the start's settling.
            "a=$('" XWIN_PATH
            "' hash $win); n=0; t1=\n"
            "for i in $(seq 400); do sleep 0.1; b=$('" XWIN_PATH
            "' hash $win)\n"
            "  [ -n \"$b\" ] && [ \"$b\" != \"$a\" ] && { n=$((n + 1)); a=$b; }\n"
            "  [ $n -eq 3 ] && [ -z \"$t1\" ] && t1=$(date +%s%N)\n"
            "  [ $n -ge 4 ] && { echo \"pass $(( ($(date +%s%N) - t1) / 1000000 ))\"; echo redrawn; break; }\n"
            "done\n"
            "n=$('" XWIN_PATH "' count $win 2E4A72); [ \"${n:-0}\" -gt 0 ] && echo box\n";
    const std::string dir = game.path().string();
    const std::string script = desktopStartFunction(dir) +
                               "[ -e /dev/snd ] || pactl info >/dev/null 2>&1 || "
                               "export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null\n"
                               "mkdir -p '" +
                               dir + "/xdg'\nexport XDG_RUNTIME_DIR='" + dir +
                               "/xdg'\nunset WAYLAND_DISPLAY\ndesktop 1280x1024 || exit 1\n"
                               "mkdir -p '" +
                               (game / "run").string() + "'; GSX_LOCK_DIR='" + (game / "run").string() + "' '" + gsx +
                               "' '" + game.path().string() +
                               "' >/dev/null 2>&1 & pid=$!\n"
                               "geo=$('" XWIN_PATH
                               "' wait gsx 20) || { kill $pid; echo nowindow; exit 1; }\n"
                               "win=${geo%% *}\n" +
                               waitFor + "t0=$(date +%s%N)\n" + act +
                               "\nfor i in $(seq 500); do kill -0 $pid 2>/dev/null || break; sleep 0.01; done\n"
                               "t1=$(date +%s%N)\necho \"ms $(( (t1 - t0) / 1000000 ))\"\n"
                               "kill -0 $pid 2>/dev/null && echo left\n"
                               "kill -9 $pid 2>/dev/null; wait $pid; echo \"exit $?\"\nexit 0\n";
    const auto r = testkit::run(script, 90);
    EndRun e;
    e.output = r.output;
    if (r.status != 0) return e;
    std::istringstream in(r.output);
    std::string word;
    while (in >> word) {
        if (word == "ms") in >> e.ms;
        if (word == "exit") in >> e.exitStatus;
        if (word == "redrawn") e.redrawn = true;
        if (word == "box") e.box = true;
        if (word == "left") e.left = true;
        if (word == "pass") in >> e.passMs;
    }
    return e;
}

// A mono 16-bit WAV of this many seconds of silence.
std::string silentWav(int seconds) {
    return testwavs::monoWav(seconds, 22050, [](uint32_t) { return 0; });
}

const std::string kMosaic =
    "SMake 5, 800, 600\nSFillR 5, 0, 0, -1, -1, 0xFF336699\nSMake 6, 800, 600\n"
    "CMake 5, 5, 0, 0, 800, 600, 0, 0, 0, 5\nCExtDraw 5, 20\nCExtPrm 5, 0, 5, 0\nCExtPrm 5, 3, 1, 0\n"
    "CExtPrm 5, 4, 1, 0\nCExtPrm 5, 9, 1, 0\nCExtPrm 5, 10, 1, 0\nCExtPrm 5, 11, 1, 0\nCExtPrm 5, 12, 1, 0\n"
    "CShow 5, 1\n";

// A script that never waits, of each heavy kind: its pass never ends, and the window, served
// apart from it, answers all the same: after five seconds it shows the box of a game not
// answering, and the close box, Alt+F4 or a stop signal then ends the game within a second,
// with no process left.
TEST(Window, ANeverWaitingLoopIsShownNotAnsweringAndEndsWithinASecondOfTheCloseBoxAltF4OrSigterm) {
    if (testkit::kCountedBuild) GTEST_SKIP() << testkit::kCountedBuildSkip;
    if (!haveTools() || !haveDesktop()) GTEST_SKIP() << "needs xdotool, xwininfo, Xvfb and openbox";
    std::string error;
    const std::string longOgg = testkit::toneOgg(600, &error);
    ASSERT_FALSE(longOgg.empty()) << error;
    const std::vector<std::pair<std::string, std::string>> files = {{"Graph/pic.png", testpics::busyPng800x600()},
                                                                    {"Sound/long.ogg", longOgg}};
    const struct {
        const char* command;
        std::string before;
    } loops[] = {
        {"IFileChk 0, 100", ""},
        {"LoadPic 2, \"pic\"", ""},
        {"ISave 3", ""},
        {"Write 6, 5", kMosaic},
        {"PrmMapCtrl 0, 7, 8, 8, 8, 1", ""},
        {"PDiv16Auto 8, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", "PDiv16Alloc 8, 2048, 2048\n"},
        {"PcmPlay 2, \"long\", -1, -1, 100, 100", ""},
    };
    for (const auto& l : loops) {
        for (const std::string how : {"close", "alt+F4", "term"}) {
            SCOPED_TRACE(std::string(l.command) + ", " + how);
            const EndRun e = endGame(l.command, how, false, true, files, l.before);
            EXPECT_TRUE(e.box) << e.output;
            ASSERT_GE(e.ms, 0) << e.output;
            std::printf("%s, %s: ended %d ms after the press\n", l.command, how.c_str(), e.ms);
            EXPECT_LT(e.ms, 1000) << e.output;
            EXPECT_FALSE(e.left) << e.output;
            EXPECT_EQ(e.exitStatus, 0) << e.output;
        }
    }
}

// One slow command, then a frame's wait, each turn: a ten-minute Ogg or WAV loaded, a
// full-screen parameter map built. Each pass ends, however long it took: the window redraws
// (a command slower than five seconds brings up the box of a game not answering meanwhile),
// the close box (the close menu, then quit) ends the game within a second and two of its
// passes, and Alt+F4 and a stop signal within a second.
TEST(Window, ASlowCommandThenAWaitKeepsTheWindowAnsweringAndEndsWithinASecond) {
    if (testkit::kCountedBuild) GTEST_SKIP() << testkit::kCountedBuildSkip;
    if (!haveTools() || !haveDesktop()) GTEST_SKIP() << "needs xdotool, xwininfo, Xvfb and openbox";
    std::string error;
    const std::string longOgg = testkit::toneOgg(600, &error);
    ASSERT_FALSE(longOgg.empty()) << error;
    const std::vector<std::pair<std::string, std::string>> files = {{"Sound/long.ogg", longOgg},
                                                                    {"Sound/longw.wav", silentWav(600)}};
    for (const char* command : {"PcmLoad 2, \"long\"", "PcmLoad 2, \"longw\"", "PrmMapCtrl 0, 7, 8, 8, 8, 1"}) {
        for (const std::string how : {"close", "alt+F4", "term"}) {
            SCOPED_TRACE(std::string(command) + ", " + how);
            const EndRun e = endGame(command, how, true, false, files);
            EXPECT_TRUE(e.redrawn) << e.output;
            ASSERT_GE(e.ms, 0) << e.output;
            std::printf("%s, %s: ended %d ms after the press (a pass %d ms)\n", command, how.c_str(), e.ms, e.passMs);
            // The close box opens the game's close menu, which the game reads in its passes;
            // Alt+F4 and a stop signal the game has not read within half a second end it at once.
            EXPECT_LT(e.ms, how == "close" ? 1000 + 2 * e.passMs : 1000) << e.output;
            EXPECT_FALSE(e.left) << e.output;
            EXPECT_EQ(e.exitStatus, 0) << e.output;
        }
    }
}

TEST(Window, MessageBoxReturnTakesTheDefaultButtonEscapeTheCancelButton) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    if (!haveTools()) GTEST_SKIP() << "needs xdotool and xwininfo";
    struct Case {
        int32_t style;
        const char* key;
        int32_t result;
    };
    // Yes and No with No as default: Return says No. OK and Cancel: Escape cancels.
    for (const Case& c : {Case{0x10302, "Return", 0x4000000}, Case{0x0200, "Escape", 0x2000000}}) {
        SCOPED_TRACE(c.key);
        const std::string script = ":start\nRegSetStr 100, 50, \"Go on?\"\nMsgBox " + std::to_string(c.style) +
                                   ", 100, 200\n@201 = 1\nGameEnd 0\n";
        const std::string actions =
            std::string("box || echo nobox\n") + "xdotool windowfocus --sync $win key " + c.key + "\n";
        std::string out;
        const auto v = runOnDesktop(script, actions, out);
        EXPECT_EQ(out.find("nobox"), std::string::npos) << out;
        EXPECT_EQ(v[200], c.result) << out;
        EXPECT_EQ(v[201], 1) << out;
        EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    }
}

// A key held down as a box opens is let go while the box has the keyboard: once the box is
// answered, the next press of that key is read as a press.
TEST(Window, AKeyReleasedOverABoxIsUpWhenTheGameGoesOn) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    if (!haveTools()) GTEST_SKIP() << "needs xdotool and xwininfo";
    const std::string script =
        ":start\n:loop\nKeyJump 0x1000, 0, \"box\"\nWait 1\nJump \"loop\"\n"
        ":box\n@300 = @300 + 1\nIf @300 >= 2 \"done\"\nRegSetStr 100, 50, \"Go on?\"\nMsgBox 0x0200, 100, 200\n"
        "Wait 1\nJump \"loop\"\n:done\nGameEnd 0\n";
    const std::string actions =
        // The release and the Return reach the box in their order; the next S once it is gone.
        "xdotool windowfocus --sync $win keydown s\nbox || echo nobox\nxdotool keyup s\n"
        "xdotool windowfocus --sync $win key Return\nboxgone || echo boxstayed\nxdotool windowfocus --sync $win key s\n";
    std::string out;
    const auto v = runOnDesktop(script, actions, out);
    EXPECT_EQ(out.find("nobox"), std::string::npos) << out;
    EXPECT_EQ(out.find("boxstayed"), std::string::npos) << out;
    EXPECT_EQ(v[200], 0x1000000) << out;
    EXPECT_EQ(v[300], 2) << out;
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
}

// What a game draws for the waits of runOnDesktop: kPassMarks sets up a black page with a white
// square that kPassTick moves along it (put in each turn of a loop, before its Wait) and a green
// one that kStageReached shows (00FF00).
const std::string kPassMarks =
    "SMake 1, 800, 600\nSFillR 1, 0, 0, 800, 600, 0xFF000000\nCMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\n"
    "CShow 0, 1\nSMake 3, 20, 20\nSFillR 3, 0, 0, 20, 20, 0xFFFFFFFF\nCMake 1, 3, 0, 0, 20, 20, 0, 100, 0, 10\n"
    "CShow 1, 1\nSMake 4, 20, 20\nSFillR 4, 0, 0, 20, 20, 0xFF00FF00\nCMake 2, 4, 0, 0, 20, 20, 760, 560, 0, 10\n";
const std::string kPassTick = "@9 = @9 + 1\n@8 = (@9 * 13) % 760\nCPos 1, @8, 100\n";
const std::string kStageReached = "CShow 2, 1\n";

// The field's text as the script copied it into variables 400-409 (its bytes other than 0).
std::string fieldText(const std::vector<int32_t>& v) {
    std::string text;
    for (int i = 400; i < 410; ++i)
        for (int b = 0; b < 4; ++b)
            if (char ch = char((uint32_t(v[size_t(i)]) >> (8 * b)) & 0xFF)) text += ch;
    return text;
}

TEST(Window, TypedTextReachesOnlyTheCurrentField) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    if (!haveTools()) GTEST_SKIP() << "needs xdotool and xwininfo";
    // The field becomes current when C is pressed; what is typed before reaches no field.
    const std::string script =
        ":start\n" + kPassMarks +
        "IMMCtrl -1, 0x11, 1\nIMMCtrl -1, 0x80, 0, 0, 200, 20, 24, 10, 40, 20, 24, 0, 0, 0, 0, 0\n"
        ":before\nKeyJump 0x400, 0, \"go\"\n" +
        kPassTick + "Wait 1\nJump \"before\"\n:go\nIMMCtrl -1, 0x91, 0\n" + kStageReached +
        ":loop\nIMMCtrl 300, 0x92, 0x10, 301, 302\nIMMCtrl -1, 0x94, 400, 0\n"
        "If @300 != 0 \"done\"\n" +
        kPassTick + "Wait 1\nJump \"loop\"\n:done\nIMMCtrl -1, 0x93\nGameEnd 0\n";
    // Each step waits for the game to have read the last: passes drawn after it, or the field
    // current.
    const std::string actions =
        "xdotool windowfocus --sync $win type 'xy'\npasses 3 || echo stuck\nxdotool key c\n"
        "shows 00FF00 || echo stuck\npasses 2 || echo stuck\n"
        "xdotool windowfocus --sync $win type 'ab'\n"
        // xdotool types a character the keymap lacks on a borrowed key that it gives back soon
        // after: a slow delay lets a busy game read the press while the key still means it.
        "xdotool type --delay 600 '\xE3\x81\x82\xE6\xBC\xA2'\npasses 3 || echo stuck\nxdotool key Return\n";
    std::string out;
    const auto v = runOnDesktop(script, actions, out);
    const std::string text = fieldText(v);
    EXPECT_EQ(out.find("stuck"), std::string::npos) << out;
    EXPECT_EQ(v[300], 16) << out;
    EXPECT_EQ(text, "ab\x82\xA0\x8A\xBF") << out;  // あ漢 in CP932
}


TEST(Window, NothingIsTypedWhileTheInputMethodIsDisabled) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    if (!haveTools()) GTEST_SKIP() << "needs xdotool and xwininfo";
    // The field is current and the input method open from the start, but enabled only when
    // C is pressed: what is typed before is not taken.
    const std::string script =
        ":start\n" + kPassMarks +
        "IMMCtrl -1, 0x80, 0, 0, 200, 20, 24, 10, 40, 20, 24, 0, 0, 0, 0, 0\nIMMCtrl -1, 0x91, 0\n"
        ":loop\nKeyJump 0x400, 0, \"go\"\n:step\nIMMCtrl 300, 0x92, 0x10, 301, 302\nIMMCtrl -1, 0x94, 400, 0\n"
        "If @300 != 0 \"done\"\n" +
        kPassTick + "Wait 1\nJump \"loop\"\n:go\nIMMCtrl -1, 0x11, 1\n" + kStageReached +
        "Jump \"step\"\n:done\nIMMCtrl -1, 0x93\nGameEnd 0\n";
    // Each step waits for the game to have read the last: passes drawn after it, or the input
    // method enabled.
    const std::string actions =
        "xdotool windowfocus --sync $win type 'xy'\npasses 3 || echo stuck\nxdotool key c\n"
        "shows 00FF00 || echo stuck\npasses 2 || echo stuck\n"
        "xdotool windowfocus --sync $win type 'ab'\npasses 3 || echo stuck\nxdotool key Return\n";
    std::string out;
    const auto v = runOnDesktop(script, actions, out);
    const std::string text = fieldText(v);
    EXPECT_EQ(out.find("stuck"), std::string::npos) << out;
    EXPECT_EQ(v[300], 16) << out;
    EXPECT_EQ(text, "ab") << out;
}

}  // namespace

namespace {

// The demo in a real window, played with the keys as a new player would: Return skips the
// movie, Return takes Start (the pointer starts on it), Return shows the first page whole and S saves it, more
// presses go on to the spoken page, Down and Return take "Yes", and the garden and the ending
// lead back to the title; the close box then asks and a second close quits. The progress
// variables tell how far the play got. The demo folder is then built again as the next
// `make run` would, and in a new window Continue brings the saved first page back.
// The keys go once the movie plays (the window's picture changes twice), each held a tenth of a
// second and half a second apart, as a player's are: what a press does on a page depends on how
// much of its text shows. The close box goes once the play shows where it ends: the title (its
// pale ground, E4DCCB, over more than 1,000 pixels) or, with endsOnTitle false, no title.
std::string playDemoInAWindow(const std::filesystem::path& game, const std::filesystem::path& scratch,
                              const std::string& keys, bool endsOnTitle) {
    return testkit::playCommand(game, {.prefix = "SDL_AUDIODRIVER=dummy ", .scratch = scratch, .headless = false}) +
           " >/dev/null 2>&1 & pid=$!\n"
           "geo=$('" XWIN_PATH
           "' wait 'A Tour of gsx' 20) || { kill $pid; echo nowindow; exit 1; }\n"
           "win=${geo%% *}\n" +
           kPassesFunction +
           "passes 2 || echo nomovie\n"
           "xdotool mousemove --window $win 5 590\n"
           "for k in " +
           keys +
           "; do xdotool windowfocus --sync $win keydown $k; sleep 0.1; xdotool keyup $k; sleep 0.4; done\n"
           "title() { n=$('" XWIN_PATH
           "' count $win E4DCCB); [ \"${n:-0}\" -gt 1000 ]; }\n"
           "for i in $(seq 400); do " +
           (endsOnTitle ? "title" : "! title") +
           " && break; sleep 0.05; done\n"
           "for i in $(seq 40); do kill -0 $pid 2>/dev/null || break; '" XWIN_PATH
           "' close $win; sleep 0.5; done\n"
           "wait $pid; echo \"exit $?\"\n";
}

TEST(Window, TheDemoPlaysThroughToItsEndingWithTheKeys) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    if (!haveTools()) GTEST_SKIP() << "needs xdotool and xwininfo";
    testkit::TempDir out;
    // A copy of its own: the play leaves a save and a global save behind.
    const auto game = testkit::demoCopy(out);
    std::string keys = "Return Return Return s";
    for (int i = 0; i < 10; ++i) keys += " Return";
    keys += " Down Return Return Return Return Return";
    auto r = testkit::run(playDemoInAWindow(game, out.path(), keys, true), 120);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("exit 0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("nomovie"), std::string::npos) << r.output;
    auto vars = testkit::readVars(out / testkit::kVarsFile);
    EXPECT_EQ(vars[1001], 1) << "the garden's ending";
    EXPECT_EQ(vars[1002], 0) << "back on the title";
    EXPECT_EQ(vars[1000], 8) << "pages 1 to 7 and the ending";

    const auto build = testkit::rebuildDemo(game);
    ASSERT_EQ(build.status, 0) << build.output;
    r = testkit::run(playDemoInAWindow(game, out.path(), "Return Down Return", false), 120);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("exit 0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("nomovie"), std::string::npos) << r.output;
    vars = testkit::readVars(out / testkit::kVarsFile);
    EXPECT_EQ(vars[1002], 1) << "in the story";
    EXPECT_EQ(vars[1000], 1) << "the saved first page";
}

}  // namespace

namespace {

// Each bundled game's window is captioned with the game's whole title.
TEST(Window, EachBundledGamesWindowHasItsTitle) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the test run starts Xvfb)";
    for (const auto& [name, title] : {std::pair{"story", "Lanterns on the River"}, {"tour", "A Tour of gsx"}}) {
        testkit::TempDir out;
        const auto gsx = testkit::builtProgram("gsx").string();
        const auto game = testkit::demoCopy(out, name).string();
        const std::string script = "mkdir -p '" + (out / "run").string() + "'; GSX_LOCK_DIR='" +
                                   (out / "run").string() + "' SDL_AUDIODRIVER=dummy '" + gsx + "' '" + game +
                                   "' >/dev/null 2>&1 & pid=$!\n"
                                   "geo=$('" XWIN_PATH "' wait '" +
                                   title +
                                   "' 20) || { kill $pid; echo notitled; exit 1; }\n"
                                   "echo titled\nkill $pid; wait $pid\n";
        const auto r = testkit::run(script, 40);
        EXPECT_NE(r.output.find("titled"), std::string::npos) << name << ": " << r.output;
        EXPECT_EQ(r.output.find("notitled"), std::string::npos) << name << ": " << r.output;
    }
}

}  // namespace
