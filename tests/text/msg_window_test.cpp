// The message-window commands through their bound handlers: the hide list's hide and show
// cases, the key status word, the record operations and the playback settings.
#include <gtest/gtest.h>

#include "graphics/shared_state.h"
#include "platform/shared_state.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/script_hooks.h"
#include "script/variables.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/text_commands.h"
#include "text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// The script mode word the message commands read and set.
uint32_t& gMode = gScriptModeFlags;
// Stays -1 until the hook set in SetUp sees a write to global 32. Writes to other globals are
// ignored.
int32_t gGlobal32 = -1;

// Fixture that starts each test with empty script and text state, freshly bound handlers and three
// visible characters, and runs commands by name, so that a test covers the binding as well as the
// handler.
class MsgWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SCRresetHandlers();
        TXTbindMessageCommands();
        SCRresetState();
        gScript.vars.fill(0);
        TXTresetState();
        savedMode_ = gMode;
        gMode = 0;
        // The defaults go in first and one entry is then replaced, so the other hooks keep their
        // default behaviour.
        gMsgHooks = TXTdefaultMsgHooks();
        gMsgHooks.setGlobalValue = [](int32_t i, int32_t v) {
            if (i == 32) gGlobal32 = v;
        };
        for (int32_t n : {3, 4, 5}) SCRcharAlloc(n)->shown = 1;
    }
    void TearDown() override {
        gMsgHooks = TXTdefaultMsgHooks();
        gMode = savedMode_;
        SCRresetState();
        TXTresetState();
        SCRresetHandlers();
    }
    uint32_t savedMode_ = 0;
    static textfx::Call call() { return textfx::Call(); }
    static void run(textfx::Call c, const char* name) { c.run(gScrHandlers[size_t(SCRcommandIndex(name))]); }
    static int32_t shown(int32_t n) { return SCRcharAt(n)->shown; }
    // Leaves four entries in the order 3, 4, 5, 99. Listing 3 again neither adds an entry nor
    // changes its mode: it is still restored, not forced to 1, which the show with 128 relies on.
    void list() {
        run(call().i(3), "MsgCSet");       // mode -1: restore
        run(call().i(4).i(0), "MsgCSet");  // stays hidden
        run(call().i(5).i(1), "MsgCSet");  // shown
        run(call().i(3).i(1), "MsgCSet");  // already listed
        run(call().i(99), "MsgCSet");      // no such character: listed, skipped by updates
    }
    // Two steps: MsgHideSet files the request and MsgHideUpd carries it out. 0 shows and 1 hides;
    // 128 shows without restoring and 129 hides without remembering.
    void hide(int32_t v = 1) {
        run(call().i(v), "MsgHideSet");
        run(call(), "MsgHideUpd");
    }
};

TEST_F(MsgWindow, HideThenShowRestoresForcesAndRemembers) {
    list();
    EXPECT_EQ(gText.msgHideCount, 4);
    SCRcharAt(4)->shown = 0;
    // Character 5 is already invisible when the hide comes, so its 1 after the show can only be
    // the forced mode, not a restored value.
    SCRcharAt(5)->shown = 0;
    hide();
    EXPECT_EQ(shown(3) + shown(4) + shown(5), 0);
    EXPECT_EQ(gMsgHidden, 1);
    run(call().i(200), "MsgHideGet");
    EXPECT_EQ(SCRgetVar(200), 1);
    hide(1);  // a hide while hidden stays pending
    EXPECT_EQ(gText.msgHideRequest, 1);
    gText.msgHideRequest = 0;
    hide(0);
    EXPECT_EQ(shown(3), 1);
    EXPECT_EQ(shown(4), 0);
    EXPECT_EQ(shown(5), 1);
    EXPECT_EQ(gMsgHidden, 0);
    // The first hide pushed one value and the show popped it. Had the hide made while hidden
    // pushed as well, the depth would be 1 here.
    EXPECT_EQ(SCRcharAt(3)->visDepth, 0);
}

TEST_F(MsgWindow, ShowWithoutRestoreAndHideWithoutRemembering) {
    list();
    hide();
    hide(128);
    EXPECT_EQ(shown(3), 0);  // nothing restored
    EXPECT_EQ(shown(4), 0);
    EXPECT_EQ(shown(5), 1);
    // The value pushed by the hide is still on the stack, since 128 pops nothing.
    EXPECT_EQ(SCRcharAt(3)->visDepth, 1);
    // Emptied by hand, so that a push by the next hide would show up as a depth of 1.
    SCRcharAt(3)->visDepth = 0;
    hide(129);
    EXPECT_EQ(gMsgHidden, 2);
    EXPECT_EQ(SCRcharAt(3)->visDepth, 0);
}

