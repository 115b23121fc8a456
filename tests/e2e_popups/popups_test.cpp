// Popup menus through the runtime binary: the close box and the close menu, modal menus, the
// keys and the wheel between items, decisions on the press and on the release, and a menu
// whose requests take one frame each.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace {

using testkit::GameRun;

GameRun play(const std::string& folder, const std::string& script, const std::string& input, int frames) {
    testkit::TempDir dir;
    std::filesystem::path game = dir.path();
    if (folder.empty()) {
        testkit::writeFile(dir / "_system.gks", script);
    } else {
        // A copy of its own: the headless lock and the saves belong to the game folder, and
        // other tests play the same demo at the same time.
        game = dir / "game";
        std::filesystem::copy(folder, game, std::filesystem::copy_options::recursive);
    }
    return testkit::play(game, {.frames = frames, .input = input, .frame = true, .scratch = dir.path()});
}

constexpr uint32_t kFrameGrey = 0x404040, kItemBlue = 0x0000C0, kItemRed = 0xC00000;

// A menu of n items: the frame (200 x 100, grey) at (300, 200), item j (160 x 20, blue, red
// when highlighted) at (320, 210 + 30j), deciding request 10 + j on the menu, cancelling 9.
// The script counts its frames in @300; @301 is the menu's last request, @306 the frame
// it changed in, @302 the flag word; `extra` runs once after the definition.
std::string menuScript(int m, uint32_t flags, int n, int def, const std::string& extra) {
    const int base = m << 8;
    std::string s =
        ":start\nSMake 50, 200, 200\nSFillR 50, 0, 0, 200, 100, 0xFF404040\n"
        "SFillR 50, 0, 100, 200, 20, 0xFF0000C0\nSFillR 50, 0, 120, 200, 20, 0xFFC00000\n";
    s += "ExCmdCtrl -1, 1, " + std::to_string(m) + ", 0, " + std::to_string(int32_t(flags)) + ", " + std::to_string(n) +
         ", " + std::to_string(def) + ", 0, " + std::to_string(base + 9) + ", 0";
    for (int j = 0; j < n; ++j) s += ", " + std::to_string(base + 10 + j) + ", 0";
    s += "\nExCmdCtrl -1, 1, " + std::to_string(m) + ", 1, 50, -1, 1400, 0, 0, 200, 100, 0, 0, 300, 200, 0, 900\n";
    for (int j = 0; j < n; ++j) {
        const std::string hot = "-20, " + std::to_string(-(10 + 30 * j));
        s += "ExCmdCtrl -1, 1, " + std::to_string(m) + ", " + std::to_string(2 + 2 * j) + ", 50, -1, " +
             std::to_string(1401 + j) + ", 0, 100, 160, 20, " + hot + ", 0, 901\n";
        s += "ExCmdCtrl -1, 1, " + std::to_string(m) + ", " + std::to_string(3 + 2 * j) +
             ", 50, -1, 0, 0, 120, 160, 20, " + hot + "\n";
    }
    s += extra;
    s += "@300 = 0\n:loop\n@300 = @300 + 1\nExCmdCtrl 301, 2, " + std::to_string(m) +
         ", 0, 31\nIf @301 == @305 \"same\"\n@305 = @301\n@306 = @300\n:same\nExCmdCtrl 302, 2, " + std::to_string(m) +
         ", 0, 0\nWait 1\nJump \"loop\"\n";
    return s;
}

std::string openNow(int m) {
    return "ExCmdCtrl -1, 19, " + std::to_string(m) + ", 0, " + std::to_string((m << 8) | 1) + "\n";
}

constexpr uint32_t kDefined = 0x80000000u, kOpen = 0x40000000u, kModal = 0x2000000u;

