// MsgOut's timing on the frame clock, its display units, the show-at-once cases and the
// message-block commands, run through the handlers as the interpreter calls them.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/auto_display.h"
#include "graphics/graphics_state.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"
#include "sound/shared_state.h"
#include "text/msg_commands.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// The script mode word the message output reads.
uint32_t& gMode = gScriptModeFlags;
// Counts calls of the stop-request hook. It is a global because the hook installed in SetUp() is a
// lambda without captures.
int32_t gStops = 0;

// Drives CmdMsgOut the way a script would, against window 5, whose text goes to surface 20. The
// waiting time is kept in the waitTimer of character 5 and the place in the text in the task's
// msgPos, so tests read progress from those two.
class MsgOut : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        // The mode word and the page-read mark are globals that tests here change, so their old
        // values are kept for TearDown().
        savedMode_ = gMode;
        savedRead_ = gPageRead;
        gPageRead = 0;
        gMode = 0;
        gStops = 0;
        gMsgHooks = TXTdefaultMsgHooks();
        // Must follow the line that restores the default hooks, which would otherwise overwrite
        // it.
        gMsgHooks.applyStopRequests = [] { ++gStops; };
        gPlatform.input = {};
        usualFonts();
        task_ = SCRcharAlloc(kMainTask);
        gScript.curTask = task_;
        gScript.curTaskNo = kMainTask;
        win_ = &window(5, 20, 400, 60, 24);
        // The timing tests count frames from an empty timer; any leftover time would bring the
        // first unit forward.
        gScript.charTable[5]->waitTimer = 0;
    }
    void TearDown() override {
        gMsgHooks = TXTdefaultMsgHooks();
        gMode = savedMode_;
        gPageRead = savedRead_;
        // The current-task pointer is cleared before the base class tears down, so it does not
        // outlast the record it names.
        gScript.curTask = nullptr;
        Text::TearDown();
    }
    void open(int32_t id) { textfx::Call().i(id).run(CmdOpenMsg); }
    // One frame of a MsgOut statement: calls until it yields or ends; the units drawn in it
    // (calls that did not yield), and whether the statement ended.
    struct Frame {
        int32_t units = 0;
        bool done = false;
    };
    // A yield means the time for the next unit has not come, and the frame ends. A repeat request
    // means another call in the same frame, and neither flag means the statement is over. The
    // ending call counts as a unit too, so text shown at once gives 1 whatever its length.
    Frame frame(const std::string& text) {
        Frame f;
        for (int32_t guard = 0; guard < 10000; ++guard) {
            // The flags are read as this call's answer, so those of the previous call have to go
            // first.
            gScript.vmFlags = 0;
            textfx::Call().s(text).run(CmdMsgOut);
            if (gScript.vmFlags & kVmYield) return f;
            ++f.units;
            if (!(gScript.vmFlags & kVmRepeat)) {
                f.done = true;
                return f;
            }
        }
        ADD_FAILURE() << "no end";
        return f;
    }
    int32_t acc() const { return gScript.charTable[5]->waitTimer; }

    uint32_t savedMode_ = 0;
    int32_t savedRead_ = 0;
    CharRec* task_ = nullptr;
    TextWindow* win_ = nullptr;
};

TEST_F(MsgOut, FortyMillisecondsDrawsInFrames4_6_9_11_14_16) {
    open(5);
    win_->speed = 40;
    std::vector<int32_t> unitFrames;
    const std::string text = "abcdef";
    for (int32_t n = 1; n <= 40; ++n) {
        const Frame f = frame(text);
        for (int32_t u = 0; u < f.units; ++u) unitFrames.push_back(n);
        if (f.done) break;
    }
    // Each waiting call adds 16 ms, and a unit is drawn once the timer holds 40. It reads 16, 32,
    // 48 after three frames, so frame 4 draws and leaves 8; 8 + 16 + 16 = 40 lets frame 6 draw and
    // leaves 0. The pattern of 3 and 2 frames then repeats.
    EXPECT_EQ(unitFrames, (std::vector<int32_t>{4, 6, 9, 11, 14, 16}));
    EXPECT_EQ(task_->msgPos, 0);
    EXPECT_GT(count(20, 0xFF00FF00), 0);
    EXPECT_LT(count(20, 0xFF00FF00), 400 * 60);
}

