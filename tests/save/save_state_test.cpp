// A game start puts the save room back to its defaults but keeps the global save (the player's
// read marks) and the progress words, which only their own resets put back.
#include <gtest/gtest.h>

#include "save/progress_state.h"
#include "save/save_room.h"
#include "save/save_state.h"

namespace {

// Each field checked after SAVinit first gets a value other than its reset value, so a reset that
// misses a field, or clears one it must keep, fails here.
TEST(SaveState, AGameStartKeepsTheGlobalSaveAndTheProgressWordsAndResetsTheRest) {
    // gSave outlives a single test, and SAVinit would not remove what an earlier test left in the
    // global save or the progress words, so both are cleared by hand first.
    SAVglobalInit();
    gSave.progress = {};
    gSave.global.data.readMarks[3] = 0x10;
    gSave.global.on = 1;
    gSave.global.refusedName = "refused.dat";
    gSave.global.marksPending = true;
    // Four different numbers, so two words swapped with each other would fail the checks below.
    gSave.progress = {.gblPageMode = 4, .presentRequest = 1, .skipPresentInterval = 3, .pageHookMask = 2};
    gSave.iFileCount = 5;
    gSave.iFileKeys[2] = 9;
    gSave.iSChrSetCount = 1;
    gSave.saveNames[1].prefix = "other";
    gSave.pageTable.flags[7] = kPageKeepSnapshot;
    gSave.histCount = 7;
    gSave.history.choices[0] = 1;
    gSave.pageHookLabel = "Hook";
    gSave.snapshot.bytes[10] = 1;
    gSave.snapshotValid = 1;
    gSave.slotDates[4].month = 3;
    gSave.loadCallScript = "Load";
    gSave.quickRing.count = 3;
    gSave.ringFileKept = true;

    SAVinit();

    EXPECT_EQ(gSave.global.data.readMarks[3], 0x10u);
    EXPECT_EQ(gSave.global.on, 1);
    EXPECT_EQ(gSave.global.refusedName, "refused.dat");
    EXPECT_TRUE(gSave.global.marksPending);
    EXPECT_EQ(gSave.progress.gblPageMode, 4);
    EXPECT_EQ(gSave.progress.presentRequest, 1);
    EXPECT_EQ(gSave.progress.skipPresentInterval, 3);
    EXPECT_EQ(gSave.progress.pageHookMask, 2);
    EXPECT_EQ(gSave.iFileCount, 0);
    EXPECT_EQ(gSave.iFileKeys[2], 0);
    EXPECT_EQ(gSave.iSChrSetCount, 0);
    EXPECT_EQ(gSave.saveNames[1].prefix, "ZN4P_s");
    EXPECT_EQ(gSave.pageTable.flags[7], 0);
    EXPECT_EQ(gSave.histCount, 0);
    // The reset value is kNoChoice and not 0, because 0 would read as option 0 having been taken.
    EXPECT_EQ(gSave.history.choices[0], kNoChoice);
    EXPECT_EQ(gSave.pageHookLabel, "");
    EXPECT_EQ(gSave.snapshot.bytes[10], 0);
    EXPECT_EQ(gSave.snapshotValid, 0);
    EXPECT_EQ(gSave.slotDates[4].month, 0);
    EXPECT_EQ(gSave.loadCallScript, "");
    EXPECT_EQ(gSave.quickRing.count, 0);
    EXPECT_FALSE(gSave.ringFileKept);

    // SAVinit alone would carry the read mark and the progress words into the next test.
    SAVglobalInit();
    gSave.progress = {};
    SAVinit();
}

}  // namespace
