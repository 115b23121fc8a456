// Pages through the runtime binary: read marks that one run writes and the next run's skip
// follows, the click wait with scripted keys, the auto wait for the voice, and a history
// screen that replays a visited page's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/le.h"
#include "save/global_save.h"
#include "testkit/game_run.h"
#include "testkit/golden.h"
#include "testkit/idle_loop.h"

namespace {

using Played = testkit::GameRun;

struct Game : testkit::Game {
    Played run(int passes, const std::string& input = "", bool frame = false) const {
        return play({.frames = passes, .input = input, .frame = frame});
    }
};

using testkit::kIdle;
// A task counting logic frames into @60. The first pass catches up on the start-up time;
// from logic frame 70 on every pass runs one logic frame.
const std::string kTick = "CMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"tick\"\n";
const std::string kHold = ":hold\nWait 1\nIf @60 < 70 \"hold\"\n";
const std::string kTickTask = ":tick\n@60 = @60 + 1\nWait 1\nJump \"tick\"\n";

// A page that notes the mode word at its start and that its end was passed.
std::string page(int p) {
    const std::string n = std::to_string(p);
    return "IPageStart " + n + "\nISkipGet " + std::to_string(200 + p) + "\nIPageEnd 0\n@" + std::to_string(220 + p) +
           " = 1\n";
}

TEST(E2ePages, ReadMarksOfOneRunSteerTheNextRunsSkip) {
    Game g;
    g.source(":start\nISaveGbl\nIPageStart 1\nIPageEnd 0, 0\nIPageStart 3\nIPageEnd 0, 0\n" + kIdle);
    ASSERT_EQ(g.run(3).status, 0);
    const std::string f = testkit::readFile(g.home() / "ZN4P_gbl.dat");
    ASSERT_EQ(f.size(), kGlobalFileSize);
    EXPECT_EQ(gsx::readLE32(reinterpret_cast<const uint8_t*>(f.data()) + kGlobalMarksAt), 0xAu);  // pages 1 and 3

    // 0x20000: the skip runs through the read pages and stops at the first unread one.
    g.source(":start\nISkipSet 0x20400, 1\n" + page(1) + page(3) + page(4) + kIdle);
    Played r = g.run(10);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.vars[201] & 0x400);
    EXPECT_TRUE(r.vars[203] & 0x400);
    EXPECT_EQ(r.vars[221] + r.vars[223], 2);
    EXPECT_FALSE(r.vars[204] & 0x400);
    EXPECT_EQ(r.vars[224], 0);  // waits for the player

    // 0x40000: unread pages do not stop it until one follows a read page.
    g.source(":start\nISkipSet 0x40400, 1\n" + page(5) + page(6) + page(1) + page(7) + kIdle);
    r = g.run(10);
    ASSERT_EQ(r.status, 0) << r.output;
    for (int p : {5, 6, 1}) {
        EXPECT_TRUE(r.vars[size_t(200 + p)] & 0x400) << p;
        EXPECT_EQ(r.vars[size_t(220 + p)], 1) << p;
    }
    EXPECT_FALSE(r.vars[207] & 0x400);
    EXPECT_EQ(r.vars[227], 0);
    // Global saving was off in the later runs: the file still has the first run's marks.
    EXPECT_EQ(testkit::readFile(g.home() / "ZN4P_gbl.dat"), f);
}

const std::string kWindow =
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF000000\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 10, 600, 100\nSFillR 10, 0, 0, -1, -1, 0xFFE0E0E0\n"
    "CMake 10, 10, 0, 0, 600, 100, 100, 400, 0, 10\nCShow 10, 1\n"
    "TSet 10, 24, 0, 0, 0, 1, 0, 0\n";

std::string speed(int32_t ms) {
    return "CfgCtrl 0xFF00, 18, " + std::to_string(ms) + ", 0, 0, 0, " + std::to_string(ms) + ", 0, 0, 0\n";
}

