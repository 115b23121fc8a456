// The backlog's controls: layout on the track, the result word, the button states and the
// precedence of one frame's actions, with the input words set as the polling leaves them.
#include "graphics/paste.h"
#include "platform/input/input_state.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"
#include "text/history_ctrl.h"
#include "text/msg_hooks.h"
#include "text/msg_state.h"
#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

using textfx::Call;

constexpr int32_t kVar = 300;  // the result variable
// Indexes into the script's character table; SetUp() places a record at each through make() before
// the command rows refer to them.
constexpr int32_t kThumb = 60, kRange = 61, kClose = 62, kVoice = 63, kUp = 64, kDown = 65;

// The parts are character records on two small surfaces, and input is written straight into the
// shared state. Tests set variables and the pointer, run CmdHistoryCtrl, then read back the result
// variable, the part positions and the button cells.
class Backlog : public textfx::Text {
protected:
    void SetUp() override {
        Text::SetUp();
        ASSERT_EQ(DXGLcreateSurf(50, 40, 200, kSurfDib), 1);
        static const SurfCell tracks[] = {{700, 100, 20, 100, 0, 0}, {730, 100, 20, 100, 0, 0}, {}};
        DXGLsetCellTable(50, tracks, 1);
        ASSERT_EQ(DXGLcreateSurf(51, 50, 10, kSurfDib), 1);
        // The five cells are 10 pixels wide and start at multiples of 10, which is what lets
        // cellOf() turn a button's srcX back into a cell number.
        static const SurfCell cells[] = {{0, 0, 10, 10, 0, 0},  {10, 0, 10, 10, 0, 0}, {20, 0, 10, 10, 0, 0},
                                         {30, 0, 10, 10, 0, 0}, {40, 0, 10, 10, 0, 0}, {}};
        DXGLsetCellTable(51, cells, 1);
        make(kThumb, 50, 700, 100);
        make(kRange, 50, 730, 100);
        int32_t x = 100;
        // x grows before it is used, so the buttons land at 140, 180, 220 and 260, clear of the
        // tracks at 700 and 730.
        for (int32_t n : {kClose, kVoice, kUp, kDown}) make(n, 51, x += 40, 100);
        hc().i(0).i(kVar).run(CmdHistoryCtrl);
        const int32_t button = kBlInUse | kBlShowHide | kBlResetApplies | kBlPointerTest;
        // The thumb is hit anywhere on its track: the track cell taken as client coordinates.
        row(kBlThumb, {kBlInUse | kBlShowHide | kBlPointerTest | kBlAlternate | kBlSourceAsClient | kBlOverPart, kThumb,
                       -1, -1, 50, 0});
        row(kBlRange, {kBlInUse | kBlShowHide, kRange, -1, -1, -1, -1});
        row(kBlClose, {button, kClose, 51, 0, -1, -1});
        row(kBlVoice, {button, kVoice, 51, 0, -1, -1});
        row(kBlUp, {button, kUp, 51, 0, -1, -1});
        row(kBlDown, {button, kDown, 51, 0, -1, -1});
        // Speaker 2's voice depends on global flag 77, which is bit 13 of word 2 (77 / 32 = 2, 77
        // % 32 = 13). Variable 197 below selects that speaker, and variable 196 at -1 means no
        // voice slot.
        gText.speakerVoiceFlag[2] = 77;
        savedFlags_ = gGlobalFlags;
        gGlobalFlags.fill(0);
        gGlobalFlags[77 / 32] = 1u << (77 % 32);  // only flag 77
        entries(10, 5);
        SCRsetVar(196, -1);
        SCRsetVar(197, 2);
        hc().i(15).i(kVar).run(CmdHistoryCtrl);
        idle();
    }
    void TearDown() override {
        gMsgHooks = TXTdefaultMsgHooks();
        gGlobalFlags = savedFlags_;
        gPlatform.input = InputState{};
        Text::TearDown();
    }
    std::array<uint32_t, kGlobalFlagCount / 32> savedFlags_{};
    static Call hc() { return Call(); }
    // Replaces any record already at that index, so references from ch() hold only until the part
    // is made again.
    static void make(int32_t n, int32_t surf, int32_t x, int32_t y) {
        CharRec& c = *(gScript.charTable[size_t(n)] = std::make_unique<CharRec>());
        c.sourceSurface = surf;
        c.srcW = c.srcH = 10;
        c.x = x;
        c.y = y;
    }
    // Runs subcommand 1 with the row number and then its columns in order. A list shorter than the
    // row is allowed: the columns it does not reach keep their values.
    static void row(int32_t r, std::initializer_list<int32_t> v) {
        Call c;
        c.i(1).i(kVar).i(r);
        for (int32_t x : v) c.i(x);
        c.run(CmdHistoryCtrl);
    }
    static void entries(int32_t n, int32_t pos) {
        SCRsetVar(180, n);
        SCRsetVar(181, pos);
    }
    // Clears the input words and parks the pointer at (10, 500), below every part, so that a
    // following frame sees neither a hover nor a key.
    static void idle() {
        gPlatform.input.words = {};
        gPlatform.input.mouseX = 10;
        gPlatform.input.mouseY = 500;
    }
    // One frame; returns the result word.
    static uint32_t frame() {
        // The command keeps the low half of the result variable, so bits from an earlier call
        // would show up in the returned word without this reset.
        SCRsetVar(kVar, 0);
        hc().i(64).i(kVar).run(CmdHistoryCtrl);
        return uint32_t(SCRgetVar(kVar));
    }
    static const CharRec& ch(int32_t n) { return *SCRcharAt(n); }
    static int32_t cellOf(int32_t n) { return ch(n).srcX / 10; }
};

