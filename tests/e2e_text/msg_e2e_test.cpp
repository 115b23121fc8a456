// Message output through the runtime binary: a message block shown unit by unit on the
// frame clock, the decide key and a click showing the rest at once, skipping and speed 0,
// the hide list, the message records, and the system dialogs and configuration command.
// The first pass catches up on the start-up time; after it every pass runs one logic frame,
// so the scripts start their messages from logic frame 70 on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/golden.h"
#include "testkit/idle_loop.h"

namespace {

struct Played : testkit::GameRun {
    // Dark pixels (text ink) inside the message window at (100, 400) 600 x 100.
    int32_t ink() const {
        if (!frame) return -1;
        return frame.countIf([](uint32_t v) { return (v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60; }, 100, 400, 700,
                             500);
    }
    // Pixels of the window's panel colour anywhere on the page.
    int32_t panel() const {
        if (!frame) return -1;
        return frame.count(0xE0E0E0, 0, 0, frame.width, frame.height);
    }
};

Played play(const std::string& body, int passes, const std::string& input = "") {
    testkit::Game g;
    g.file("_system.gks", body);
    return {g.play({.frames = passes, .input = input, .frame = true})};
}

// The frame against tests/data/text/NAME.png, pixel for pixel (the fonts pinned to the IPA
// faces); GSX_UPDATE_GOLDEN=1 writes the golden instead (check it by eye before committing).
void expectGolden(const Played& r, const std::string& name, const std::string& why = "") {
    const std::filesystem::path golden = testkit::sourceDir() / "tests" / "data" / "text" / (name + ".png");
    ASSERT_TRUE(r.frame) << name << " " << why << ": no frame";
    testkit::expectGolden(r.frame, r.png, golden, name + " " + why);
}

const std::string kSetUp =
    ":start\n"
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF000000\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 10, 600, 100\nSFillR 10, 0, 0, -1, -1, 0xFFE0E0E0\n"
    "CMake 10, 10, 0, 0, 600, 100, 100, 400, 0, 10\nCShow 10, 1\n"
    "TSet 10, 24, 0, 0, 0, 1, 0, 0\n"
    ":hold\n@50 = @50 + 1\nWait 1\nIf @50 < 70 \"hold\"\n";
using testkit::kIdle;
// 20 units at 40 ms: the last in the 50th frame of the message.
const std::string kMessage = "{10\nHello world, message\n}\n@100 = @50\n";

std::string speed(int32_t ms) {
    return "CfgCtrl 0xFF00, 18, " + std::to_string(ms) + ", 0, 0, 0, " + std::to_string(ms) + ", 0, 0, 0\n";
}

TEST(E2eMessage, AppearsUnitByUnitThenWhole) {
    testkit::pinFonts("ipa");
    const std::string script = kSetUp + speed(40) + kMessage + kIdle;
    const Played early = play(script, 20), middle = play(script, 40), done = play(script, 80);
    ASSERT_EQ(done.status, 0) << done.output;
    EXPECT_GT(early.ink(), 0);
    EXPECT_LT(early.ink(), middle.ink());
    EXPECT_LT(middle.ink(), done.ink());
    EXPECT_EQ(middle.vars[100], 0);
    EXPECT_EQ(done.vars[100], 70);  // the statement after the block ran
    expectGolden(early, "msg_early");
    expectGolden(middle, "msg_middle");
    expectGolden(done, "msg_whole");
    // Speed 0 and skipping show it whole in the first frame.
    for (const std::string& how : {speed(0), speed(40) + "ISkipSet 0x400, 1\n"}) {
        const Played at = play(kSetUp + how + kMessage + kIdle, 9);
        ASSERT_EQ(at.status, 0) << at.output;
        EXPECT_EQ(at.ink(), done.ink()) << how;
        EXPECT_EQ(at.vars[100], 70) << how;
        expectGolden(at, "msg_whole", how);
    }
}

TEST(E2eMessage, DecideKeyOrClickShowsTheRestAtOnce) {
    testkit::pinFonts("ipa");
    const std::string script = kSetUp + speed(40) + kMessage + kIdle;
    const Played done = play(script, 80);
    for (const std::string& input : {std::string("20 key down 0x1C\n"), std::string("20 button left down\n")}) {
        const Played r = play(script, 21, input);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.ink(), done.ink()) << input;
        EXPECT_EQ(r.vars[100], 70) << input;  // done at once
        expectGolden(r, "msg_whole", input);
    }
    // With status bit 0 cleared the key no longer hurries the text.
    const Played locked = play(kSetUp + speed(40) + "MsgKeySts 1, 2\n" + kMessage + kIdle, 21, "20 key down 0x1C\n");
    EXPECT_LT(locked.ink(), done.ink());
    expectGolden(locked, "msg_key_locked");
}

TEST(E2eMessage, HideListOnThePageAndThroughMsgHideGet) {
    testkit::pinFonts("ipa");
    const std::string base =
        kSetUp + speed(0) + kMessage + "MsgCSet 10\nMsgCSet 11, 1\nCMake 11, 1, 0, 0, 10, 10, 0, 0\n";
    struct Case {
        const char* name;
        std::string steps;
        int32_t hidden;
        bool windowShown;
    };
    const Case cases[] = {
        {"hide", "MsgHideSet 1\nMsgHideUpd\n", 1, false},
        {"hide, show", "MsgHideSet 1\nMsgHideUpd\nMsgHideSet 0\nMsgHideUpd\n", 0, true},
        {"hide, show 128", "MsgHideSet 1\nMsgHideUpd\nMsgHideSet 128\nMsgHideUpd\n", 0, false},
        {"hide 129", "MsgHideSet 129\nMsgHideUpd\n", 129 - 127, false},
        {"four hides", "MsgHideSet 1\nMsgHideUpd\nMsgHideSet 1\nMsgHideUpd\n", 1, false},
        {"request only", "MsgHideSet 1\n", 0, true},
    };
    for (const Case& c : cases) {
        const Played r = play(base + c.steps + "MsgHideGet 101\nCurHideSet 0x10000\nCurHideGet 102\n" + kIdle, 12);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[101], c.hidden) << c.name;
        EXPECT_EQ(r.vars[102], 0x10000) << c.name;
        EXPECT_EQ(r.panel() > 0, c.windowShown) << c.name;
        expectGolden(r, c.windowShown ? "msg_window_shown" : "msg_window_hidden", c.name);
    }
}