TEST_F(MsgOut, FiveMillisecondsDrawsThreeUnitsInFrame2AndLeaves17) {
    open(5);
    win_->speed = 5;
    const std::string text = "abcdefgh";
    EXPECT_EQ(frame(text).units, 0);
    EXPECT_EQ(acc(), 16);
    const Frame f = frame(text);
    EXPECT_EQ(f.units, 3);
    EXPECT_FALSE(f.done);
    // Frame 2 starts with 16 ms, spends 15 on three units, and adds the next 16 to the remaining 1
    // when it yields.
    EXPECT_EQ(acc(), 17);
}

TEST_F(MsgOut, SpeedZeroDrawsAllAndLeavesZero) {
    open(5);
    win_->speed = 0;
    // Starts with time left over to show that speed 0 clears the timer instead of carrying it on.
    gScript.charTable[5]->waitTimer = 23;
    const Frame f = frame("abc\x82\xA0");
    EXPECT_TRUE(f.done);
    EXPECT_EQ(f.units, 1);
    EXPECT_EQ(acc(), 0);
    EXPECT_EQ(task_->msgPos, 0);
    EXPECT_EQ(gScript.charTable[5]->changed, 1);
    EXPECT_LT(count(20, 0xFF00FF00), 400 * 60);
}

TEST_F(MsgOut, EmptyTextWaitsForOneIntervalWithoutDrawing) {
    open(5);
    win_->speed = 40;
    for (int32_t n = 1; n <= 3; ++n) EXPECT_FALSE(frame("").done) << n;
    const Frame f = frame("");
    EXPECT_TRUE(f.done);
    // The timer holds 48 after three waiting frames; the fourth takes off one interval of 40 and
    // ends the statement.
    EXPECT_EQ(acc(), 8);
    EXPECT_EQ(count(20, 0xFF00FF00), 400 * 60);
}

TEST(MsgUnits, PairsNeverPassTheTerminator) {
    struct Case {
        std::string text;
        std::vector<size_t> units;
    };
    // A '#', a backslash or a double-byte lead byte takes the following byte with it. As the last
    // byte each counts as one unit, so stepping never runs past the end.
    const std::vector<Case> cases = {
        {"A#1\\\\B\x82\xA0", {1, 2, 2, 1, 2}},
        {"ab#", {1, 1, 1}},
        {"ab\\", {1, 1, 1}},
        {"ab\x82", {1, 1, 1}},
        {"\xE0", {1}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<size_t> got;
        std::string_view t = c.text;
        // A length of 0 is returned only for the empty rest, which is what ends this loop.
        while (size_t n = TXTunitLength(t)) {
            got.push_back(n);
            t.remove_prefix(n);
        }
        EXPECT_EQ(got, c.units) << c.text;
    }
}

TEST_F(MsgOut, ProgressiveOutputStepsUnitByUnit) {
    open(5);
    win_->speed = 16;
    const std::string text = "A#1\\\\B\x82\xA0";
    std::vector<int32_t> positions;
    // At 16 ms a unit, each frame after the first draws one. msgPos is 0 both before the start and
    // after the end, hence the exception for the first round; 20 bounds the loop.
    for (int32_t n = 0; n < 20 && (n == 0 || task_->msgPos != 0); ++n) {
        frame(text);
        positions.push_back(task_->msgPos & 0xFFFFFFF);
    }
    // Offsets + 1 of the next unit: the start while waiting, then 2, 4, 6, 7, then done.
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 4, 6, 7, 0}));
}

