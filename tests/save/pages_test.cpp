// Pages in process: the history upkeep, the read rules of a skip, the page hook, the page
// end's waits frame by frame, and the message replay.
#include <numeric>

#include "common/le.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "save/global_save.h"
#include "save/mode_flags.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/save_state.h"
#include "save/snapshot.h"
#include "save_fixture.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "testkit/idle_loop.h"
#include "text/msg_commands.h"
#include "text/msg_state.h"
#include "text/palettes.h"
#include "text/text_window.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

class Pages : public SaveVm {
protected:
    void SetUp() override {
        SaveVm::SetUp();
        TXTresetState();
        gText.curPalette = 0;
        gPlatform.input = InputState{};
    }
    void TearDown() override {
        gPlatform.input = InputState{};
        TXTresetState();
        SaveVm::TearDown();
    }
    // The running script listed as info file 0 and its pages in the page table.
    void listed(const std::string& body, const std::string& more = "") {
        script("");
        const std::string self = name;
        testkit::writeFile(game / self, ":start\nIFileSet 0, \"" + self + "\"\n" + more + "IPageInit\n" + body);
    }
    std::vector<int32_t> history() const {
        return {gSave.history.ids.begin(), gSave.history.ids.begin() + gSave.histCount};
    }
    void keys(uint32_t slowRepeat, uint32_t held = 0) {
        gPlatform.input.words.slowRepeat = slowRepeat;
        gPlatform.input.words.held = held;
    }
};

using testkit::kIdle;

}  // namespace

TEST_F(Pages, AnEarlierVisitGoesWithThePagesUpToTheNextCutPoint) {
    const struct {
        const char* pages;
        std::vector<int32_t> left;
    } cases[] = {
        // Page 13 is a cut point: visiting 12 again drops the old 12 and 13 and keeps 14.
        {"IPageStart 12\nIPageStart 13, 2\nIPageStart 14\nIPageStart 12\n", {14, 12}},
        // Without one the earlier visit takes everything after it.
        {"IPageStart 12\nIPageStart 13\nIPageStart 14\nIPageStart 12\n", {12}},
        // The cut point at the visit itself goes with it.
        {"IPageStart 11\nIPageStart 12, 2\nIPageStart 13\nIPageStart 12, 2\n", {11, 13, 12}},
    };
    for (const auto& c : cases) {
        gSave.histCount = 0;
        listed(c.pages + std::string(kIdle));
        frames(1);
        EXPECT_EQ(history(), c.left) << c.pages;
        EXPECT_EQ(gSave.histIndex, gSave.histCount);
    }
}

TEST_F(Pages, PagesOutsideTheHistoryOrWithoutAnInfoFileAreNotRecorded) {
    listed(
        "IPageStart 1\nIPageStart 2, 0x20000\nIGblPageMode 0x20000\nIPageStart 3\nIGblPageMode 0\n"
        "IPageStart 4\n" +
        std::string(kIdle));
    frames(1);
    EXPECT_EQ(history(), (std::vector<int32_t>{1, 4}));
    gSave.histCount = 0;
    run("IPageStart 5\n");  // a module with no info-file entry
    EXPECT_EQ(gSave.histCount, 0);
    EXPECT_EQ(gPageId, 5);
}

TEST_F(Pages, AFullHistoryDropsItsOldestPageWithItsContinuationPages) {
    const struct {
        std::vector<int32_t> continuation;  // pages flagged 0x1
        int32_t firstLeft;                  // the oldest entry left
        int32_t count;
    } cases[] = {
        {{2, 3}, 4, kHistoryEntries - 3 + 1},
        {{}, 2, kHistoryEntries - 1 + 1},
        {{1}, 2, kHistoryEntries - 1 + 1},  // the oldest entry's own flag does not matter
    };
    for (const auto& c : cases) {
        gSave.pageTable = {};
        for (int32_t p = 0; p < 10000; ++p) gSave.pageTable.scriptKeys[size_t(p)] = 7;
        for (int32_t p : c.continuation) gSave.pageTable.flags[size_t(p)] = kPageContinuation;
        gSave.histCount = kHistoryEntries;
        std::iota(gSave.history.ids.begin(), gSave.history.ids.end(), 1);
        gSave.history.choices.fill(0);
        gSave.history.choices[3] = 9;
        SAVhistoryVisit(9999, 8);  // another module's page: no revisit
        EXPECT_EQ(gSave.histCount, c.count);
        EXPECT_EQ(gSave.history.ids[0], c.firstLeft);
        EXPECT_EQ(gSave.history.ids[size_t(gSave.histCount - 1)], 9999);
        EXPECT_EQ(gSave.history.choices[size_t(gSave.histCount - 1)], kNoChoice);
        if (c.firstLeft == 4) {
            EXPECT_EQ(gSave.history.choices[0], 9);  // choices move with their pages
        }
    }
}