TEST(E2eMessage, PrintingOntoASurfaceLeavesTheMessageRectangleAsItWas) {
    testkit::pinFonts("ipa");
    // SPrintf draws through the window's character onto the page between the two readings.
    const Played r = play(kSetUp + speed(0) + kMessage +
                              "MsgRect 0, 99, 10, 11, 12, 13\nMsgRect 0x10000, 99, 14, 15, 16, 17\n"
                              "SFillR 1, 20, 20, 300, 60, 0xFFFFFFFF\n"
                              "SPrintf 1, 300, 60, 20, 20, 24, -1, -1, 0, -1, -1, 0, -1, "
                              "\"printed %d\\nlonger second line\", 42\n"
                              "MsgRect 0, 99, 20, 21, 22, 23\nMsgRect 0x10000, 99, 24, 25, 26, 27\n" +
                              kIdle,
                          12);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(r.vars[12], r.vars[10]);
    EXPECT_EQ(std::vector<int32_t>(r.vars.begin() + 20, r.vars.begin() + 28),
              std::vector<int32_t>(r.vars.begin() + 10, r.vars.begin() + 18));
    ASSERT_TRUE(r.frame);
    EXPECT_GT(r.frame.countIf([](uint32_t v) { return v == 0; }, 20, 20, 320, 80), 50);  // the print landed
}