TEST_F(MsgOut, ShowAtOnceCases) {
    struct Case {
        const char* name;
        void (*set)(TextWindow&);
    };
    const Case cases[] = {
        {"instant", [](TextWindow& w) { w.instant = 1; }},
        {"skipping", [](TextWindow&) { gMode = 0x800; }},
        {"decide held", [](TextWindow&) { gPlatform.input.words.slowRepeat = 0x10; }},
        {"replay",
         [](TextWindow&) {
             gMode = 0x2;
             gScript.replayTask = gScript.curTask;
         }},
    };
    for (const Case& c : cases) {
        // Reopening the window also drops the instant mark set by the first case; otherwise the
        // last check of this test, which expects waiting, would end at once.
        open(5);
        win_->speed = 40;
        gScript.charTable[5]->waitTimer = 0;
        c.set(*win_);
        // At 40 ms an ordinary statement would yield in its first frame, so ending here shows that
        // the state set above bypassed the timer.
        const Frame f = frame("abcdef");
        EXPECT_TRUE(f.done) << c.name;
        EXPECT_EQ(task_->msgPos, 0) << c.name;
        gMode = 0;
        gPlatform.input = {};
        gScript.replayTask = nullptr;
    }
    // With status bit 0 cleared the decide key no longer shows the rest at once.
    open(5);
    win_->speed = 40;
    gMsgKeyMasks.status &= ~1u;
    gPlatform.input.words.slowRepeat = 0x10;
    EXPECT_FALSE(frame("abcdef").done);
}

TEST_F(MsgOut, ReplayedTaskDrawsAtOnceAndLeavesStopRequestsPending) {
    gMode = 0x2;
    gScript.replayTask = task_;
    gText.replayWindow = 5;
    gStops = 0;
    open(77);  // the replay's window wins over the block's
    EXPECT_EQ(gText.curWindowId, 5);
    win_->speed = 40;
    EXPECT_TRUE(frame("abc").done);
    EXPECT_EQ(gStops, 0);
    gScript.replayTask = nullptr;
    gMode = 0;
    open(5);
    win_->speed = 40;
    frame("abc");
    // The replayed open and text added nothing, so both calls come from the ordinary open and the
    // frame after it.
    EXPECT_EQ(gStops, 2);
}

TEST_F(MsgOut, OpenBlockOfUnknownWindowWritesIntoRecordZero) {
    // The first speed applies to unread pages and the second to read ones; gPageRead picks between
    // them when a block is opened, not while text is drawn.
    gText.textSpeed = {30, 10};
    open(7);
    EXPECT_EQ(task_->textWindow, 0);
    EXPECT_EQ(gText.curWindow, &gText.windows[0]);
    EXPECT_EQ(gText.windows[0].speed, 30);
    open(5);
    EXPECT_EQ(gText.curWindow, win_);
    EXPECT_EQ(win_->speed, 30);
    gPageRead = 1;
    open(5);
    EXPECT_EQ(win_->speed, 10);
    textfx::Call().run(CmdCloseMsg);
    EXPECT_EQ(gText.curWindow, nullptr);
    EXPECT_EQ(gText.curWindowId, 0);
    // Closing clears the current window but leaves the task's own index, which still names the
    // window's record in the table.
    EXPECT_EQ(task_->textWindow, int32_t(win_ - gText.windows.data()));
}

TEST_F(MsgOut, WindowWithoutCharacterConsumesTheText) {
    open(5);
    win_->speed = 40;
    // The window record stays while its character is gone, and with it the timer, so acc() must
    // not be called after this.
    gScript.charTable[5].reset();
    const Frame f = frame("abc");
    EXPECT_TRUE(f.done);
    EXPECT_EQ(task_->msgPos, 0);
}

TEST_F(MsgOut, AtOnceDrawsARestOfAnyLength) {
    open(5);
    win_->speed = 0;
    win_->penY = 0;
    // 3,000 bytes in variables 100 on: the pen moves past what a 1,024-byte buffer would hold.
    std::string text(3000, 'x');
    SCRstoreText(100, 1000, text);
    gScript.vmFlags = 0;
    // The operand is the number of the first variable holding the text, and a single call has to
    // finish it, as nothing here repeats the command.
    textfx::Call().i(100).run(CmdMsgOut);
    EXPECT_EQ(task_->msgPos, 0);
    EXPECT_GT(win_->column, 1023);
}