TEST_F(MsgWindow, FourHidesPushThreeValues) {
    list();
    for (int32_t i = 0; i < 4; ++i) {
        hide(1);
        // Without this the next hide would find the window already hidden and stay pending,
        // pushing nothing.
        gMsgHidden = 0;
        // A new value for each pass makes the pushes tell apart: the hides meet 1, 10, 11 and 12.
        // The first three fill the stack and 12 is dropped, so visStack[2] is 11.
        SCRcharAt(3)->shown = i + 10;
    }
    EXPECT_EQ(SCRcharAt(3)->visDepth, 3);
    EXPECT_EQ(SCRcharAt(3)->visStack[0], 1);
    EXPECT_EQ(SCRcharAt(3)->visStack[2], 11);
}

TEST_F(MsgWindow, ResetListAndWords) {
    list();
    run(call().i(4), "MsgCReset");
    EXPECT_EQ(gText.msgHideCount, 3);
    // The entries after the removed one move up: 3, 4, 5, 99 becomes 3, 5, 99.
    EXPECT_EQ(gText.msgHideList[1].object, 5);
    run(call().i(77), "MsgCReset");
    EXPECT_EQ(gText.msgHideCount, 3);
    run(call().i(-1), "MsgCReset");
    EXPECT_EQ(gText.msgHideCount, 0);
    list();
    hide();
    run(call().i(0x10203), "CurHideSet");
    run(call().i(201), "CurHideGet");
    EXPECT_EQ(SCRgetVar(201), 0x10203);
    // Acts during a replay too.
    gMode = 0x2;
    gScript.replayTask = gScript.curTask = SCRcharAlloc(kMainTask);
    run(call(), "MsgHideReset");
    EXPECT_EQ(gText.msgHideCount, 0);
    EXPECT_EQ(gMsgHidden, 0);
    EXPECT_EQ(gCursorHide, 0u);
    // The record belongs to script state that TearDown resets, so both pointers are dropped first.
    gScript.replayTask = gScript.curTask = nullptr;
}

TEST_F(MsgWindow, KeyMasksAndStatus) {
    run(call().i(1).i(2).i(3).i(4).i(5).i(6).i(7).i(8).i(9), "MsgKeySet");
    for (uint32_t i = 1; i <= 9; ++i) EXPECT_EQ(gMsgKeyMasks.mask[i], i);
    EXPECT_EQ(gMsgKeyMasks.action[0], 0x110000u);
    // The second value picks the operation: 2 leaves bit 0 off, 1 brings in 0x100 for 0x1CE, 3
    // stores the status in the variable numbered by the first value, and 0 assigns.
    run(call().i(1).i(2), "MsgKeySts");
    EXPECT_EQ(gMsgKeyMasks.status, 0xCEu);
    run(call().i(0x100).i(1), "MsgKeySts");
    run(call().i(300).i(3), "MsgKeySts");
    EXPECT_EQ(SCRgetVar(300), 0x1CE);
    run(call().i(5000).i(3), "MsgKeySts");  // outside the table: skipped
    run(call().i(7).i(0), "MsgKeySts");
    EXPECT_EQ(gMsgKeyMasks.status, 7u);
}