TEST_F(Pages, RewindKeepsEverythingBeforeTheLaterVisit) {
    listed(
        "IPageStart 5\nIPageStart 6\nIPageStart 7\nWait 1\nIHistRewind 5\nIHistCntGet 10\nWait 1\n"
        "IHistRewind 99\nIHistCntGet 11\n" +
        std::string(kIdle));
    frames(1);
    EXPECT_EQ(history(), (std::vector<int32_t>{5, 6, 7}));
    // Page 5 seen twice (the second time as kind 2): the later visit is where it is cut.
    const std::array<int32_t, 4> seen{5, 6, int32_t(0x20000005), 7};
    std::copy(seen.begin(), seen.end(), gSave.history.ids.begin());
    gSave.histCount = 4;
    frames(1);
    EXPECT_EQ(var(10), 2);
    EXPECT_EQ(gPageId, int32_t(0x20000005));
    frames(1);
    EXPECT_EQ(var(11), 2);
    EXPECT_EQ(gPageId, 99);  // not found: the id as given
    // A module without its info-file entry rewinds nothing.
    gSave.histCount = 4;
    run("IHistRewind 5\nIHistCntGet 10\n");
    EXPECT_EQ(var(10), 4);
    EXPECT_EQ(gPageId, 5);
}

TEST_F(Pages, HistoryCommandsHandPageNumbersAndFlagsWithTheKind) {
    gText.pageKind = 3;
    listed(
        "IPageStart 40, 0x1000300\nIHistCntGet 10\nIHistGet 0, 11, 12\n@13 = -5\nIHistGet 7, 13, 13\n"
        "IHistCntGet 15\nIHistReset\nIHistCntGet 14\n");
    frames(1);
    EXPECT_EQ(gSave.history.ids[0], int32_t(0x30000028));
    EXPECT_EQ(var(10), 1);
    EXPECT_EQ(var(11), 40);
    EXPECT_EQ(var(12), 0x1003300);
    EXPECT_EQ(var(13), -5);  // past the list: left alone
    EXPECT_EQ(gSave.histIndex, 7);
    EXPECT_EQ(var(15), 1);
    EXPECT_EQ(var(14), 0);
}

TEST_F(Pages, SkipReadRulesStopAtUnreadPages) {
    // Pages 1 and 3 were read; each row starts a skip and visits pages 0..4 in order, noting
    // at which page the skip is gone.
    const struct {
        uint32_t rule;
        int32_t stopsAt;  // -1 never
    } cases[] = {{0, -1}, {0x20000, 0}, {0x40000, 2}};
    for (const auto& c : cases) {
        SAVglobalInit();
        SAVmarkPageRead(1);
        SAVmarkPageRead(3);
        gPageRead = 0;
        gScriptModeFlags = kModeFlagsStart | c.rule;
        std::string body = "ISkipSet 0x400, 1\n";
        for (int p = 0; p < 5; ++p)
            body += "IPageStart " + std::to_string(p) + "\nISkipGet " + std::to_string(20 + p) + "\n";
        run(body);
        int32_t stopped = -1;
        for (int p = 0; p < 5 && stopped < 0; ++p)
            if (!(var(20 + p) & 0x400)) stopped = p;
        EXPECT_EQ(stopped, c.stopsAt) << std::hex << c.rule;
    }
    // With 0x40000 a skip started on an unread page goes on through unread pages.
    SAVglobalInit();
    SAVmarkPageRead(3);
    gScriptModeFlags = kModeFlagsStart | 0x40000;
    gPageRead = 0;
    run("ISkipSet 0x400, 1\nIPageStart 0\nIPageStart 1\nIPageStart 2\nISkipGet 20\nIPageStart 3\nIPageStart 4\n"
        "ISkipGet 21\n");
    EXPECT_TRUE(var(20) & 0x400);
    EXPECT_FALSE(var(21) & 0x400);
}