TEST(PopupMenus, TheCloseBoxOpensMenuOneWhoseItemsQuitOrGoBack) {
    // The first pass runs the settle frames; 10 passes are 10 logic frames after that.
    struct Case {
        const char* name;
        std::string input;
        int var10;
        bool open;
    };
    const Case cases[] = {
        {"close: menu 1 opens, the game goes on", "10 close\n", 0, true},
        {"its first item quits", "10 close\n12 mouse 400 220\n14 key down 0x1C\n15 key up 0x1C\n", 1, false},
        {"the cancel button closes it", "10 close\n14 key down 0x2D\n15 key up 0x2D\n", 0, false},
        {"so does Escape", "10 close\n14 key down 0x01\n15 key up 0x01\n", 0, false},
        {"a second close quits", "10 close\n14 close\n", 1, false},
        {"so does a second close in the same pass", "10 close\n10 close\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item 0 quits (241); item 1 and the cancel close the menu.
        std::string s = menuScript(1, kDefined, 2, 1, "");
        s.replace(s.find("265, 0, 266, 0, 267, 0"), 22, "256, 0, 497, 0, 256, 0");
        const GameRun r = play("", s, c.input, 40);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[10], c.var10);
        EXPECT_EQ((uint32_t(r.vars[302]) & kOpen) != 0, c.open);
        if (c.var10) {
            EXPECT_LT(r.vars[300], 63 + 39);  // ended before the passes ran out
        } else {
            EXPECT_EQ(r.vars[300], 63 + 39);  // a menu that does not hold the game
        }
    }
}

TEST(PopupMenus, WithoutMenuOneTheCloseBoxOpensItAndASecondCloseQuits) {
    // Menu 1 is not defined: the first close opens it (never run, it shows nothing), the
    // second finds it open and queues its quit.
    const std::string s = ":start\n@300 = 0\n:loop\n@300 = @300 + 1\nWait 1\nJump \"loop\"\n";
    const GameRun once = play("", s, "10 close\n", 20);
    ASSERT_EQ(once.status, 0) << once.output;
    EXPECT_EQ(once.vars[10], 0);
    EXPECT_EQ(once.vars[300], 63 + 19);
    const GameRun twice = play("", s, "10 close\n14 close\n", 20);
    ASSERT_EQ(twice.status, 0) << twice.output;
    EXPECT_EQ(twice.vars[10], 1);
    EXPECT_LT(twice.vars[300], 63 + 19);
    // Both in one pass: handled in their order, as in two passes.
    const GameRun together = play("", s, "10 close\n10 close\n", 20);
    ASSERT_EQ(together.status, 0) << together.output;
    EXPECT_EQ(together.vars[10], 1);
    EXPECT_LT(together.vars[300], 63 + 19);
}

TEST(PopupMenus, AMenuReopenedUnderARestingPointerPlaysNoMoveSound) {
    const std::filesystem::path sounds = testkit::sourceDir() / "tests" / "data" / "menus" / "Sound";
    const std::string move = testkit::wavSamples(testkit::readFile(sounds / "SEcmove.wav"));
    ASSERT_FALSE(move.empty());
    auto plays = [&](const std::string& audio) {
        int n = 0;
        for (size_t p = audio.find(move); p != std::string::npos; p = audio.find(move, p + move.size())) ++n;
        return n;
    };
    // Opened at once, closed after 80 frames and opened again 20 later; the pointer comes to
    // item 0 at the second pass (frame 64) and stays there.
    const std::string cycle =
        openNow(2) + "Wait 80\nExCmdCtrl -1, 19, 2, 0, 0x200\nWait 20\n" + openNow(2) + "Wait 1\n";
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen);
        testkit::TempDir dir;
        std::filesystem::create_directories(dir / "game");
        std::filesystem::copy(sounds, dir / "game" / "Sound", std::filesystem::copy_options::recursive);
        testkit::writeFile(dir / "game" / "_system.gks",
                           menuScript(2, kDefined | 0x400000u, 2, 0, reopen ? cycle : openNow(2)));
        const GameRun r = testkit::play(
            dir / "game", {.frames = 100, .input = "2 mouse 400 215\n", .audio = true, .scratch = dir.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(uint32_t(r.vars[302]) & 0x400000FFu, 0x40000001u);  // open, item 0 lit
        EXPECT_EQ(plays(r.audio), 1);
    }
}