TEST(E2eMessage, RecordsWithTheOperationExample) {
    testkit::pinFonts("ipa");
    const Played r = play(kSetUp + speed(0) + kMessage +
                              "MsgRect 0, 99, 10, -1, 12, 13\nMsgRect 0x10000, 99, 14, 15, 16, 17\n"
                              "MsgFace 0, 0, 7, 8\nMsgFace 0, 16, 1, 1\nMsgFace 0, 5, 20, 21\n"
                              "MsgVoice 0x100003, 0, 1, 2, 3, 4\nMsgVoice 0x100003, 18, 2, 2, 2, 2\n"
                              "MsgVoice 0x100003, 99, 30, 31, 32, 33\nMsgRect 0x100000, 19, 0, 0, 0, 0\n"
                              "MsgRect 0x100000, 99, 40, 41, 42, 43\n" +
                              kIdle,
                          12);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(r.vars[12], r.vars[10]);  // right of the text beyond its left
    EXPECT_GT(r.vars[13], 0);
    EXPECT_EQ(r.vars[11], 0);  // value -1: skipped
    EXPECT_EQ(r.vars[20], 8);
    EXPECT_EQ(r.vars[21], 9);
    EXPECT_EQ(r.vars[30], 2);
    EXPECT_EQ(r.vars[33], 8);
    EXPECT_EQ(r.vars[40], 0);  // a division by 0 gives 0
}

TEST(E2eSystem, ConfigurationPagesSettingsAndFontQuery) {
    testkit::pinFonts("ipa");
    const std::string script =
        ":start\n"
        "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
        "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
        "CfgCtrl 1, 2, 5, 6\nCfgCtrl 17, 300, 2, 0\nCfgCtrl 17, 301, 2, 1\nCfgCtrl 17, 302, 2, 2\n"
        "CfgCtrl 3, 1, 9\nCfgCtrl 19, 303, 1, 0\nCfgCtrl 17, 304, 4, 0\nCfgCtrl 17, 305, 0, 16\n"
        "CfgCtrl 2, 0, \"abc\", \"" +
        std::string(300, 'x') +
        "\"\nCfgCtrl 18, 310, 0, 0\nCfgCtrl 18, 320, 0, 1\n"
        "CfgCtrl 18, 4998, 0, 1\n"
        "CfgCtrl 0xFF00, 33, 50\nCfgCtrl 0xFF00, 32, 10\nCfgCtrl 0xFF00, 34, 100\nCfgCtrl 0xFF00, 48, 0x30\n"
        "CfgCtrl 0xFF00, 16, 18\nCfgCtrl 0xFE00, 400, 16\nCfgCtrl 0xFE00, 401, 15\n"
        "CfgCtrl 0xFF00, 18, 11, 12, 1, 0, 13, 14, 0, 1\nTSet 10, 24\n{10\n}\n" +
        kIdle;
    const Played r = play(script, 3);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[300], 5);
    EXPECT_EQ(r.vars[301], 6);
    EXPECT_EQ(r.vars[302], 0);
    EXPECT_EQ(r.vars[303], 9);
    EXPECT_EQ(r.vars[304], 0);  // page 4 does not exist
    EXPECT_EQ(r.vars[305], 0);  // nor index 16
    std::string s310, s320;
    for (int i = 0; i < 4; ++i) s310 += char(uint32_t(r.vars[310]) >> (8 * i));
    EXPECT_EQ(s310.substr(0, 3), "abc");
    for (int v = 320; v < 400; ++v)
        for (int i = 0; i < 4; ++i) s320 += char(uint32_t(r.vars[size_t(v)]) >> (8 * i));
    EXPECT_EQ(s320.substr(0, s320.find('\0')), std::string(255, 'x'));
    EXPECT_EQ(uint32_t(r.vars[4999]) >> 24, 0u);  // cut at the end of the table
    EXPECT_EQ(r.vars[2], 50);
    EXPECT_EQ(r.vars[1], 10);
    EXPECT_EQ(r.vars[3], 100);
    EXPECT_EQ(r.vars[23], 0x30);
    EXPECT_EQ(uint32_t(r.vars[400]), 0x12FFFF00u);  // slot 0 found its own face, 1 and 2 none
    EXPECT_EQ(r.vars[401], 0);
    EXPECT_EQ(r.vars[15], 11);
    EXPECT_EQ(r.vars[22], 1);

    testkit::pinFonts("none");
    const Played none = play(script, 3);
    ASSERT_EQ(none.status, 0) << none.output;
    EXPECT_EQ(uint32_t(none.vars[400]), 0x12FFFFFFu);
    testkit::pinFonts("ipa");
}