TEST_F(Pages, PageNumbersOutsideTheTableMarkNothing) {
    gSave.global.data.readMarks.fill(0);
    run("IPageStart 25000\nIPageEnd 0, 0\nIPageStart -3\nIPageEnd 0, 0\n");
    EXPECT_EQ(std::accumulate(gSave.global.data.readMarks.begin(), gSave.global.data.readMarks.end(), 0u), 0u);
    gText.pageKind = 2;
    run("IPageStart 19999\nIPageEnd 0, 0\n");
    EXPECT_EQ(SAVisPageRead(19999), 1);  // the kind is not part of the number
}

TEST_F(Pages, TextStateOfFreshAndContinuationPages) {
    listed("IPageStart 2\nWait 1\nIPageStart 3, 1\nWait 1\nIPageStart 4\n" + std::string(kIdle));
    frames(1);
    EXPECT_EQ(gText.pageTextState, 1);
    gText.pageTextState = 0x1E7;
    gText.pageVoiceDone = 1;
    gText.penAdjust = {3, 4};
    frames(1);
    EXPECT_EQ(gText.pageTextState, 0x117);  // bits 5-7 gone, 0x10 added
    EXPECT_EQ(gText.pageVoiceDone, 0);
    EXPECT_EQ(gText.penAdjust.x, 3);
    frames(1);
    EXPECT_EQ(gText.pageTextState, 1);
    EXPECT_EQ(gText.penAdjust.x, 0);
}

TEST_F(Pages, PageResetClearsThePageAndEndsSkipAndAuto) {
    gScriptModeFlags = 0x0F000F00;
    gPageRead = 1;
    gText.pageVoiceDone = 1;
    gText.penAdjust = {5, 6};
    run("IPageReset\n");
    EXPECT_EQ(gScriptModeFlags, 0x03000300u);
    EXPECT_EQ(gPageRead, 0);
    EXPECT_EQ(gSave.prevPageRead, 1);
    EXPECT_EQ(gText.pageTextState, 1);
    EXPECT_EQ(gText.pageVoiceDone, 0);
    EXPECT_EQ(gText.penAdjust.x, 0);
}

TEST_F(Pages, TheHookCallsItsLabelAndReturnsAfterThePageStart) {
    testkit::writeFile(game / "hook.gks", ":other\nReturn\n:hook\n@60 = @60 + 1\nReturn\n");
    gSave.pageHookScript = "hook.gks";
    gSave.pageHookLabel = "hook";
    // Class 1 is hooked; page 9 is also in the excluded class 2, page 10 only in class 3.
    listed(
        "@23 = 1\n@24 = 2\nIPageStart 8, 0x01000000\n@61 = 1\nIPageStart 9, 0x03000000\n@62 = 1\n"
        "IPageStart 10, 0x04000000\n@63 = 1\n@23 = 0\nIPageStart 8, 0x01000000\n@64 = 1\n" +
        std::string(kIdle));
    frames(1);
    EXPECT_EQ(var(60), 1);
    for (int32_t v : {61, 62, 63, 64}) EXPECT_EQ(var(v), 1) << v;
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
}

TEST_F(Pages, AHookWithoutItsLabelLeavesNoFrameBehind) {
    gSave.pageTable.flags[8] = 0x01000000;
    gSave.pageHookScript = "nowhere.gks";
    gSave.pageHookLabel = "hook";
    std::string body = "@23 = 1\n";
    for (int i = 0; i < 40; ++i) body += "IPageStart 8\n";
    run(body + "@61 = 1\n");
    EXPECT_EQ(var(61), 1);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
}

TEST_F(Pages, HookOnAFullStackEndsTheGame) {
    gSave.pageTable.flags[8] = 0x01000000;
    gSave.pageHookScript = "hook.gks";
    gSave.pageHookLabel = "hook";
    gScript.callDepth[kMainCallSlot] = kCallFrames;
    script("@23 = 1\nIPageStart 8\n@61 = 1\n");
    frames(1);
    EXPECT_EQ(var(61), 0);  // the task aborted at the page start
    gScript.callDepth[kMainCallSlot] = 0;
}