TEST_F(MsgOut, OperandTags) {
    open(5);
    win_->speed = 0;
    SCRstoreText(200, 4, "var");
    SCRsetVar(10, 200);
    SCRsetLocal(kMainTask, 3, 200);
    std::string_view got;
    struct Case {
        uint16_t tag;
        int32_t value;
        const char* text;
    };
    float f200 = 200.5f;
    int32_t fbits;
    // Copies the bits, since operands and variables hold floats as 32-bit words; a plain
    // conversion would store the integer 200 instead.
    std::memcpy(&fbits, &f200, 4);
    SCRsetVar(11, fbits);
    // Every tag that yields text ends at variable 200, directly or through a variable or local
    // holding 200 or 200.5, whose fraction is dropped. Numbers out of range and the runtime tag
    // give position 0, meaning no text.
    const Case cases[] = {
        {kTagInt, 200, "var"},        {kTagFloat, fbits, "var"},    {kTagGlobal, 10, "var"},
        {kTagGlobalFloat, 11, "var"}, {kTagGlobalText, 200, "var"}, {kTagLocal, 3, "var"},
        {kTagInt, 5000, nullptr},     {kTagInt, -1, nullptr},       {kTagRuntime, 0, nullptr},
    };
    for (const Case& c : cases) {
        const int32_t pos = TXTmsgPosOf(SCRmakeOperand(c.tag, c.value));
        if (!c.text) {
            EXPECT_EQ(pos, 0) << c.tag;
            continue;
        }
        EXPECT_EQ(TXTmsgText(pos), c.text) << c.tag;
    }
    // Text inline in the task's locals, bounded by the 64 locals.
    for (int32_t i = 0; i < kLocalCount; ++i) SCRsetLocal(kMainTask, i, 0x41414141);
    const int32_t pos = TXTmsgPosOf(SCRmakeOperand(kTagLocalText, 60));
    // The locals hold no terminator, so the text stops at the end of the array: from local 60
    // there are 4 locals of 4 bytes, 16 characters. Local 64 is already past the end.
    EXPECT_EQ(TXTmsgText(pos), std::string(16, 'A'));
    EXPECT_EQ(TXTmsgPosOf(SCRmakeOperand(kTagLocalText, 64)), 0);
}

TEST_F(MsgOut, AtOnceHurriesAutoDisplaysWithoutAHeldStep) {
    gGraphics.autoDBSlots = {};
    gGraphics.autoDBSteps[1].flags = 0;
    gGraphics.autoDBSteps[2].flags = 1;
    auto slot = [](std::initializer_list<int32_t> steps, uint32_t state) {
        AutoDBSlot s{};
        // Unused steps must be -1, because the zeros from the initializer would name step 0.
        std::fill(std::begin(s.steps), std::end(s.steps), -1);
        std::copy(steps.begin(), steps.end(), s.steps);
        s.state = state;
        return s;
    };
    gGraphics.autoDBSlots[0] = slot({1}, kAdbActive);
    gGraphics.autoDBSlots[1] = slot({1, 2}, kAdbActive);
    gGraphics.autoDBSlots[2] = slot({1}, 0);
    open(5);
    win_->speed = 40;
    gMode = 0x800;
    frame("abc");
    // Slot 0 gains bit 29 on top of its active bit. Slot 1 contains step 2, whose flag bit 0 is
    // set, and stays as it was; slot 2 was not active and is not touched.
    EXPECT_EQ(gGraphics.autoDBSlots[0].state, 0xA0000000u);
    EXPECT_EQ(gGraphics.autoDBSlots[1].state, 0x80000000u);
    EXPECT_EQ(gGraphics.autoDBSlots[2].state, 0u);
    gGraphics.autoDBSlots = {};
    gGraphics.autoDBSteps[2].flags = 0;
}

}  // namespace