TEST(PopupMenus, AModalMenuStopsTheScriptButTheHighlightFollowsThePointer) {
    const std::string s = menuScript(3, kDefined | kModal, 3, 0, openNow(3));
    const GameRun r = play("", s, "20 mouse 400 245\n", 30);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(r.vars[300], 1);  // the script ran until the menu opened at the next frame
    EXPECT_EQ(r.frame.pixel(310, 205), kFrameGrey);
    EXPECT_EQ(r.frame.pixel(330, 215), kItemBlue);
    EXPECT_EQ(r.frame.pixel(330, 245), kItemRed);  // under the pointer
    EXPECT_EQ(r.frame.pixel(330, 275), kItemBlue);
}

TEST(PopupMenus, UpAndDownWrapAroundThreeItems) {
    struct Case {
        const char* name;
        std::string input;
        uint32_t lit;
    };
    const Case cases[] = {
        {"pointer on item 0", "5 mouse 400 215\n", 1},
        {"Up from item 0 reaches item 2", "5 mouse 400 215\n8 key down 0xC8\n9 key up 0xC8\n", 4},
        {"Down from item 2 reaches item 0", "5 mouse 400 275\n8 key down 0xD0\n9 key up 0xD0\n", 1},
        {"Down from item 0 reaches item 1", "5 mouse 400 215\n8 key down 0xD0\n9 key up 0xD0\n", 2},
        {"the wheel down moves on too", "5 mouse 400 245\n8 wheel -120\n", 4},
        {"nothing lit: a key goes to the default item", "5 mouse 10 10\n8 key down 0xD0\n9 key up 0xD0\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRun r = play("", menuScript(2, kDefined, 3, 1, openNow(2)), c.input, 14);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(uint32_t(r.vars[302]) & 0xFF, c.lit);
    }
}

TEST(PopupMenus, DecisionsComeOnTheReleaseOrWithFlag10000OnThePress) {
    struct Case {
        uint32_t flags;
        int frames;
        int32_t last;
    };
    // Return goes down at pass 10 and up at pass 14; the pointer is over item 1.
    const Case cases[] = {
        {kDefined, 12, 0},                 // held: nothing yet
        {kDefined, 16, 0x20B},             // released: item 1's request
        {kDefined | 0x10000u, 12, 0x20B},  // on the press
        {kDefined | 0x10000u, 16, 0x20B},  // and only once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << std::dec << c.frames);
        const GameRun r = play("", menuScript(2, c.flags, 2, 0, openNow(2)),
                               "5 mouse 400 245\n10 key down 0x1C\n14 key up 0x1C\n", c.frames);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[301], c.last);
        if (c.last) {
            EXPECT_EQ(r.vars[306] - 63, (c.flags & 0x10000u) ? 9 : 13);  // the frame it came in
        }
    }
}

TEST(PopupMenus, AStoppingMenuTakesOneRequestAFrame) {
    // Open and close queued together: with flag 0x1000000 the open holds the close back a frame.
    const std::string both =
        "ExCmdCtrl -1, 19, 4, 0, 0x401\nExCmdCtrl -1, 19, 4, 1, 0x400\n"
        "Wait 1\nExCmdCtrl 310, 2, 4, 0, 0\nWait 1\nExCmdCtrl 311, 2, 4, 0, 0\n";
    for (uint32_t stop : {0u, 0x1000000u}) {
        SCOPED_TRACE(stop);
        const GameRun r = play("", menuScript(4, kDefined | stop, 1, 0, both), "", 5);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ((uint32_t(r.vars[310]) & kOpen) != 0, stop != 0);
        EXPECT_EQ(uint32_t(r.vars[311]) & kOpen, 0u);
    }
}