// The press that shows the rest of a message at once does not also end its page: the page
// end sees the key and waits until it was released and pressed again.
TEST(E2ePages, TheKeyThatFinishesTheTextMustBeReleasedBeforeThePageEnds) {
    testkit::pinFonts("ipa");
    Game g;
    const std::string body = ":start\n" + kWindow + kTick + kHold +
                             "IPageStart 1\n{10\nHello world, message\n}\n@101 = @60\nIPageEnd 10\n@100 = @60\n" +
                             kIdle + kTickTask;
    struct Case {
        const char* what;
        int32_t ms;
        std::string input;
        bool ends;
    };
    const Case cases[] = {
        {"held from the text into the page end", 40, "20 key down 0x1C\n26 key up 0x1C\n", false},
        {"pressed again", 40, "20 key down 0x1C\n26 key up 0x1C\n30 key down 0x1C\n", true},
        {"text shown already", 0, "20 key down 0x1C\n26 key up 0x1C\n", true},
        {"a click", 0, "20 button left down\n21 button left up\n", true},
        {"over a message-window button", 0, "20 button left down\n", false},
        {"no key", 0, "", false},
    };
    for (const Case& c : cases) {
        std::string b = body;
        if (std::string(c.what).starts_with("over")) b.insert(b.find("IPageEnd"), "@94 = 1\n");
        b.insert(b.find(":hold"), speed(c.ms));
        g.source(b);
        const Played r = g.run(40, c.input);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_GT(r.vars[101], 0) << c.what;  // the text was finished
        EXPECT_EQ(r.vars[100] != 0, c.ends) << c.what;
    }
}

TEST(E2ePages, AutoWaitsItsTimeAndForTheVoice) {
    Game g;
    std::filesystem::create_directories(g.dir / "Sound");
    const auto sh = testkit::run("cd '" + g.dir.path().string() +
                                 "' && sox -D -n -r 44100 -b 16 -c 2 Sound/voice1.wav synth 0.8 sine 440 vol 0.3");
    ASSERT_EQ(sh.status, 0) << sh.output;
    auto script = [](bool voice) {
        return ":start\nCfgCtrl 0xFF00, 18, 0, 160, 1, 0, 0, 160, 1, 0\nSEKWaitSet 1, 0, 5, 6, 7, 8\n" + kTick + kHold +
               "ISkipSet 0x4000000, 1\nIPageStart 1\n@101 = @60\n" +
               (voice ? "PcmPlay 5, \"voice1\", -1, -1, 100, 100\n" : "") + "IPageEnd 0\n@100 = @60\n" + kIdle +
               kTickTask;
    };
    g.source(script(false));
    const Played quiet = g.run(120);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    g.source(script(true));
    const Played spoken = g.run(120);
    ASSERT_EQ(spoken.status, 0) << spoken.output;
    ASSERT_GT(quiet.vars[100], 0);
    ASSERT_GT(spoken.vars[100], 0);
    // 160 ms is 10 frames; the 800 ms voice holds the page for about 50.
    EXPECT_EQ(quiet.vars[100] - quiet.vars[101], 10);
    EXPECT_GE(spoken.vars[100] - spoken.vars[101], 49);
    EXPECT_LE(spoken.vars[100] - spoken.vars[101], 53);
}

// A history screen: the visited page is looked up in the history and its text drawn again,
// at once, into another window; the caller goes on after the replay.
TEST(E2ePages, AHistoryScreenShowsAVisitedPagesTextAgain) {
    testkit::pinFonts("ipa");
    Game g;
    const std::string second =
        "SMake 20, 600, 100\nSFillR 20, 0, 0, -1, -1, 0xFFE0E0E0\n"
        "CMake 20, 20, 0, 0, 600, 100, 100, 100, 0, 10\nCShow 20, 1\nTSet 20, 24, 0, 0, 0, 1, 0, 0\n";
    g.source(":start\n" + kWindow + second + speed(0) +
             "IFileSet 0, \"_system.gks\"\nIPageInit\n"
             "IPageStart 1\n{10\nHello world, message\n}\nIPageEnd 10, 0\n"
             "IHistCntGet 300\nIHistGet 0, 301, 302\nIMsgDisp @301, 20\n@303 = 1\nIHistChk 304\n" +
             kIdle);
    const Played r = g.run(5, "", true);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[300], 1);
    EXPECT_EQ(r.vars[301], 1);
    EXPECT_EQ(r.vars[303], 1);
    EXPECT_EQ(r.vars[304], 0);
    auto ink = [&](int32_t top) {
        int32_t n = 0;
        for (int32_t y = top; y < top + 100; ++y)
            for (int32_t x = 100; x < 700; ++x) n += (r.pixel(x, y) & 0xFF) < 0x60;
        return n;
    };
    EXPECT_GT(ink(400), 100);
    EXPECT_EQ(ink(100), ink(400));  // the same text in the same font
}