TEST_F(MsgWindow, RecordOperations) {
    gText.msgRect.r[1] = {1, 2, 3, 4};
    // 0x10000 selects rectangle 1, and operation 99 copies its sides to the variables numbered.
    // The -1 skips the second side, so variable 11 stays 0 instead of becoming 2.
    run(call().i(0x10000).i(99).i(10).i(-1).i(12).i(13), "MsgRect");
    EXPECT_EQ(SCRgetVar(10), 1);
    EXPECT_EQ(SCRgetVar(11), 0);
    EXPECT_EQ(SCRgetVar(12), 3);
    EXPECT_EQ(SCRgetVar(13), 4);
    struct Case {
        int32_t op, a, want;
    };
    // The order matters, as each operation works on the result before it: 102 & 6 = 6, 6 ^ 7 = 1,
    // 1 + 10 = 11, 11 - 20 = -9, -9 * 3 = -27, -27 / 2 = -13, -13 % 4 = -1. Division and remainder
    // by 0 give 0. Operation 35 divides as unsigned: -8 is 0xFFFFFFF8, and half of that is
    // 0x7FFFFFFC.
    const Case cases[] = {{0, 100, 100}, {1, 3, 103},  {2, 1, 102},         {3, 6, 6},    {4, 7, 1},
                          {16, 10, 11},  {17, 20, -9}, {18, 3, -27},        {19, 2, -13}, {20, 4, -1},
                          {19, 0, 0},    {0, -8, -8},  {35, 2, 0x7FFFFFFC}, {20, 0, 0},   {34, 2, 0}};
    for (const Case& c : cases) {
        run(call().i(0x100005).i(c.op).i(c.a).i(c.a).i(c.a).i(c.a), "MsgRect");
        EXPECT_EQ(gText.msgRectObj[5].r[0].left, c.want) << c.op;
        run(call().i(0x100007).i(c.op).i(c.a).i(c.a).i(c.a).i(c.a), "MsgVoice");
        EXPECT_EQ(gText.msgVoiceObj[7][3], c.want) << c.op;
    }
    // k outside 0-1, n outside 0-127: nothing.
    run(call().i(0x20000).i(0).i(9).i(9).i(9).i(9), "MsgRect");
    // 0x80 is 128, one past the last number. The checks on entry 0 below show that it does not
    // wrap round to 0.
    run(call().i(0x100080).i(0).i(9).i(9).i(9).i(9), "MsgRect");
    run(call().i(0x100080).i(0).i(9).i(9).i(9).i(9), "MsgVoice");
    EXPECT_EQ(gText.msgRect.r[0].left, 0);
    EXPECT_EQ(gText.msgRectObj[0].r[0].left, 0);
    EXPECT_EQ(gText.msgVoiceObj[0][0], 0);
    run(call().i(0).i(0).i(4).i(5), "MsgFace");
    // Operation 16 adds: 4 + 1 = 5 in the first word, and the omitted second value counts as -1,
    // so 5 - 1 = 4.
    run(call().i(0).i(16).i(1), "MsgFace");
    EXPECT_EQ(gText.msgFace[0], 5);
    EXPECT_EQ(gText.msgFace[1], 4);                          // b = -1 added
    run(call().i(-1).i(0).i(1).i(2).i(3).i(4), "MsgVoice");  // selector -1: the current voice
    EXPECT_EQ(gText.msgVoice[3], 4);
}

TEST_F(MsgWindow, SmoothAndQuality) {
    run(call().i(0), "MsgSmooth");
    // The flag is the inverse of the argument, while variable 9 and global 32 take the argument
    // itself.
    EXPECT_EQ(gText.noSmoothText, 1);
    EXPECT_EQ(SCRgetVar(9), 0);
    EXPECT_EQ(gGlobal32, 0);
    run(call().i(1), "MsgSmooth");
    EXPECT_EQ(gText.noSmoothText, 0);
    EXPECT_EQ(SCRgetVar(9), 1);
    EXPECT_EQ(gGlobal32, 1);
    gTextQuality = 3;
    // 128 remembers the current quality and 129 puts it back, which is why it is zeroed in
    // between.
    run(call().i(128), "MsgSmooth");
    gTextQuality = 0;
    run(call().i(129), "MsgSmooth");
    EXPECT_EQ(gTextQuality, 3);
    gTextQuality = 0;
}

TEST_F(MsgWindow, SettingsBothWays) {
    for (int32_t i = 0; i < 8; ++i) SCRsetVar(15 + i, i == 2 || i == 7 ? 5 : 100 + i);
    // Direction 1 reads the settings from the listed variables, and the place in the list decides
    // which setting each one feeds.
    TXTmsgSettingsIO(1, {15, 16, 17, 18, 19, 20, 21, 22});
    EXPECT_EQ(gText.textSpeed[0], 100);
    EXPECT_EQ(gText.autoWait[0], 101);
    EXPECT_EQ(gMsgOptions & 3, 3);
    EXPECT_EQ(gMode, 0x220000u);
    EXPECT_EQ(gText.textSpeed[1], 104);
    EXPECT_EQ(gText.autoWait[1], 105);
    // Direction 0 writes them out. The entries -1 and 5000 name no variable and are skipped. Flags
    // come back as 0 or 1, so the 5 read from variable 17 returns as 1 in variable 32.
    TXTmsgSettingsIO(0, {30, -1, 32, 33, 34, 35, 36, 5000});
    EXPECT_EQ(SCRgetVar(30), 100);
    EXPECT_EQ(SCRgetVar(31), 0);
    EXPECT_EQ(SCRgetVar(32), 1);
    EXPECT_EQ(SCRgetVar(33), 1);
    EXPECT_EQ(SCRgetVar(36), 1);
    gMsgOptions = 0;
}

}  // namespace
