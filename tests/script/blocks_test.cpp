// Structured blocks, loops, waits and the small statements, run by the task runner.
#include "script/script_fixture.h"

#include "platform/shared_state.h"
#include "platform/system/app_info.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "script/script_state.h"
#include "testkit/idle_loop.h"

namespace {

using Blocks = ScriptVm;

using testkit::kIdle;

TEST_F(Blocks, IfElseNestedAndContinueLoops) {
    source(
        "_system.gks",
        std::string(
            ":start\n"
            "@1 = 0\n@2 = 0\n@3 = 0\n"
            "If2 0\n@1 = 1\nElse\n@1 = 2\nEndIf\n"                               // false with Else: the Else branch
            "If2 0\n@2 = 9\nEndIf\n@2 = @2 + 5\n"                                // false, no Else: after EndIf
            "If2 1\nIf2 0\n@3 = 100\nElse\n@3 = 7\nEndIf\n@3 = @3 + 1\nEndIf\n"  // nested
            "@4 = 0\nIf2 @4 < 5\n@4 = @4 + 1\nContinue\nEndIf\n"                 // Continue re-tests the condition
            "@5 = 0\nIf2 1\n@5 = 1\nBreak\n@5 = 2\nEndIf\n"                      // Break right before its own EndIf
            "@6 = 0\nIf2 1\nIf2 1\n@6 = @6 + 1\nBreak\nEndIf\n@6 = @6 + 10\nEndIf\n"
            "@7 = 0\nIf2 1\nBreak\nIf2 1\n@7 = 5\nEndIf\n@7 = 6\nEndIf\n@7 = @7 + 1\n"  // Break before a nested block
            "@8 = 0\nIf2 1\n@8 = 1\nEndIf\nIf2 1\n@8 = @8 + 2\nEndIf\n") +
            kIdle);
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(1), 2);
    EXPECT_EQ(var(2), 5);
    EXPECT_EQ(var(3), 8);
    EXPECT_EQ(var(4), 5);
    EXPECT_EQ(var(5), 1);
    EXPECT_EQ(var(6), 11);  // a Break leaves the innermost block only
    EXPECT_EQ(var(7), 1);
    EXPECT_EQ(var(8), 3);  // a Break never lands in a sibling block
}

TEST_F(Blocks, EverySwitchForm) {
    source("_system.gks",
           std::string(
               ":start\n"
               "@10 = 2\n"
               "Switch @10\nCase 1\n@1 = 1\nCase 2\n@1 = 2\nCase 3\n@1 = 3\nEndSwitch\n"  // a case ends at the next
               "Switch 9\nCase 1\n@2 = 1\nEndSwitch\n@2 = @2 + 40\n"                      // no match: after EndSwitch
               "Switch 1\nCase 1\nSwitch 5\nCase 5\n@3 = 55\nEndSwitch\n@3 = @3 + 1\nCase 2\n@3 = 99\nEndSwitch\n"
               "Switch 3\nCase 3\n@4 = 3\nBreak\n@4 = 4\nEndSwitch\n"
               "Switch 0\n@5 = 77\nCase 0\n@6 = 1\nEndSwitch\n") +
               kIdle);
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(1), 2);
    EXPECT_EQ(var(2), 40);
    EXPECT_EQ(var(3), 56);
    EXPECT_EQ(var(4), 3);
    EXPECT_EQ(var(5), 0);  // the statements before the first Case are skipped
    EXPECT_EQ(var(6), 1);
}