// Replayed text in its palettes: palette 3 for a replayed message, 5 for the replay's target
// message, while the page itself showed palette 0 (the windows draw colour index 1).
TEST(E2ePages, ReplayedTextShowsInTheReplayPalettes) {
    testkit::pinFonts("ipa");
    Game g;
    auto window = [](int n, int y) {
        const std::string id = std::to_string(n);
        return "SMake " + id + ", 600, 100\nSFillR " + id + ", 0, 0, -1, -1, 0xFFE0E0E0\nCMake " + id + ", " + id +
               ", 0, 0, 600, 100, 100, " + std::to_string(y) + ", 0, 10\nCShow " + id + ", 1\nTSet " + id +
               ", 24, 0, 0, 0, 1, 0, 0\n";
    };
    g.source(":start\n" + kWindow + window(20, 100) + window(30, 250) + speed(0) +
             "IFileSet 0, \"_system.gks\"\nIPageInit\n"
             "IPageStart 1\n{10\n\\FontCol(1, 0x000000, 0, 0, 0xE00000, 0, 0x0000E0, 0)Hello world, message\n}\n"
             "IPageEnd 10, 0\nIHistGet 0, 301, 302\nIMsgDisp @301, 20\nIHistGet 0, 301, 302\nIMsgDisp @301, 30, 0\n"
             "@303 = 1\n" +
             kIdle);
    const Played r = g.run(5, "", true);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[303], 1);
    if (const char* keep = std::getenv("GSX_KEEP_FRAMES"))
        testkit::writeFile(std::string(keep) + "/replay_palettes.png", r.png);

    struct Ink {
        int32_t dark = 0, red = 0, blue = 0;
    };
    auto ink = [&](int32_t top) {
        Ink k;
        for (int32_t y = top; y < top + 100; ++y)
            for (int32_t x = 100; x < 700; ++x) {
                const uint32_t p = r.pixel(x, y);
                const uint32_t R = p >> 16 & 0xFF, G = p >> 8 & 0xFF, B = p & 0xFF;
                k.dark += R < 0x60 && G < 0x60 && B < 0x60;
                k.red += R > 0xB0 && G < 0x60 && B < 0x60;
                k.blue += B > 0xB0 && R < 0x60 && G < 0x60;
            }
        return k;
    };
    const Ink page = ink(400), replayed = ink(100), target = ink(250);
    EXPECT_GT(page.dark, 100);
    EXPECT_EQ(page.red + page.blue, 0);
    EXPECT_GT(replayed.red, 100);
    EXPECT_EQ(replayed.dark + replayed.blue, 0);
    EXPECT_GT(target.blue, 100);
    EXPECT_EQ(target.dark + target.red, 0);
}