TEST_F(Pages, WaitZeroEndsAtOnceAndStillMarksTheRead) {
    run("IPageStart 6\nIPageEnd 0, 0\n@1 = 1\n");
    EXPECT_EQ(SAVisPageRead(6), 1);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(gPageId, -1);
}

// The click wait frame by frame: key masks set before each frame, and the frame in which
// the statement after the page end ran.
TEST_F(Pages, ClickWaitEndsOnAFreshAdvanceKey) {
    const struct {
        const char* what;
        std::vector<uint32_t> slowRepeat;  // before frames 1, 2, ...
        int32_t hovered;                   // variable 94
        int32_t endsAfter;                 // frames until the next statement ran; 0 never
    } cases[] = {
        {"decide", {0, 0, 0x10}, 0, 4},
        {"other key of the mask", {0, 0x8000}, 0, 3},
        {"held into the page end", {0x10, 0x10, 0, 0x10}, 0, 5},
        {"over a button", {0, 0x10, 0x10, 0x10}, 1, 0},
        {"over a button, another key", {0, 0x2000}, 1, 3},
        {"not in the mask", {0, 0x20, 0x1}, 0, 0},
    };
    for (const auto& c : cases) {
        gScript.vars.fill(0);
        gText.windows[0] = TextWindow{};
        script("@94 = " + std::to_string(c.hovered) + "\nIPageStart 1\nIPageEnd 0\n@100 = 1\n" + kIdle);
        int32_t ended = 0;
        for (int f = 1; f <= 6 && !ended; ++f) {
            keys(size_t(f - 1) < c.slowRepeat.size() ? c.slowRepeat[size_t(f - 1)] : 0);
            frames(1);
            if (var(100)) ended = f;
            if (f == 1 && c.endsAfter != 2) {
                EXPECT_EQ(gText.windows[0].markShown, 1) << c.what;
            }
        }
        EXPECT_EQ(ended, c.endsAfter) << c.what;
    }
}

TEST_F(Pages, AdvanceStatusBitOffHoldsThePage) {
    gMsgKeyMasks.status &= ~0x2u;
    script(std::string("IPageStart 1\nIPageEnd 0\n@100 = 1\n") + kIdle);
    for (int f = 0; f < 4; ++f) {
        keys(f % 2 ? 0x10 : 0);
        frames(1);
    }
    EXPECT_EQ(var(100), 0);
}

TEST_F(Pages, AutoWaitsItsTimeByReadStateThenForTheStopKeys) {
    gText.autoWait = {100, 50};
    const struct {
        bool read;
        int32_t endsAfter;
    } cases[] = {{false, 8}, {true, 5}};  // 16 ms a frame: 7 frames reach 100, 4 reach 50
    for (const auto& c : cases) {
        gScript.vars.fill(0);
        SAVglobalInit();
        if (c.read) SAVmarkPageRead(1);
        SYSsetModeFlags(kModeAutoRequested, ModeOp::Set, ModeBy::Request);
        script(std::string("IPageStart 1\nIPageEnd 0\n@100 = 1\n") + kIdle);
        int32_t ended = 0;
        for (int f = 1; f <= 10 && !ended; ++f) {
            frames(1);
            if (f == 1) {
                EXPECT_EQ(gText.windows[0].markShown, 1);
            }
            if (var(100)) ended = f;
        }
        EXPECT_EQ(ended, c.endsAfter) << c.read;
    }
    // A stop key during the wait ends the auto mode; the page then waits for a click.
    gScript.vars.fill(0);
    SYSsetModeFlags(kModeAutoRequested, ModeOp::Set, ModeBy::Request);
    script(std::string("IPageStart 1\nIPageEnd 0\n@100 = 1\n") + kIdle);
    frames(1);
    keys(0, 0x20);
    frames(1);
    EXPECT_EQ(gScriptModeFlags & (kModeAutoRequested | kModeAuto), 0u);
    EXPECT_EQ(gText.windows[0].markShown, 0);
    keys(0);
    frames(20);
    EXPECT_EQ(var(100), 0);
    keys(0x10);
    frames(2);
    EXPECT_EQ(var(100), 1);
}