TEST(E2eSystem, GameEndAndMsgBoxThroughTheDialogs) {
    testkit::pinFonts("ipa");
    // "a\nb\\c": a line break, a backslash; No answered.
    const std::string script =
        ":start\n$200 = \"a\\\\nb\\\\\\\\c\"\nMsgBox 0x10302, 200, 300\n@301 = 1\n"
        "GameEnd 1\n@302 = 1\nGameEnd 1\n@303 = 1\n" +
        kIdle;
    const Played r = play(script, 20, "1 dialog no\n1 dialog cancel\n1 dialog ok\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[300], 0x4000000);
    EXPECT_EQ(r.vars[302], 1);  // Cancel: the script went on
    EXPECT_EQ(r.vars[303], 0);  // OK: the game ended there
    EXPECT_EQ(r.vars[10], 1);
}

}  // namespace

namespace {

// The box is drawn into the page by the runtime itself: a run that ends while it is up dumps it
// over the red page; its scripted answer, given at a later pass, takes it away and the script
// goes on, the page whole again.
TEST(MsgBox, IsDrawnOverThePageUntilThePassOfItsAnswer) {
    const std::string script =
        ":start\nSMake 2, 800, 600\nSFillR 2, 0, 0, -1, -1, 0xFFFF0000\nCMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -100\n"
        "CShow 0, 1\nWait 1\nWait 1\nRegSetStr 200, 10, \"Go on?\"\nMsgBox 0x0200, 200, 300\n@301 = 1\n" +
        kIdle;
    const auto caption = [](const Played& r) { return r.frame.count(0x2E4A72, 0, 0, 800, 600); };
    const Played up = play(script, 20, "25 dialog ok\n");
    ASSERT_EQ(up.status, 0) << up.output;
    // The run ended under the box, which took its cancel button and stayed on the screen.
    EXPECT_EQ(up.vars[300], 0x2000000);
    EXPECT_GT(caption(up), 1000);
    // Above and below the box the page is as presented.
    EXPECT_EQ(up.count(0xFF0000, 0, 0, 800, 200), 800 * 200);
    EXPECT_EQ(up.count(0xFF0000, 0, 400, 800, 600), 800 * 200);
    const Played answered = play(script, 40, "25 dialog ok\n");
    ASSERT_EQ(answered.status, 0) << answered.output;
    EXPECT_EQ(answered.vars[300], 0x1000000);
    EXPECT_EQ(answered.vars[301], 1);
    EXPECT_EQ(caption(answered), 0);
    EXPECT_EQ(answered.count(0xFF0000, 0, 0, 800, 600), 800 * 600);
}

// Alt+Return while a box is up switches the display, as without a box: the box stays up,
// its default button unpressed, until Return alone presses it; the script sees the switch.
TEST(MsgBox, AltReturnUnderABoxSwitchesTheDisplayAndPressesNothing) {
    const std::string script =
        ":start\nWait 1\n@31 = 0\nRegSetStr 200, 10, \"Quit?\"\nMsgBox 0x0201, 200, 300\n@301 = 1\n" + kIdle;
    // The scripted answer long after keeps the headless box up for its keys.
    const std::string input =
        "5 key down 0x1C alt\n5 key up 0x1C alt\n12 key down 0x1C\n12 key up 0x1C\n40 dialog cancel\n";
    const Played up = play(script, 10, input);
    ASSERT_EQ(up.status, 0) << up.output;
    EXPECT_EQ(up.vars[300], 0x2000000) << "the box was still up when the run ended under it";
    const Played answered = play(script, 20, input);
    ASSERT_EQ(answered.status, 0) << answered.output;
    EXPECT_EQ(answered.vars[300], 0x1000000);  // OK, by the Return alone
    EXPECT_EQ(answered.vars[301], 1);
    EXPECT_EQ(answered.vars[31], 1) << "the display was switched";
}

}  // namespace