// The wait mark of a page in its click wait, drawn from the cursor pictures (kind 1, the right
// half: a 16 x 16 yellow square, hot spot at its corner) where the placement bytes of
// "\WaitPos(" put it: the fixed offset, the pen, the window character's place (100, 400).
TEST(E2ePages, TheWaitMarkStandsWhereItsPlacementPutsIt) {
    testkit::pinFonts("ipa");
    Game g;
    std::filesystem::create_directories(g.dir / "Graph");
    const auto sh = testkit::run("convert -size 16x16 xc:'#ff0000' -size 16x16 xc:'#ffff00' +append PNG32:'" +
                                 (g.dir / "Graph" / "marks.png").string() + "'");
    ASSERT_EQ(sh.status, 0) << sh.output;
    const std::string marks =
        "CurCtrl 0, 0x101, \"marks\"\nCurCtrl 0, 0x103, 1, 0, 16, 0, 16, 16, 0, 0, 0, 0\nCurCtrl 0, 0x203, 1, 1\n";
    struct Case {
        const char* waitPos;
        int32_t x, y;  // the mark's corner
        const char* golden;
    } cases[] = {
        {"0x0707, 300, 200", 300, 200, nullptr},  // the offsets alone
        {"0x0303, 50, 20", 150, 420, "wait_mark"},
        {"0x0606, 300, 200", 0, 0, nullptr},  // nothing added: the sums start from 0
        // The pen stands after 20 half-width cells of 10 pixels.
        {"0x0705, 30, 200", 230, 200, nullptr},
        {"0, 30, 200", 300, 400, nullptr},  // right after the last character
    };
    constexpr uint32_t kYellow = 0xFFFF00;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitPos);
        g.source(":start\n" + kWindow + marks + speed(0) + "IPageStart 1\n{10\n\\WaitPos(" + c.waitPos +
                 ")Hello world, message\n}\nIPageEnd 10\n@100 = 1\n" + kIdle);
        const Played r = g.run(5, "", true);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame);
        EXPECT_EQ(r.vars[100], 0);  // still waiting
        int32_t x0 = 800, y0 = 600, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x)
                if (r.pixel(x, y) == kYellow) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        EXPECT_EQ(r.count(kYellow, 0, 0, 800, 600), 256);
        EXPECT_EQ(x1 - x0, 15);
        EXPECT_EQ(y1 - y0, 15);
        EXPECT_EQ(x0, c.x);
        EXPECT_EQ(y0, c.y);
        if (!c.golden) continue;
        testkit::expectGolden(r.frame, r.png,
                              testkit::sourceDir() / "tests" / "data" / "pages" / (std::string(c.golden) + ".png"));
    }
}

// The mark's picture is the one its kind selects, bits 8-11 of the page's flags (from the page
// table): cursor entry 1 + kind names the cursor kind drawn, at the page end and at "\p" alike.
// Each entry here names a kind of its own colour; a kind past the entries draws entry 1's.
TEST(E2ePages, TheWaitMarksKindChoosesItsPicture) {
    testkit::pinFonts("ipa");
    Game g;
    std::filesystem::create_directories(g.dir / "Graph");
    const auto sh = testkit::run(
        "convert -size 16x16 xc:'#ffff00' -size 16x16 xc:'#0000ff' -size 16x16 "
        "xc:'#ff00ff' +append PNG32:'" +
        (g.dir / "Graph" / "marks.png").string() + "'");
    ASSERT_EQ(sh.status, 0) << sh.output;
    // Kinds 1, 2 and 3 show the yellow, blue and magenta squares; entries 1, 2 and 3 name them.
    std::string marks = "CurCtrl 0, 0x101, \"marks\"\n";
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        marks += "CurCtrl 0, 0x103, " + n + ", 0, " + std::to_string(16 * (k - 1)) + ", 0, 16, 16, 0, 0, 0, 0\n";
        marks += "CurCtrl 0, 0x203, " + n + ", " + n + "\n";
    }
    constexpr uint32_t kYellow = 0xFFFF00, kBlue = 0x0000FF, kMagenta = 0xFF00FF;
    struct Case {
        const char* flags;
        bool inText;  // the mark of "\p" rather than of the page end
        uint32_t want;
    } cases[] = {
        {"0", false, kYellow},        {"0x100", false, kBlue},   {"0x200", false, kMagenta},
        {"0x10200", false, kMagenta}, {"0x200", true, kMagenta}, {"0xF00", false, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + (c.inText ? " \\p" : ""));
        g.source(":start\nIFileSet 0, \"_system.gks\"\nIPageInit\n" + kWindow + marks + speed(0) + "IPageStart 1, " +
                 c.flags + "\n{10\n\\WaitPos(0x0707, 300, 200)Hello" + (c.inText ? "\\p" : "") +
                 " world\n}\nIPageEnd 10\n" + kIdle);
        const Played r = g.run(5, "", true);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame);
        EXPECT_EQ(r.count(c.want, 300, 200, 316, 216), 256);
        for (const uint32_t other : {kYellow, kBlue, kMagenta}) {
            if (other == c.want) continue;
            EXPECT_EQ(r.count(other, 0, 0, 800, 600), 0) << std::hex << other;
        }
    }
}

}  // namespace