TEST_F(Backlog, ThumbAndRangeLieOnTheirTracks) {
    struct Case {
        // Both edges are rounded down and the height is their difference, so neighbouring thumbs
        // leave no gap: entry 1 of 3 spans 133 to 166 (33 high), entry 2 spans 166 to 200 (34
        // high). Position 25 of 10 is held to the last entry, at 190.
        int32_t n, pos, y, h;
    } cases[] = {{10, 3, 130, 10}, {3, 1, 133, 33}, {3, 2, 166, 34}, {1, 0, 100, 100}, {10, 25, 190, 10}};
    for (const Case& k : cases) {
        entries(k.n, k.pos);
        hc().i(15).i(kVar).run(CmdHistoryCtrl);
        EXPECT_EQ(ch(kThumb).x, 700);
        EXPECT_EQ(ch(kThumb).y, k.y) << k.n << "/" << k.pos;
        EXPECT_EQ(ch(kThumb).srcH, k.h) << k.n << "/" << k.pos;
        EXPECT_EQ(ch(kThumb).srcW, 20);
    }
    // The range includes both ends: entries 2 to 4 of 10 run from 100 + 20 = 120 to 100 + 50 =
    // 150, hence a height of 30.
    SCRsetVar(182, 2);
    SCRsetVar(183, 4);
    entries(10, 0);
    frame();  // a change of the range lays it out again
    EXPECT_EQ(ch(kRange).y, 120);
    EXPECT_EQ(ch(kRange).srcH, 30);
    // No entries: nothing is laid out (the count divides).
    entries(0, 0);
    hc().i(15).i(kVar).run(CmdHistoryCtrl);
    // The thumb stood at 190 after the table, so 100 and 10 are what the frame above laid out for
    // entry 0 of 10. The empty layout leaves them alone.
    EXPECT_EQ(ch(kThumb).y, 100);
    EXPECT_EQ(ch(kThumb).srcH, 10);
}

// The upper half of the old word is dropped in every case. 15 sets bit 0 and 16 sets bit 1, 32
// clears bit 1 and 48 clears bit 0, each with bit 31 set; 0 clears the whole word, and an unknown
// subcommand such as 77 only drops the upper half.
TEST_F(Backlog, ResultWordKeepsTheLowBits) {
    struct Case {
        int32_t sub;
        uint32_t before, after;
    } cases[] = {{15, 0x12340000, 0x80000001}, {16, 0xABCD0001, 0x80000003}, {32, 0x00000003, 0x80000001},
                 {48, 0x00010003, 0x80000002}, {0, 0xFFFFFFFF, 0},           {77, 0x5555AAAA, 0x0000AAAA},
                 {128, 0x7FFF1234, 0x1234}};
    for (const Case& k : cases) {
        SCRsetVar(kVar, int32_t(k.before));
        Call c;
        c.i(k.sub).i(kVar);
        if (k.sub == 128) c.i(7).i(-3).i(99);
        c.run(CmdHistoryCtrl);
        EXPECT_EQ(uint32_t(SCRgetVar(kVar)), k.after) << k.sub;
    }
    EXPECT_EQ(gText.penAdjust2.x, 7);
    EXPECT_EQ(gText.penAdjust2.y, -3);
    // A row outside the table stores nothing but the result.
    SCRsetVar(kVar, 0x10005);
    hc().i(1).i(kVar).i(16).i(0x1234).run(CmdHistoryCtrl);
    hc().i(1).i(kVar).i(-1).i(0x1234).run(CmdHistoryCtrl);
    EXPECT_EQ(SCRgetVar(kVar), 5);
    for (const auto& r : gText.backlogParts) EXPECT_NE(r[0], 0x1234);
    // Absent values leave their columns.
    row(kBlClose, {0, kClose, 51});
    // Only the flags column is given here, so the character number stored by the full row before
    // it has to survive.
    hc().i(1).i(kVar).i(kBlClose).i(kBlInUse).run(CmdHistoryCtrl);
    EXPECT_EQ(gText.backlogParts[kBlClose][1], kClose);
}