TEST_F(Blocks, LoopCountsIncludingALabelAtTheFirstInstruction) {
    source("_system.gks", std::string(":body\n@1 = @1 + 1\nLoop 3 \"body\"\n"  // the module's very first instruction
                                      "@9 = 1\n"
                                      ":again\n@2 = @2 + 1\nLoop 3 \"again\"\n"
                                      ":again2\n@3 = @3 + 1\nLoop 3 \"again2\"\n"
                                      ":zero\n@4 = @4 + 1\nLoop 0 \"zero\"\n"
                                      ":one\n@5 = @5 + 1\nLoop 1 \"one\"\n"
                                      ":back\n@6 = @6 + 1\nLoop 2 \"back\"\n"
                                      "If2 @7 == 0\n@7 = 1\nJump \"back\"\nEndIf\n") +
                              kIdle);  // the same label again counts afresh
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(1), 3);
    EXPECT_EQ(var(9), 1);
    EXPECT_EQ(var(2), 3);
    EXPECT_EQ(var(3), 3);
    EXPECT_EQ(var(4), 1);
    EXPECT_EQ(var(5), 1);
    EXPECT_EQ(var(6), 4);
}

TEST_F(Blocks, LoopMinusOneEndsTheRunningLoopAtAnySite) {
    // The same cancelled loop at the module's first instruction and further down.
    const std::string body = "@N = @N + 1\nIf2 @N == 2\nLoop -1 \"L\"\nEndIf\nLoop 5 \"L\"\n";
    auto site = [&](const char* label, const char* var) {
        std::string s = ":" + std::string(label) + "\n" + body;
        for (size_t p; (p = s.find("\"L\"")) != std::string::npos;) s.replace(p, 3, "\"" + std::string(label) + "\"");
        for (size_t p; (p = s.find("@N")) != std::string::npos;) s.replace(p, 2, var);
        return s;
    };
    source("_system.gks", site("first", "@100") + "@1 = 1\n" + site("later", "@101") +
                              ":again\n@102 = @102 + 1\nLoop 3 \"again\"\n" + kIdle);  // then a fresh loop counts
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(100), 2);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(101), 2);
    EXPECT_EQ(var(102), 3);
}

TEST_F(Blocks, OnPicksALabelByPosition) {
    source("_system.gks", std::string(":start\n"
                                      "On 1 \"a\" \"b\" \"c\"\n@1 = 99\n"
                                      ":b\n@2 = 2\n"
                                      "On 0 \"\" \"c\"\n@3 = 3\n"  // an empty label: no jump
                                      "On 5 \"a\"\n@4 = 4\n"       // past the last label: no jump
                                      "On -1, \"a\"\n@5 = 5\n") +
                              kIdle + ":a\n@6 = 6\n" + kIdle + ":c\n@7 = 7\n" + kIdle);
    ASSERT_EQ(frames(2), 2);
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(var(2), 2);
    EXPECT_EQ(var(3), 3);
    EXPECT_EQ(var(4), 4);
    EXPECT_EQ(var(5), 5);
    EXPECT_EQ(var(6), 0);
}

TEST_F(Blocks, WaitLastsItsFramesInBothFramePeriods) {
    source("_system.gks", ":start\n@1 = @1 + 1\nWait 3\nJump \"start\"\n");
    for (bool fast : {false, true}) {
        gScriptModeFlags = fast ? 0x400 : 0;
        ASSERT_EQ(SYSfastMode(), fast);
        gScript.vars.fill(0);
        loaded = false;
        SCRvmExit();
        SCRvmInit();
        ASSERT_EQ(frames(1), 1);
        EXPECT_EQ(var(1), 1);
        frames(2);
        EXPECT_EQ(var(1), 1) << "fast " << fast;  // frames 2 and 3 still wait
        frames(1);
        EXPECT_EQ(var(1), 2) << "fast " << fast;
        frames(6);
        EXPECT_EQ(var(1), 4) << "fast " << fast;
    }
    gScriptModeFlags = 0;
}

TEST_F(Blocks, WaitMinusOneCancelsAndWaitZeroDoesNotWait) {
    source("_system.gks", std::string(":start\n@1 = 1\nWait 0\n@2 = 1\nWait -1\n@3 = 1\n") + kIdle);
    ASSERT_EQ(frames(1), 1);
    EXPECT_EQ(var(3), 1);
}