TEST_F(Pages, SkipPresentsOnePageInEveryInterval) {
    gSave.progress.skipPresentInterval = 3;
    gScriptModeFlags |= kModeSkipRequested | kModeSkipping;
    std::string body;
    for (int p = 0; p < 7; ++p) body += "IPageStart " + std::to_string(p) + "\nIPageEnd 0\n";
    script(body + kIdle);
    std::vector<int32_t> presented;
    for (int f = 0; f < 7; ++f) {
        gSave.progress.presentRequest = 0;
        frames(1);
        presented.push_back(gSave.progress.presentRequest);
    }
    EXPECT_EQ(presented, (std::vector<int32_t>{1, 0, 0, 1, 0, 0, 1}));
    gSave.progress.skipPresentInterval = 0;
}

TEST_F(Pages, HiddenMessagesHoldThePageUnlessTheWindowIsExempt) {
    for (const bool exempt : {false, true}) {
        gScript.vars.fill(0);
        gText.windows[0] = TextWindow{};
        gText.windows[0].flags = exempt ? int32_t(0x80000000u) : 0;
        gMsgHidden = 1;
        script(std::string("IPageStart 1\nIPageEnd 0\n@100 = 1\n") + kIdle);
        frames(1);
        keys(0x10);
        frames(2);
        EXPECT_EQ(var(100), exempt ? 1 : 0) << exempt;
        EXPECT_EQ(gText.windows[0].waitState, exempt ? 0 : 1) << exempt;
        keys(0);
        gMsgHidden = 0;
    }
    // Byte 2 of the cursor-hide word holds it the same way.
    gScript.vars.fill(0);
    gCursorHide = 0x10000;
    gText.windows[0] = TextWindow{};
    script(std::string("IPageStart 1\nIPageEnd 0\n@100 = 1\n") + kIdle);
    keys(0x10);
    frames(3);
    EXPECT_EQ(var(100), 0);
    gCursorHide = 0;
}

TEST_F(Pages, TheHideListHidesAndShowsAtThePageEnd) {
    CharRec* ch = SCRcharAlloc(20);
    ASSERT_NE(ch, nullptr);
    ch->shown = 1;
    gText.msgHideList[0] = {20, 3};
    gText.msgHideCount = 1;
    gText.msgHideRequest = 1;
    script(std::string("IPageStart 1\nIPageEnd 0\n@100 = 1\n") + kIdle);
    frames(1);
    EXPECT_EQ(ch->shown, 0);
    EXPECT_EQ(gMsgHidden, 1);
    EXPECT_EQ(gText.windows[0].waitState, 1);
    keys(0x10);
    frames(2);
    EXPECT_EQ(var(100), 0);  // hidden: the click does not advance
    gText.msgShowRequest = 1;
    keys(0);
    frames(1);
    EXPECT_EQ(ch->shown, 1);  // its remembered visibility
    EXPECT_EQ(gMsgHidden, 0);
    frames(1);
    EXPECT_EQ(gText.windows[0].markShown, 1);
    keys(0x10);
    frames(2);
    EXPECT_EQ(var(100), 1);
    SCRcharFree(20);
}

TEST_F(Pages, TheWaitMarkStandsWhereItsPlacementPutsIt) {
    CharRec* ch = SCRcharAlloc(10);
    ASSERT_NE(ch, nullptr);
    ch->x = 100;
    ch->y = 400;
    const struct {
        int32_t placement;
        int32_t x, y;
    } cases[] = {
        {0x0000, 100 + 30, 400 + 20},  // right after the pen, on the character
        {0x0101, 100 + 30 + 7, 400 + 20 + 9}, {0x0606, 0, 0}, {0x0703, 7 + 100, 9}, {0x0004, 30, 400 + 20},
    };
    gSave.pageTable.flags[1] = 0x500;
    for (const auto& c : cases) {
        gText.windows[0] = TextWindow{};
        TextWindow& w = gText.windows[0];
        w.id = 10;
        w.penX = 30;
        w.penY = 20;
        w.markPlacement = c.placement;
        w.markOffsetX = 7;
        w.markOffsetY = 9;
        script(std::string("IPageStart 1\nIPageEnd 10\n") + kIdle);
        frames(1);
        EXPECT_EQ(w.markShown, 1);
        EXPECT_EQ(w.markX, c.x) << std::hex << c.placement;
        EXPECT_EQ(w.markY, c.y) << std::hex << c.placement;
        EXPECT_EQ(w.markKind, 5);
    }
    SCRcharFree(10);
}