TEST_F(Backlog, ButtonsShowTheirStates) {
    entries(10, 0);
    frame();
    EXPECT_EQ(cellOf(kUp), 0);    // disabled at the first entry
    EXPECT_EQ(cellOf(kDown), 1);  // normal
    EXPECT_EQ(cellOf(kClose), 1);
    EXPECT_EQ(cellOf(kVoice), 0);  // no voice for the entry
    gPlatform.input.mouseX = ch(kDown).x + 3;
    gPlatform.input.mouseY = ch(kDown).y + 3;
    gPlatform.input.words.fastRepeat = 0x4;  // up does nothing while disabled
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(cellOf(kDown), 2);  // hovered
    idle();
    entries(10, 9);
    frame();
    EXPECT_EQ(cellOf(kDown), 0);
    EXPECT_EQ(cellOf(kUp), 1);
    // A single entry is the first and the last at once, so both arrows are disabled.
    entries(1, 0);
    frame();
    EXPECT_EQ(cellOf(kDown), 0);
    EXPECT_EQ(cellOf(kUp), 0);
    // Shown and hidden together.
    hc().i(16).i(kVar).run(CmdHistoryCtrl);
    EXPECT_EQ(ch(kVoice).shown + ch(kThumb).shown + ch(kRange).shown, 3);
    hc().i(32).i(kVar).run(CmdHistoryCtrl);
    EXPECT_EQ(ch(kVoice).shown + ch(kThumb).shown + ch(kRange).shown, 0);
}

// Each case offers competing inputs where precedence matters. Cancel comes with an up repeat and
// still leaves the position at 5; down comes with a held press over entry 8 and still moves by one
// to 6. A press on the track is used up there, even when the entry does not change, and does not
// ask for the voice.
TEST_F(Backlog, OneActionAFrameInOrderOfPrecedence) {
    struct Case {
        const char* what;
        int32_t mx, my;
        uint32_t pressed, held, repeat;
        int32_t voiceSlot;
        uint32_t result;
        int32_t pos;
    };
    // The pointer positions in the table are computed from these records, so the cases follow the
    // buttons if SetUp() moves them.
    const CharRec& up = ch(kUp);
    const CharRec& cl = ch(kClose);
    const Case cases[] = {
        {"cancel anywhere closes", 10, 500, 0x20, 0x20, 0x4, 0, kBlClosing, 5},
        {"decide on the close button", cl.x + 1, cl.y + 1, 0x10, 0x10, 0x10, 0, kBlClosing, 5},
        {"decide on the hovered up button", up.x + 1, up.y + 1, 0x10, 0x10, 0x10, 0, kBlMoved, 4},
        {"up before down", 10, 500, 0, 0x0C, 0x0C, -1, kBlMoved, 4},
        {"wheel down", 10, 500, 0, 0, 0x80000000, -1, kBlMoved, 6},
        {"down before the jump", 710, 185, 0x10, 0x18, 0x18, -1, kBlMoved, 6},
        {"the thumb jumps to the entry under the pointer", 710, 185, 0, 0x10, 0, -1, kBlMoved, 8},
        {"the thumb upward", 710, 101, 0, 0x10, 0, -1, kBlMoved, 0},
        {"decide on the track at the entry shown", 710, 155, 0x10, 0x10, 0, 0, 0, 5},
        {"decide on plain text asks for the voice", 10, 500, 0x10, 0x10, 0, 0, kBlVoiceAsked, 5},
        {"no voice without a slot", 10, 500, 0x10, 0x10, 0, -1, 0, 5},
        {"no voice past the four slots", 10, 500, 0x10, 0x10, 0, 4, 0, 5},
    };
    for (const Case& k : cases) {
        // A case may move the position, so each starts again from entry 5 of 10, where up and down
        // are both possible.
        entries(10, 5);
        SCRsetVar(196, k.voiceSlot);
        gPlatform.input.mouseX = k.mx;
        gPlatform.input.mouseY = k.my;
        gPlatform.input.words.pressed = k.pressed;
        gPlatform.input.words.held = k.held;
        gPlatform.input.words.fastRepeat = k.repeat;
        EXPECT_EQ(frame(), k.result) << k.what;
        EXPECT_EQ(SCRgetVar(181), k.pos) << k.what;
    }
    // No voice while the speaker's voice switch is off.
    SCRsetVar(197, 3);
    SCRsetVar(196, 0);
    entries(10, 5);
    gPlatform.input.mouseX = 10;
    gPlatform.input.mouseY = 500;
    gPlatform.input.words.pressed = 0x10;
    EXPECT_EQ(frame(), 0u);
}