TEST_F(Blocks, FileExistAndSkipReset) {
    testkit::writeFile(game / "Graph" / "pic.png", "x");
    source(
        "_system.gks",
        std::string(
            ":start\nFileExist 1 0 \"Graph\" \"pic\"\nFileExist 2 1 \"Graph\" \"pic\"\nFileExist 3 0 \"Graph\" \"none\"\n"
            "FileExist 6000 0 \"Graph\" \"pic\"\n"
            "SkipReset\nDebugT 4\n") +
            kIdle);
    gPlatform.paceRing = {5, 5, 5, 5, 5, 5, 5, 5};
    gPlatform.paceRingIndex = 3;
    ASSERT_EQ(frames(1), 1);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(2), 0x10000);  // found through the kind's folder and extension
    EXPECT_EQ(var(3), 0);
    EXPECT_EQ(gPlatform.paceRingIndex, 0);
    EXPECT_EQ(gPlatform.paceRing[0] + gPlatform.paceRing[7], 0);
    EXPECT_GE(var(4), 0);
}

TEST_F(Blocks, RegistersAndDataTablesFromScripts) {
    testkit::writeFile(game / "Dat" / "t.txt", "1, 2\n3, 4\n5, 6\n");
    source("_system.gks", std::string(":start\n"
                                      "RegSet 100 7 8 9\n"
                                      "RegSetNum 110, 2, 0, -5, 10, 1, -42\n"
                                      "RegSetStr 120 1 \"abcdef\"\n"
                                      "RegPrintf 130 8 \"n=%d %s %x%%\" 42 \"hi\" 255\n"
                                      "RegStrLen 140 130\n"
                                      "RegCalc 141, -7, 0x30080\n"  // a global <- the sign of an immediate
                                      "FreeDBCtrl 150 4 1 \"t.txt\" 9 \"%d %d\" 1, -1\n"
                                      "FreeDBCtrl 151 4 256 160 0 2 2\n"
                                      "GetAppInfo 170 4 258\n") +
                              kIdle);
    SYSinitAppInfo();
    ASSERT_EQ(frames(1), 1);
    EXPECT_EQ(var(100), 7);
    EXPECT_EQ(var(102), 9);
    EXPECT_EQ(SCRvarString(110), "67254");
    EXPECT_EQ(SCRvarString(120), "abc");
    EXPECT_EQ(SCRvarString(130), "n=42 hi ff%");
    EXPECT_EQ(var(140), 11);
    EXPECT_EQ(var(141), -1);
    EXPECT_EQ(var(150), 3);
    EXPECT_EQ(var(151), 2);
    EXPECT_EQ(var(160), 5);
    EXPECT_EQ(var(161), 6);
    EXPECT_EQ(var(170), 1);
}