TEST(PopupMenus, TheDemoAsksBeforeClosing) {
    const std::string demo = testkit::builtGame("tour").string();
    // The pointer goes to Back, the default: Return goes back to the game, whose frame
    // counter (@2000) stood still while the menu was open.
    const GameRun back = play(demo, "", "100 close\n110 key down 0x1C\n111 key up 0x1C\n", 140);
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(back.vars[10], 0);
    const GameRun open = play(demo, "", "100 close\n", 140);
    EXPECT_EQ(open.vars[10], 0);
    EXPECT_GT(back.vars[2000], open.vars[2000] + 20);
    // Up moves to Quit, and Return quits.
    const GameRun quit =
        play(demo, "", "100 close\n110 key down 0xC8\n111 key up 0xC8\n120 key down 0x1C\n121 key up 0x1C\n", 400);
    ASSERT_EQ(quit.status, 0) << quit.output;
    EXPECT_EQ(quit.vars[10], 1);
    EXPECT_LT(quit.vars[2000], open.vars[2000] + 5);
}

}  // namespace

namespace {

TEST(GameEnd, CancelGoesOnAndOkEndsTheGameAtTheNextFrame) {
    // The script asks at its third frame; @301 counts the frames after the answer.
    const std::string s =
        ":start\n@300 = 0\n:w\n@300 = @300 + 1\nIf @300 < 3 \"n\"\nIf @300 > 3 \"n\"\nGameEnd 1\n@301 = 1\n"
        ":n\nIf @301 == 0 \"z\"\n@301 = @301 + 1\n:z\nWait 1\nJump \"w\"\n";
    const GameRun cancel = play("", s, "1 dialog cancel\n", 20);
    ASSERT_EQ(cancel.status, 0) << cancel.output;
    EXPECT_EQ(cancel.vars[10], 0);
    EXPECT_EQ(cancel.vars[301], 63 + 19 - 1);  // the script went on in the frame of the box
    const GameRun ok = play("", s, "1 dialog ok\n", 20);
    ASSERT_EQ(ok.status, 0) << ok.output;
    EXPECT_EQ(ok.vars[10], 1);
    EXPECT_EQ(ok.vars[301], 0);  // the statement never completed
    EXPECT_EQ(ok.vars[300], 3);  // and the next logic frame ended the game
}

}  // namespace

