// The services the text room relies on: text escaping, the stop requests of the mode word,
// the replay target, the drawing scale and the half-size message adjustment.
#include "graphics/shared_state.h"
#include "platform/input/input_state.h"
#include "platform/text_escape.h"
#include "platform/platform_state.h"
#include "save/mode_flags.h"
#include "save/progress_state.h"
#include "script/command_table.h"
#include "engine/room_bindings.h"
#include "text/text_fixture.h"
#include "text/text_services.h"
#include "script/script_state.h"

namespace {

using textfx::Call;

class Services : public textfx::Text {};

// A backslash goes before each # and each single-byte backslash, but not before a 0x5C that is the
// second byte of a pair. The last cases fix the ends: text stops at an embedded NUL, and a lead
// byte with nothing after it is kept as it is.
TEST_F(Services, EscapingKeepsDoubleByteCharacters) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a#b\\c", "a\\#b\\\\c"},       {"\x95\x5C#", "\x95\x5C\\#"},  // the trail byte 0x5C stays alone
        {"\x83\x5C\\", "\x83\x5C\\\\"}, {"", ""},
        {std::string("x\0#", 3), "x"},  {"\x82", "\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(STRescapeTextA(c.in), c.out) << c.in;
}

TEST_F(Services, BothStopRequestsEndSkipAndAutoAndTakeTheirKeys) {
    gMsgKeyMasks.mask[7] = 0x0F;
    gMsgKeyMasks.mask[9] = 0xF00;
    gScriptModeFlags = 0x01000100;
    SYSsetModeFlags(0x400 | 0x4000000, ModeOp::Set, ModeBy::Request);
    gScriptModeFlags |= 0x1000 | 0x10000000;
    gPlatform.input.words = {0xFFF, 0xFFF, 0xFFF, 0xFFF, 0xFFF};
    // The two masks join to 0xF0F, and taking those bits from 0xFFF leaves 0x0F0 in the input
    // words. Of the mode word, only the 0x01000100 set at the beginning remains.
    SAVapplyStopRequests();
    EXPECT_EQ(gScriptModeFlags, 0x01000100u);
    EXPECT_EQ(gPlatform.input.words.pressed, 0xF0u);
    EXPECT_EQ(gPlatform.input.words.slowRepeat, 0xF0u);
    SAVapplyStopRequests();  // nothing left to stop
    EXPECT_EQ(gPlatform.input.words.held, 0xF0u);
    // Key masks, input and progress are global, so they go back to their starting state for the
    // tests that follow.
    TXTmsgKeyMasksInit();
    gPlatform.input = InputState{};
    SAVprogressInit();
}

TEST_F(Services, ReplayTargetAndScale) {
    CharRec* m = SCRcharAlloc(kMainTask);
    gScript.curTask = m;
    gScript.replayTask = m;
    gScriptModeFlags |= 0x2;
    gScript.replayTarget = 2;
    // One short of the target of 2 is not yet the replay target; a count of 2 is. With no current
    // task the answer is 0 again, although count and target still agree.
    gScript.replayCount = 1;
    EXPECT_EQ(TXTisReplayTarget(), 0);
    gScript.replayCount = 2;
    EXPECT_EQ(TXTisReplayTarget(), 1);
    gScript.curTask = nullptr;
    EXPECT_EQ(TXTisReplayTarget(), 0);
    gScriptModeFlags &= ~0x2u;
    gScript.replayTask = nullptr;
    window(3, 10, 40, 40, 24);
    EXPECT_EQ(TXTdrawScale(), 1);
    // Mode 18 doubles the scale only while gTextQuality is 0; setting that to 1 brings it back to
    // 1.
    gScript.charTable[3]->extMode = 18;
    EXPECT_EQ(TXTdrawScale(), 2);
    gTextQuality = 1;
    EXPECT_EQ(TXTdrawScale(), 1);
    gTextQuality = 0;
}

TEST_F(Services, CAdjMsgDoublesOffsetsUnlessTextIsAtNormalSize) {
    ENGbindRoomHandlers();
    // The handler is copied out of the table, so the binding above has to come first.
    const ScrHandler h = gScrHandlers[size_t(SCRcommandIndex("CAdjMsg"))];
    CharRec& c = *(gScript.charTable[4] = std::make_unique<CharRec>());
    for (int32_t quality : {0, 1}) {
        gTextQuality = quality;
        // The handler changes the record in place, so each pass sets it afresh; otherwise the
        // second would start from a width of 60 instead of 30.
        c.srcX = 10, c.srcY = 20, c.srcW = 30, c.srcH = 40;
        Call().i(4).i(0).i(0).run(h);
        // Offsets depend on the quality (10 becomes 20 at quality 0 and stays 10 at quality 1),
        // while the size doubles in both passes.
        EXPECT_EQ(c.srcX, quality ? 10 : 20);
        EXPECT_EQ(c.srcY, quality ? 20 : 40);
        EXPECT_EQ(c.srcW, 60);
        EXPECT_EQ(c.srcH, 80);
    }
    gTextQuality = 0;
}

}  // namespace
