// Choices: the selection memory's bits and writes, the history's choice byte and the palette
// each option is shown in.
#include <filesystem>

#include "platform/shared_state.h"
#include "save/global_save.h"
#include "save/page_state.h"
#include "save/save_state.h"
#include "save/sel_memory.h"
#include "save_fixture.h"
#include "script/args.h"
#include "script/char_table.h"
#include "text/palettes.h"
#include "script/script_state.h"
#include "text/text_state.h"

namespace {

// Each test starts with the global save on and one visit to page 7 as history entry 0, so
// choices[0] is the byte a choice on that page lands in.
class SelMemory : public SaveVm {
protected:
    void SetUp() override {
        SaveVm::SetUp();
        gSave.global.on = 1;
        visit(7);
    }
    std::filesystem::path file() const { return home() / "ZN4P_gbl.dat"; }
    // The global save's file was written since the last call.
    bool wrote() {
        const bool w = std::filesystem::exists(file());
        std::filesystem::remove(file());
        return w;
    }
    // Does by hand what the tests need of a page start: the page is appended with no choice yet,
    // and histIndex ends up equal to histCount, one past the newest entry.
    static void visit(int32_t page) {
        gSave.history.ids[size_t(gSave.histCount)] = page;
        gSave.history.choices[size_t(gSave.histCount)] = kNoChoice;
        gSave.histIndex = ++gSave.histCount;
        gPageId = page;
    }
    static SelMemEntry* entry(uint32_t page) { return SAVselFind(page); }
};

}  // namespace

TEST_F(SelMemory, TakingAnOptionClearsTheMarksWithOneWrite) {
    // The low 16 bits hold options taken, the high 16 the marks. 0x00050002 is option 1 taken with
    // options 0 and 2 marked; taking option 3 adds bit 3 and drops the high half, which gives 0xA.
    gSave.global.data.selMem[4] = {7, 0x00050002};
    run("ISelSet 3\n");
    EXPECT_EQ(gSave.global.data.selMem[4].bits, 0x0000000Au);
    EXPECT_EQ(gSave.history.choices[0], 3);
    EXPECT_TRUE(wrote());
    run("ISelSet 3\n");  // taken before, no marks: nothing to write
    EXPECT_FALSE(wrote());
    EXPECT_EQ(gSave.global.data.selMem[4].bits, 0x0000000Au);
}

TEST_F(SelMemory, ANewPageTakesTheFirstFreeEntry) {
    gSave.global.data.selMem[0] = {3, 1};
    run("ISelSet 0\n");
    EXPECT_EQ(gSave.global.data.selMem[1].page, 7u);
    EXPECT_EQ(gSave.global.data.selMem[1].bits, 1u);
    EXPECT_TRUE(wrote());
}

TEST_F(SelMemory, AnOptionOutside0To15SetsNoBitButIsInTheHistory) {
    // 16 and 31 would still fit in the 32-bit word but would land among the marks, and 40 and -1
    // fit nowhere. The history keeps only the low byte, so -1 is stored as 255.
    for (const int32_t c : {16, 31, 40, -1}) {
        run("ISelSet " + std::to_string(c) + "\n");
        EXPECT_EQ(gSave.history.choices[0], uint8_t(c));
        EXPECT_EQ(entry(7), nullptr) << c;
        EXPECT_FALSE(wrote()) << c;
    }
}

TEST_F(SelMemory, APageOutOfTheHistoryRecordsForTheLastPageInIt) {
    gPageId = 9;  // its start appended nothing
    run("ISelSet 2\n");
    ASSERT_NE(entry(7), nullptr);
    EXPECT_EQ(entry(7)->bits, 4u);
    EXPECT_EQ(entry(9), nullptr);
}

TEST_F(SelMemory, PageZeroIsNeverRemembered) {
    // Going back to count 0 makes the visit overwrite page 7's entry, so choices[0] now belongs to
    // page 0.
    gSave.histCount = 0;
    visit(0);
    run("ISelSet 2\n");
    EXPECT_EQ(gSave.history.choices[0], 2);
    for (const SelMemEntry& e : gSave.global.data.selMem) EXPECT_EQ(e.bits, 0u);
}

TEST_F(SelMemory, NoHistoryRecordsNothing) {
    // gPageId is still 7 here, so it is the empty history that stops the record, not a missing
    // page.
    gSave.histCount = 0;
    gSave.histIndex = 0;
    run("ISelSet 2\n");
    EXPECT_EQ(entry(7), nullptr);
    EXPECT_FALSE(wrote());
}