// Three pages in one module, each continuing the one before when asked; the history holds
// them as the page starts left them.
class Replay : public Pages {
protected:
    void pages(const std::string& caller, bool continued = true) {
        const std::string f = continued ? ", 1" : "";
        // One file for each variant: a loaded module stays as it was first compiled.
        const std::string story = continued ? "story.gks" : "plain.gks";
        testkit::writeFile(game / story,
                           ":p30\nIPageStart 30\nIHistCntGet 200\n{0\nOne\n}\nIPageEnd 0\n"
                           "IPageStart 31" +
                               f +
                               "\n{0\nTwo\n}\nIPageEnd 0\n"
                               "IPageStart 32" +
                               f + "\n{0\nThree\n}\nIPageEnd 0\n@201 = 1\n");
        script("IFileSet 0, \"" + story + "\"\nIPageInit\n" + caller);
        gSave.histCount = 0;
        for (int32_t id : {30, 31, 32}) gSave.history.ids[size_t(gSave.histCount++)] = id;
    }
};

TEST_F(Replay, RunsOnThroughContinuationPagesAndReturns) {
    pages("IHistGet 0, 10, 11\nIMsgDisp 30, 0\n@12 = 1\nIHistChk 13\n" + std::string(kIdle));
    frames(1);
    EXPECT_EQ(var(12), 1);  // returned to the caller
    EXPECT_EQ(var(13), 0);
    EXPECT_EQ(gScript.replayCount, 2);
    EXPECT_EQ(var(200), 0);  // the page's other commands were inert
    EXPECT_EQ(var(201), 0);
    EXPECT_EQ(gScriptModeFlags & kModeReplay, 0u);
    EXPECT_EQ(gScript.replayTask, nullptr);
    EXPECT_EQ(gText.curPalette, 0);
    EXPECT_EQ(gMsgKeyMasks.status & 0xCCu, 0xCCu);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(gText.msgVoiceObj[size_t(n)][0], -1) << n;
}

TEST_F(Replay, RunsOnOnlyWhileTheNextEntryContinues) {
    const struct {
        bool continued;
        int32_t index;  // given to IHistGet
        int32_t count;
    } cases[] = {
        {false, 0, 0}, {true, 0, 2}, {true, 1, 1}, {true, 2, 0}, {true, 5, 0}, {true, -4, 0},
    };
    for (const auto& c : cases) {
        gScript.vars.fill(0);
        gSave.pageTable = {};
        pages("IHistGet " + std::to_string(c.index) + ", 10, 11\nIMsgDisp 30, 0\n@12 = 1\n" + kIdle, c.continued);
        frames(1);
        EXPECT_EQ(var(12), 1) << c.index;
        EXPECT_EQ(gScript.replayCount, c.count) << c.continued << " " << c.index;
        EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
    }
}

TEST_F(Replay, StartsInTheTargetPaletteAndSilencesTheKeys) {
    pages("IMsgDisp 30, 0, 0\n");
    testkit::writeFile(game / "story.gks", ":p30\nIPageStart 30\n");  // no page end: the replay stays on
    gMsgKeyMasks.status = 0x1FF;
    frames(1);
    EXPECT_EQ(gText.curPalette, 5);  // message 0 is the target
    EXPECT_EQ(gMsgKeyMasks.status, 0x133u);
    EXPECT_EQ(gScript.replayTask, SCRcharAt(kMainTask));
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 1);
}

TEST_F(Replay, APageWhoseScriptDoesNotLoadLeavesNoFrame) {
    script("IFileSet 0, \"gone.gks\"\n@1 = 1\nIMsgDisp 30, 0\n@2 = 1\n");
    gSave.pageTable.scriptKeys[30] = 1;
    frames(1);
    EXPECT_EQ(var(2), 1);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
    EXPECT_EQ(gScriptModeFlags & kModeReplay, 0u);
}

