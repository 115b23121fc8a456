// Text windows: TSet, finding by id, code resolution and the default cell sizes.
#include "text/text_fixture.h"
#include "script/script_state.h"
#include "text/text_state.h"
#include "graphics/shared_state.h"
#include "platform/shared_state.h"
#include "sound/shared_state.h"

namespace {

using textfx::Call;

// Adds nothing to the base fixture, whose setup resets the text state, so each test starts with an
// empty window table and record 0 free.
class Windows : public textfx::Text {};

// Runs TSet through its real argument reader. The fixed 3, 4 and 5 differ from one another so that
// a swapped operand shows: they land in tsetAB[0], tsetAB[1] and choiceLineH.
void tset(int32_t id, int32_t code, int32_t colour, int32_t flags) {
    Call().i(id).i(code).i(3).i(4).i(5).i(colour).i(99).i(flags).run(CmdTSet);
}

TEST_F(Windows, TSetDefinesAndRedefinesKeepingThePen) {
    tset(7, 13, 2, 1);
    TextWindow& w = TXTfindWindow(7);
    EXPECT_EQ(&w, &gText.windows[0]);
    EXPECT_EQ(w.cur.charW, 8);
    EXPECT_EQ(w.cur.cellW, 8);
    EXPECT_EQ(w.cur.charH, 16);
    EXPECT_EQ(w.cur.lineH, 16);
    EXPECT_EQ(w.tsetAB[0], 3);
    EXPECT_EQ(w.tsetAB[1], 4);
    EXPECT_EQ(w.choiceLineH, 5);
    // Only the colour comes from the call; the other members are what TSet fills in. The style in
    // use and the declared one must both match.
    const TextStyle want{2, -1, 0, -1, -1, 0, 0};
    EXPECT_EQ(std::memcmp(&w.style, &want, sizeof want), 0);
    EXPECT_EQ(std::memcmp(&w.declStyle, &want, sizeof want), 0);
    EXPECT_EQ(w.flags, 1);
    // None of these three is an argument of tset, so the second call shows what a redefinition
    // leaves alone. The 30 goes into decl only, and cur.cellW, 8 until now, picks it up when TSet
    // runs again.
    w.penX = 40;
    w.decl.cellW = 30;
    w.face.plateX[1] = 9;
    tset(7, 13, 3, 0);
    EXPECT_EQ(&TXTfindWindow(7), &w);
    EXPECT_EQ(w.penX, 40);
    EXPECT_EQ(w.cur.cellW, 30);  // a declared size stands
    EXPECT_EQ(w.face.plateX[1], 9);
    tset(9, 0, 1, 0);
    EXPECT_EQ(&TXTfindWindow(9), &gText.windows[1]);
    // The fallback is a real record, so a caller that must know whether the id exists has to
    // compare the record's own id.
    EXPECT_EQ(&TXTfindWindow(12345), &gText.windows[0]);  // not found: record 0
}

TEST_F(Windows, FullTableChangesNothing) {
    for (int32_t id = 1; id <= kTextWindows; ++id) tset(id, 0, 0, 0);
    tset(100, 0, 0, 0);
    // Scans the table directly, because a lookup of the missing id 100 would hand back record 0.
    for (const TextWindow& w : gText.windows) EXPECT_NE(w.id, 100);
    // Redefining a known id needs no free record, so it still works when the table is full.
    tset(5, 24, 0, 0);
    EXPECT_EQ(TXTfindWindow(5).code, 24);
}

TEST_F(Windows, CodesAndDefaultSizes) {
    // The negative codes in the table depend on this 12: -1 and -2 give 12 itself, -3 gives 15 and
    // -6 gives 18. Codes from 0 up resolve to themselves.
    gText.defaultTextCode = 12;
    struct Case {
        int32_t code, resolved, height, width;
    } cases[] = {
        {-3, 15, 20, 10}, {-1, 12, 16, 8},   {-2, 12, 16, 8},   {-6, 18, 24, 12},  {13, 13, 16, 8},
        {0, 0, 6, 3},     {38, 38, 120, 60}, {39, 39, 120, 60}, {63, 63, 120, 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TXTresolveCode(c.code), c.resolved) << c.code;
        // The size is looked up by the resolved code, so -3 goes through 15 to a cell 20 high and
        // 10 wide. Codes 38, 39 and 63 share 120 by 60.
        const CellSize d = TXTdefaultCellSize(TXTresolveCode(c.code));
        EXPECT_EQ(d.height, c.height) << c.code;
        EXPECT_EQ(d.width, c.width) << c.code;
    }
    // The window keeps both forms: the resolved code and the negative one as given.
    tset(4, -3, 0, 0);
    EXPECT_EQ(TXTfindWindow(4).code, 15);
    EXPECT_EQ(TXTfindWindow(4).declCode, -3);
}

TEST_F(Windows, ReplayedTaskReadsAndDoesNothing) {
    gScriptModeFlags |= 0x2;
    // The handler is to see the current task as the one being replayed, so both pointers get the
    // same record while mode bit 0x2 is up.
    gScript.curTask = gScript.replayTask = SCRcharAlloc(kMainTask);
    tset(3, 0, 0, 0);
    EXPECT_EQ(gText.windows[0].id, 0);
    gScriptModeFlags &= ~0x2u;
    gScript.curTask = gScript.replayTask = nullptr;
}

// One row per part of the text state, and the lower rooms' words the text room sets: each is
// set away from its default, and the one reset must put every one back.
TEST_F(Windows, TheOneResetPutsEveryPartBack) {
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Row {
        const char* what;
        void (*set)();
        bool (*back)();
    };
    // Zeroing everything would not satisfy the table: edgesTakenFrame has to return to -1.
    static const Row kRows[] = {
        {"font size", [] { gText.fontSizes[2].height = 9; }, [] { return gText.fontSizes[2].height == 0; }},
        {"glyph map", [] { gText.glyphMap[1][2][3] = 7; }, [] { return gText.glyphMap[1][2][3] == 0; }},
        {"window", [] { gText.windows[4].id = 11; }, [] { return gText.windows[4].id == 0; }},
        {"current window", [] { gText.curWindow = &gText.windows[4]; }, [] { return gText.curWindow == nullptr; }},
        {"configured code", [] { gText.configTextCode = 24; }, [] { return gText.configTextCode == 0; }},
        {"speaker", [] { gText.speakerNameSel[5] = 2; }, [] { return gText.speakerNameSel[5] == 0; }},
        {"palette", [] { gText.curPalette = 3; }, [] { return gText.curPalette == 0; }},
        {"ink",
         [] {
             gText.ink = RECT{1, 2, 3, 4};
         },
         [] { return gText.ink.empty(); }},
        {"hide list", [] { gText.msgHideCount = 2; }, [] { return gText.msgHideCount == 0; }},
        {"page kind", [] { gText.pageKindFlags[3] = 0x80; }, [] { return gText.pageKindFlags[3] == 0; }},
        {"backlog", [] { gText.backlogParts[1][1] = 5; }, [] { return gText.backlogParts[1][1] == 0; }},
        {"text entry", [] { gText.entry.curField = 2; }, [] { return gText.entry.curField == 0; }},
        {"menu set", [] { gText.menus.sMenuSet.isMenu = true; }, [] { return !gText.menus.sMenuSet.isMenu; }},
        {"menu edges", [] { gText.menus.edgesTakenFrame = 8; }, [] { return gText.menus.edgesTakenFrame == -1; }},
        {"menu mode", [] { gText.menus.mode = 1; }, [] { return gText.menus.mode == 0; }},
        {"message buttons", [] { gText.menus.mwbtChars[0] = 6; }, [] { return gText.menus.mwbtChars[0] == 0; }},
        {"button menu", [] { gText.buttonMenus[63].name[0] = 'x'; }, [] { return gText.buttonMenus[63].name[0] == 0; }},
        {"text quality", [] { gTextQuality = 1; }, [] { return gTextQuality == 0; }},
        {"message hidden", [] { gMsgHidden = 1; }, [] { return gMsgHidden == 0; }},
        {"message options", [] { gMsgOptions = 4; }, [] { return gMsgOptions == 0u; }},
    };
    // Every part is changed before the single reset, and a failed check does not stop the loop, so
    // each part left behind is reported by name.
    for (const Row& r : kRows) r.set();
    TXTresetState();
    for (const Row& r : kRows) EXPECT_TRUE(r.back()) << r.what;
}

}  // namespace