TEST_F(SelMemory, EveryOperation) {
    struct Case {
        int32_t op, value;
        uint32_t want;
    };
    // Every case starts from a stored 6, and no expected result is 6, so each one must also cause
    // a write. Op 1 gives 6 | 0x10 = 0x16, op 4 gives 6 ^ 3 = 5 and op 17 gives 6 - 10 = -4. Op 19
    // divides with the fraction cut off, so 6 / -4 is -1, and dividing by 0 or taking the
    // remainder by 0 stores 0.
    const Case cases[] = {
        {0, 5, 5u},
        {1, 0x10, 0x16u},
        {2, 2, 4u},
        {3, 2, 2u},
        {4, 3, 5u},
        {16, 10, 16u},
        {17, 10, uint32_t(-4)},
        {18, -3, uint32_t(-18)},
        {34, 3, 18u},
        {19, -4, uint32_t(-1)},
        {20, 4, 2u},
        {19, 0, 0u},
        {20, 0, 0u},
        {35, 0, 0u},
    };
    for (const Case& c : cases) {
        gSave.global.data.selMem = {};
        gSave.global.data.selMem[2] = {9, 6};
        run("IGblSelSet 9, " + std::to_string(c.op) + ", " + std::to_string(c.value) + "\n");
        EXPECT_EQ(gSave.global.data.selMem[2].bits, c.want) << c.op << " " << c.value;
        EXPECT_TRUE(wrote()) << c.op;
    }
    // Op 35 divides without sign: -7 is read as 4294967289, and half of that is 0x7FFFFFFC. A
    // signed division would give -3.
    gSave.global.data.selMem[2] = {9, uint32_t(-7)};
    run("IGblSelSet 9, 35, 2\n");
    EXPECT_EQ(gSave.global.data.selMem[2].bits, 0x7FFFFFFCu);
    // Any other op reads: nothing is stored.
    wrote();
    gSave.global.data.selMem[2] = {9, 0x30001};
    // A read returns the whole word, marks included; page 8 has no entry, so it reads as 0 and
    // must not gain one.
    run("IGblSelSet 9, 5, 100\nIGblSelSet 8, 7, 101\n");
    EXPECT_EQ(var(100), 0x30001);
    EXPECT_EQ(var(101), 0);
    EXPECT_EQ(entry(8), nullptr);
    EXPECT_FALSE(wrote());
    // A page without an entry gets the first free one.
    run("IGblSelSet 12, 1, 4\n");
    ASSERT_NE(entry(12), nullptr);
    EXPECT_EQ(entry(12)->bits, 4u);
    EXPECT_TRUE(wrote());
}

TEST_F(SelMemory, DeleteForgetsThePage) {
    gSave.global.data.selMem[5] = {9, 3};
    run("IGblSelDel 9\n");
    EXPECT_EQ(entry(9), nullptr);
    EXPECT_EQ(gSave.global.data.selMem[5].bits, 0u);
    EXPECT_TRUE(wrote());
    run("IGblSelDel 9\n");
    EXPECT_FALSE(wrote());
}

TEST_F(SelMemory, OptionsComeOutInTheirPalettes) {
    gSave.global.data.selMem[0] = {7, 0x00040002};  // option 1 taken, option 2 marked
    struct Case {
        int32_t option, palette;
    };
    // Palette 0 is for an option with no record, 1 for one taken and 2 for one marked. Option 20
    // is outside 0 to 15 and counts as having no record.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{20, 0}}) {
        run("ISelStart 0, " + std::to_string(c.option) + "\n");
        EXPECT_EQ(gText.curPalette, c.palette) << c.option;
        run("ISelEnd\n");
        EXPECT_EQ(gText.curPalette, 0);
    }
    // Outside a page the running palette stays.
    gPageId = -1;
    // 3 is none of the palettes expected above, so a palette set by mistake would show.
    gText.curPalette = 3;
    run("ISelStart 0, 1\n");
    EXPECT_EQ(gText.curPalette, 3);
}

TEST_F(SelMemory, InAReplayOptionsNotTakenOnThatVisitComeOutInPalettes4And6) {
    gSave.history.choices[0] = 1;
    // In a replay histIndex names the visit being shown, here entry 0, where option 1 was taken.
    gSave.histIndex = 0;
    CharRec task{};
    const uint32_t savedMode = gScriptModeFlags;
    gScriptModeFlags = kModeReplay;
    gScript.curTask = gScript.replayTask = &task;
    // Calls a command's handler directly, without a script. The depth goes back to 0 after the
    // pushes so that the handler reads from the first argument, and the cursor carries the
    // argument count.
    auto call = [](const char* name, std::initializer_list<int32_t> args) {
        gScript.args = &gScript.argStack;
        gScript.argStack.depth = 0;
        for (const int32_t v : args) SCRpushInt(v);
        gScript.argStack.depth = 0;
        ArgCursor c{0, int8_t(args.size()), 0, 0};
        gScrHandlers[size_t(SCRcommandIndex(name))](c);
    };
    struct Case {
        int32_t option, target, palette;
    };
    // Option 1 was taken, so it keeps the running 7, while option 0 turns to 4. With replayTarget
    // 0 the options not taken get 6 instead, and ISelEnd leaves 5 rather than 3.
    for (const Case k : {Case{0, -1, 4}, Case{1, -1, 7}, Case{0, 0, 6}, Case{2, 0, 6}}) {
        gText.curPalette = 7;
        gScript.replayTarget = k.target;
        gScript.replayCount = 0;
        call("ISelStart", {0, k.option});
        EXPECT_EQ(gText.curPalette, k.palette) << k.option << " " << k.target;
        call("ISelEnd", {});
        EXPECT_EQ(gText.curPalette, k.target == 0 ? 5 : 3);
    }
    gSave.histIndex = 9;  // outside the history: the palette stays
    gText.curPalette = 7;
    call("ISelStart", {0, 0});
    EXPECT_EQ(gText.curPalette, 7);
    call("ISelSet", {0});  // the replay records nothing
    EXPECT_EQ(gSave.history.choices[0], 1);
    // task is a local of this test, so the script state must let go of it before the test returns.
    gScript.curTask = gScript.replayTask = nullptr;
    gScriptModeFlags = savedMode;
}