namespace {

// A field of `limit` bytes made current at the script's first frame; the script steps it each
// frame with the keys mask, keeps its text in @400 (0x94) and the composition's target
// clause in @500, and stops stepping once an end key came (@300, the result).
std::string fieldScript(int limit, const std::string& keys) {
    return ":start\nIMMCtrl -1, 0x11, 1\nIMMCtrl -1, 0x80, 0, 0, " + std::to_string(limit) +
           ", 20, 24, 10, 40, 20, 24, 0, 0, 0, 0, 0\n"
           "IMMCtrl -1, 0x91, 0\n:loop\nIMMCtrl 300, 0x92, " +
           keys +
           ", 301, 302\nIMMCtrl -1, 0x94, 400, 0\nIMMCtrl -1, 0x94, 500, 3\nIf @300 != 0 \"done\"\nWait 1\n"
           "Jump \"loop\"\n:done\nIMMCtrl -1, 0x93\n:idle\nWait 1\nJump \"idle\"\n";
}

std::string varText(const GameRun& r, int v) {
    std::string s;
    for (int i = v; i < 5000; ++i)
        for (int b = 0; b < 4; ++b) {
            const char c = char((uint32_t(r.vars[size_t(i)]) >> (8 * b)) & 0xFF);
            if (c == 0) return s;
            s += c;
        }
    return s;
}

TEST(TextEntryRun, JapaneseLandsInVariablesAsCp932) {
    // Typed before the field is current (the first pass's settle frames open it at their
    // end): dropped. Then ASCII, kana and kanji, and the end key.
    const std::string input =
        "1 text early\n3 text ab\n4 text \xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97\n"
        "6 key down 0x1C\n7 key up 0x1C\n";
    const GameRun r = play("", fieldScript(200, "0x10"), input, 10);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(varText(r, 400), "ab\x82\xA0\x8A\xBF\x8E\x9A");  // as iconv -t CP932 writes あ漢字
    EXPECT_EQ(r.vars[300], 16);
}

TEST(TextEntryRun, TypingWaitsForTheInputMethodToBeEnabled) {
    // The field is current from the start, the input method disabled until frame 66 (pass 4).
    const std::string s =
        ":start\nIMMCtrl -1, 0x80, 0, 0, 200, 20, 24, 10, 40, 20, 24, 0, 0, 0, 0, 0\nIMMCtrl -1, 0x91, 0\n"
        ":loop\n@310 = @310 + 1\nIf @310 != 66 \"step\"\nIMMCtrl -1, 0x11, 1\n:step\n"
        "IMMCtrl 300, 0x92, 0x10, 301, 302\nIMMCtrl -1, 0x94, 400, 0\nWait 1\nJump \"loop\"\n";
    const GameRun r = play("", s, "3 text ab\n3 compose 0 0 xy\n6 text cd\n", 8);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(varText(r, 400), "cd");
}

TEST(TextEntryRun, WhatTheCodePageCannotHoldIsLost) {
    const GameRun r = play("", fieldScript(200, "0x10"),
                           "3 text a\xC3\xA9"
                           "b\xF0\x9F\x98\x80\n",
                           6);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(varText(r, 400), "ab");
}

TEST(TextEntryRun, TheByteLimitCutsWholeCharacters) {
    // Nine bytes are four and a half units: four characters.
    const GameRun r = play("", fieldScript(9, "0x10"),
                           "3 text a\xE3\x81\x82"
                           "bcd\n",
                           6);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(varText(r, 400),
              "a\x82\xA0"
              "bc");
}

TEST(TextEntryRun, APresetTextPastTheByteLimitKeepsWhatTypingCannotAdd) {
    // Eight bytes are four units; the preset's six stay, and the caret after them.
    const std::string s =
        ":start\nIMMCtrl -1, 0x11, 1\nIMMCtrl -1, 0x80, 0, 0, 8, 20, 24, 10, 40, 20, 24, 0, 0, 0, 0, 0\n"
        "IMMCtrl -1, 0x90, 0, \"abcdef\"\nIMMCtrl -1, 0x91, 0\n"
        ":loop\nIMMCtrl 300, 0x92, 0x10, 301, 302\nIMMCtrl -1, 0x94, 400, 0\nWait 1\nJump \"loop\"\n";
    const GameRun r = play("", s, "3 text X\n", 6);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(varText(r, 400), "abcdef");
    EXPECT_EQ(r.vars[301], 60);  // column 6 of 10-pixel columns
}

TEST(TextEntryRun, TheCompositionHoldsTheKeysAndGivesItsTargetClause) {
    const std::string input = "3 compose 1 1 \xE6\x84\x9B\xE5\x85\x8E\xE7\x8C\xAB\n5 key down 0x1C\n6 key up 0x1C\n";
    const GameRun r = play("", fieldScript(200, "0x10"), input, 9);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(varText(r, 500), "\x93\x65");  // 兎
    EXPECT_EQ(r.vars[300], 0);               // Return came while composing
    // Ended (no text) and committed: the text lands, and Return now ends the entry.
    const std::string done = input +
                             "7 compose 0 0\n7 text \xE6\x84\x9B\xE5\x85\x8E\xE7\x8C\xAB\n"
                             "9 key down 0x1C\n10 key up 0x1C\n";
    const GameRun d = play("", fieldScript(200, "0x10"), done, 12);
    EXPECT_EQ(varText(d, 400), "\x88\xA4\x93\x65\x94\x4C");
    EXPECT_EQ(d.vars[300], 16);
}

TEST(TextEntryRun, EndKeysFollowTheKeysMask) {
    struct Case {
        const char* keys;
        int32_t result;
    };
    // Tab, then Escape, then Return.
    const std::string input =
        "3 key down 0x0F\n4 key up 0x0F\n5 key down 0x01\n6 key up 0x01\n"
        "7 key down 0x1C\n8 key up 0x1C\n";
    for (const Case& c : {Case{"0x10", 16}, Case{"0x1", 1}, Case{"0x10000000", 0x10000000}, Case{"0", 0}}) {
        SCOPED_TRACE(c.keys);
        const GameRun r = play("", fieldScript(200, c.keys), input, 10);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[300], c.result);
    }
}