// Only the held word is set, never pressed: the jump follows from the button being down over the
// track. At y 175 the entry is 75 * 10 / 100 = 7, and a second frame with the pointer at rest
// reports no move.
TEST_F(Backlog, APressOnTheTrackJumpsAndADragFollowsThePointer) {
    entries(10, 2);
    gPlatform.input.mouseX = 705;
    gPlatform.input.mouseY = 175;  // entry 7
    gPlatform.input.words.held = 0x10;
    EXPECT_EQ(frame(), kBlMoved);
    EXPECT_EQ(SCRgetVar(181), 7);  // at once
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(SCRgetVar(181), 7);
    // Dragged along the track: one change a frame, each to the entry the pointer is on.
    std::vector<int32_t> seen;
    for (const int32_t y : {165, 145, 145, 101, 199}) {
        gPlatform.input.mouseY = y;
        const uint32_t r = frame();
        seen.push_back(SCRgetVar(181));
        // The position is pushed before this check, so a size of 3 marks the second 145, the one
        // step where the pointer stays on entry 4 and no move is reported.
        EXPECT_EQ(r, y == 145 && seen.size() == 3 ? 0u : kBlMoved) << y;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{6, 4, 4, 0, 9}));
    // The thumb is laid out from the position a frame starts with, so one more frame is needed
    // before it shows entry 9 at 100 + 90 = 190.
    frame();
    EXPECT_EQ(ch(kThumb).y, 190);  // laid out at the position the last frame found
}

// The entry under the pointer against trying every entry in turn, on small tracks of every
// shape, and on the largest entry counts, where trying every entry would not end in a frame.
TEST(BacklogEntryAt, TheFirstEntryWhoseLowerEdgeLiesBelowThePointer) {
    // The product is taken in 64 bits and the division truncates. For top 0, height 7 and 3
    // entries the lower edges are 2, 4 and 7, so y 2 belongs to entry 1. With a negative height
    // the edges never rise, leaving only entry 0 or n as answers.
    auto tried = [](int32_t top, int32_t h, int32_t n, int32_t y) {
        for (int32_t k = 0; k < n; ++k)
            if (y < top + (int64_t(k) + 1) * h / n) return k;
        return n;
    };
    int32_t checked = 0;
    for (const int32_t top : {-7, 0, 100})
        for (const int32_t h : {-13, -1, 0, 1, 7, 100, 101})
            for (const int32_t n : {1, 2, 3, 7, 10, 13, 150})
                for (int32_t y = top - 16; y <= top + 120; ++y, ++checked)
                    ASSERT_EQ(TXTbacklogEntryAt(top, h, n, y), tried(top, h, n, y))
                        << top << " " << h << " " << n << " " << y;
    // Each combination covers 16 + 120 + 1 = 137 pointer rows; the total shows that no loop was
    // cut short.
    EXPECT_EQ(checked, 3 * 7 * 7 * 137);
    // For y 198 the lower edge must reach 99 rows down: k + 1 must be at least 99 * INT32_MAX /
    // 100 = 2126008810.53, so k is 2126008810. The extreme tops and heights would overflow 32-bit
    // sums, and a zero or negative count gives 0.
    struct Case {
        int32_t top, h, n, y, k;
    } cases[] = {
        {100, 100, INT32_MAX, 198, 2126008810},  // 99 rows of 100 down the track
        {100, 100, INT32_MAX, 100, 21474836},
        {100, 100, INT32_MAX, 199, INT32_MAX - 1},
        {100, 100, INT32_MAX, 200, INT32_MAX},  // below the track
        {100, 100, INT32_MAX, 99, 0},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 0},
        {0, 100, 0, 50, 0},
        {0, 100, INT32_MIN, 50, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TXTbacklogEntryAt(c.top, c.h, c.n, c.y), c.k) << c.y;
}

}  // namespace