// An allocation frees the table it replaces whatever its shape; without dimensions it makes
// one record, with records of no bytes as many empty records as the dimensions say.
TEST_F(Blocks, FreeDBCtrlAllocatesDegenerateShapesAndAlwaysFreesTheOldTable) {
    source("_system.gks", std::string(":start\n"
                                      "RegSet 300 77 88\n"
                                      "FreeDBCtrl 100 3 0 9 4 0\n"      // no dimensions: one record
                                      "FreeDBCtrl 110 3 257 300 0 1\n"  // written with no indices
                                      "FreeDBCtrl 111 3 256 310 0 1\n"
                                      "FreeDBCtrl 101 4 0 9 0 1 5\n"      // records of no bytes
                                      "FreeDBCtrl 112 4 256 311 0 1 2\n"  // hold no words
                                      "FreeDBCtrl 0 5 0 9 4 1 2\n"
                                      "FreeDBCtrl 0 5 257 301 0 1 0\n"
                                      "FreeDBCtrl 102 5 0 9 4 0\n"  // over a live table
                                      "FreeDBCtrl 113 5 256 312 0 1\n"
                                      "FreeDBCtrl 0 6 0 9 4 1 2\n"
                                      "FreeDBCtrl 103 6 0 9 -8 1 2\n"  // refused: the old table is gone too
                                      "FreeDBCtrl 114 6 256 313 0 1 0\n"
                                      "FreeDBCtrl 0 7 0 9 4 1 2\n"
                                      "FreeDBCtrl 104 7 0 9 4 2 3\n"  // one dimension short
                                      "FreeDBCtrl 115 7 256 313 0 1 0\n"
                                      "FreeDBCtrl 0 8 0 9 4 1 2\n"
                                      "FreeDBCtrl 105 8 0 9 4 1 -3\n"
                                      "FreeDBCtrl 116 8 256 313 0 1 0\n"
                                      "RegSet 310, -1, -1, -1\n"
                                      "FreeDBCtrl 111 3 256 310 0 1\n"
                                      "FreeDBCtrl 113 5 256 312 0 1\n") +
                              kIdle);
    ASSERT_EQ(frames(1), 1);
    const int32_t results[] = {1, 5, 1, 0, 0, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(var(100 + i), results[i]) << 100 + i;
    const int32_t copied[] = {1, 1, 0, 1, 0, 0, 0};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(var(110 + i), copied[i]) << 110 + i;
    EXPECT_EQ(var(310), 77);  // the one record keeps what was written
    EXPECT_EQ(var(311), -1);  // nothing to copy from records of no bytes
    EXPECT_EQ(var(312), 0);   // the new table's record, not the old one's 88
}

TEST_F(Blocks, RegPrintfTakesItsFlagsOnceAndInOrderAndPercentSignsOnlyInPairs) {
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"[%-05d]", "[42   ]"},     // '-' wins over '0'
        {"[%#x]", "[0x2a]"},        // '#' alone
        {"[%-#8x]", "[0x2a    ]"},  // both, in order
        {"[%0-5d]", "["},           // '-' after '0' is the letter: nothing, and its literal goes too
        {"[%#-x]", "["},            // '-' after '#'
        {"[%--5d]", "["},           // a second '-'
        {"[%0-5d]%d", "[42"},       // the odd piece took no argument
        {"<%5%tail|%%|>", "<%|>"},  // a width before '%' makes it a letter like any other
        {"[%-%x]", "["},            // so does a flag
        {"[%.2%]", "["},            // or a precision
        {"[%5%%d]", "[42]"},        // and that piece takes no argument
        {"[%%%d]", "[%42]"},        // two in a row are one '%'
    };
    std::string text = ":start\n";
    int32_t var = 1000;
    for (const Case& c : cases) text += "RegPrintf " + std::to_string(var += 10) + ", 8, \"" + c.format + "\", 42\n";
    source("_system.gks", text + kIdle);
    ASSERT_EQ(frames(1), 1);
    var = 1000;
    for (const Case& c : cases) EXPECT_EQ(SCRvarString(var += 10), c.text) << c.format;
}

TEST_F(Blocks, StringRegistersKeepDoubleByteCharactersWhole) {
    // CP932: two hiragana (0x82 0xA0, 0x82 0xA2), a kanji whose trail byte is '\\' (0x95 0x5C), then "ab".
    source("_system.gks",
           std::string(":start\n"
                       "RegSetStr 100, 2, \"\x82\xa0\x82\xa2\x95\x5c"
                       "ab\"\n"                                     // 7 bytes fit: the kanji is kept whole, 'a' too
                       "RegSetStr 110, 1, \"a\x82\xa0\x82\xa2\"\n"  // 3 bytes fit: the second character would be cut
                       "RegStrCut 120, 4, 100, 256, 2, 1\n"         // the third character
                       "RegStrLen 130, 100\n") +
               kIdle);
    ASSERT_EQ(frames(1), 1);
    EXPECT_EQ(SCRvarString(100),
              "\x82\xa0\x82\xa2\x95\x5c"
              "a");
    EXPECT_EQ(SCRvarString(110), "a\x82\xa0");
    EXPECT_EQ(SCRvarString(120), "\x95\x5c");
    EXPECT_EQ(var(130), 7);
}

}  // namespace