// The field is drawn as it is edited, the script doing nothing but the editing step: a
// composition shows at the caret and changes the picture at each step, and the committed text
// stays in the field once the composition is gone.
TEST(TextEntryRun, TheFieldShowsEachEditingStepWithoutTheScriptsHelp) {
    // Field 0 draws into surface 50, shown by character 50 at (100, 100) on a white page.
    const std::string s =
        ":start\nSMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFFFFFFFF\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, 0\n"
        "CShow 1, 1\nSMake 50, 400, 48\nCMake 50, 50, 0, 0, 400, 48, 100, 100, 0, 10\nCCKey 50, 0xFF00FF00\n"
        "CShow 50, 1\nIMMCtrl -1, 0x11, 1\n"
        "IMMCtrl -1, 0x80, 0, 50, 200, 20, 24, 10, 40, 20, 24, 0, 0, 0, 0, 0\nIMMCtrl -1, 0x91, 0\n"
        ":loop\nIMMCtrl 300, 0x92, 0x10, 301, 302\nIMMCtrl -1, 0x94, 400, 0\nWait 1\nJump \"loop\"\n";
    const std::string ka = "\xE3\x81\x8B", na = "\xE3\x81\xAA";  // か, な
    const std::string input =
        "3 compose 1 0 " + ka + "\n4 compose 2 0 " + ka + na + "\n5 compose 0 0\n5 text " + ka + na + "\n";
    std::vector<testkit::Frame> frames;
    std::string text;
    for (int pass = 2; pass <= 7; ++pass) {
        testkit::TempDir dir;
        testkit::writeFile(dir / "_system.gks", s);
        const GameRun r = testkit::play(
            dir.path(),
            {.frames = pass,
             .input = input,
             .frame = true,
             .prefix = "FONTCONFIG_FILE=" + (testkit::sourceDir() / "tests/data/fonts/ipa.conf").string() + " ",
             .scratch = dir.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame);
        frames.push_back(r.frame);
        text = varText(r, 400);
    }
    // Ink in the field: pixels that are not the white page.
    auto ink = [](const testkit::Frame& f) {
        return f.countIf([](uint32_t c) { return c != 0xFFFFFF; }, 100, 100, 500, 148);
    };
    EXPECT_EQ(ink(frames[0]), 0) << "an empty field before typing";
    EXPECT_GT(ink(frames[1]), 20) << "the composition of one character";
    EXPECT_GT(ink(frames[2]), ink(frames[1])) << "the composition of two";
    EXPECT_GT(frames[2].differences(frames[1]), 0);
    EXPECT_GT(ink(frames[3]), 20) << "the committed text";
    EXPECT_EQ(frames[4].differences(frames[3]), 0) << "kept";
    EXPECT_EQ(frames[5].differences(frames[3]), 0) << "kept";
    EXPECT_EQ(text, "\x82\xA9\x82\xC8");  // かな in CP932
}

}  // namespace