TEST_F(Replay, AMissingReturnModuleStillEndsTheReplay) {
    // The replayed task's frame names a module that is not there.
    gScriptModeFlags |= kModeReplay;
    script("IPageEnd 0\n@3 = 1\n");
    gScript.replayTask = SCRcharAt(kMainTask);
    gScript.callDepth[kMainCallSlot] = 1;
    std::snprintf(gScript.callStacks[kMainCallSlot][0].moduleName, 32, "missing.gks");
    gScript.callStacks[kMainCallSlot][0].returnOffset = 0;
    gSave.histCount = 0;
    gScript.replayCount = 200;  // past the 128 records: nothing is written
    gMsgKeyMasks.status = 0x33;
    frames(1);
    EXPECT_EQ(gScriptModeFlags & kModeReplay, 0u);
    EXPECT_EQ(gScript.replayTask, nullptr);
    EXPECT_EQ(gMsgKeyMasks.status, 0xFFu);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
    EXPECT_EQ(var(3), 1);  // went on after the page end
}

TEST_F(Replay, OnlyTheReplayingTaskIsInert) {
    CharRec* other = SCRcharAlloc(30);
    ASSERT_NE(other, nullptr);
    gScriptModeFlags |= kModeReplay;
    gScript.replayTask = other;
    gSave.histCount = 3;
    run("IHistChk 5\nISkipGet 6\nIHistCntGet 7\n");
    EXPECT_EQ(var(5), 0);
    EXPECT_NE(var(6), 0);
    EXPECT_EQ(var(7), 3);
    gScript.replayTask = SCRcharAt(kMainTask);
    gScript.vars.fill(0);
    run("IHistChk 5\nISkipGet 6\nIHistCntGet 7\n");
    EXPECT_EQ(var(5), 1);
    EXPECT_EQ(var(6), 0);
    EXPECT_EQ(var(7), 0);
    gScriptModeFlags &= ~kModeReplay;
    gScript.replayTask = nullptr;
    SCRcharFree(30);
}

TEST_F(Pages, ACharacterTasksPageBelongsToItsOwnModule) {
    // The main task sits in another module when the character task reaches its page.
    testkit::writeFile(game / "elsewhere.gks", ":x\nWait 1\nJump \"x\"\n");
    listed("CMake 30, 0, 0, 0, 1, 1, 0, 0\nCAnime 30, \"task\"\nExtCall \"elsewhere\" \"x\"\n:task\nIPageStart 3\n" +
           std::string(kIdle));
    frames(2);
    EXPECT_EQ(history(), (std::vector<int32_t>{3}));
}

// A continuation page refreshes only the history part of the page snapshot; a page with
// 0x10000 leaves the snapshot as it was.
TEST_F(Pages, AContinuationPageChangesOnlyTheHistoryOfTheSnapshot) {
    listed(
        "@5 = 11\nIPageStart 1\nWait 1\n@5 = 22\nIPageStart 2, 1\nWait 1\n@5 = 33\nIPageStart 3, 0x10000\nWait 1\n"
        "IPageStart 4\n" +
        std::string(kIdle));
    frames(1);
    ASSERT_EQ(gSave.snapshotValid, 1);
    EXPECT_EQ(SAVsnapshotVar(gSave.snapshot, 5), 11);
    const SaveSnapshot first = gSave.snapshot;
    frames(1);
    EXPECT_EQ(SAVsnapshotVar(gSave.snapshot, 5), 11);
    EXPECT_EQ(gsx::readLE32s(&gSave.snapshot.bytes[snap::kHistCount]), 2);
    for (size_t i = 0; i < snap::kSize; ++i)
        if (i < snap::kHistIds || i >= snap::kHistCount + 4) {
            ASSERT_EQ(gSave.snapshot.bytes[i], first.bytes[i]) << i;
        }
    const SaveSnapshot second = gSave.snapshot;
    frames(1);
    EXPECT_TRUE(gSave.snapshot.bytes == second.bytes);
    EXPECT_EQ(gSave.histCount, 3);
    frames(1);
    EXPECT_EQ(SAVsnapshotVar(gSave.snapshot, 5), 33);
    EXPECT_EQ(gsx::readLE32s(&gSave.snapshot.bytes[snap::kHistCount]), 4);
    EXPECT_EQ(gsx::readLE32s(&gSave.snapshot.bytes[snap::kPageId]), 4);
}
