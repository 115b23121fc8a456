// The quick-save ring: pushes, ages, loads of ring entries, IQSaveCtrl and the ring file.
#include <cstring>
#include <memory>
#include <vector>

#include "common/le.h"
#include "platform/files/scrambler.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"
#include "save/snapshot_services.h"
#include "save_fixture.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/flow.h"
#include "script/script_state.h"

namespace {

uint16_t gMinute = 0;
SaveTime ticking() { return SaveTime{2027, 1, 0, 2, 3, gMinute++, 0, 0}; }

class QuickRing : public SaveVm {
protected:
    void SetUp() override {
        SaveVm::SetUp();
        gMinute = 0;
        SAVsetClockSource(ticking);
    }
    // One page: a page start gives a fresh push permission; the snapshot is marked by variable 0.
    int32_t pushPage(int32_t mark) {
        gSave.quickRing.state = 0;
        gsx::writeLE32(&gSave.snapshot.bytes[snap::kVariables], uint32_t(mark));
        return SAVpushQuickSave();
    }
    int32_t markOf(int32_t n) {
        const SaveSnapshot* s = SAVringEntry(n, nullptr);
        return s ? SAVsnapshotVar(*s, 0) : -1;
    }
    std::vector<uint8_t> ringFile(int32_t count, int32_t position, int32_t state) {
        return ringFileImage(count, position, state);
    }
    std::filesystem::path ringPath() const { return home() / SAVmakeFileName(kSaveKindRing); }
};

}  // namespace

TEST_F(QuickRing, TheFortyNinthPushDropsTheOldest) {
    for (int32_t i = 0; i < 48; ++i) ASSERT_EQ(pushPage(i), i);
    EXPECT_EQ(pushPage(48), 47);
    EXPECT_EQ(gSave.quickRing.count, 48);
    EXPECT_EQ(gSave.quickRing.position, 48);
    EXPECT_EQ(markOf(0), 48);
    EXPECT_EQ(markOf(47), 1);  // the previous second-oldest
    EXPECT_EQ(markOf(48), -1);
    SaveTime t{};
    ASSERT_NE(SAVringEntry(47, &t), nullptr);
    EXPECT_EQ(t.minute, 1);  // its own time came with it
    ASSERT_NE(SAVringEntry(0, &t), nullptr);
    EXPECT_EQ(t.minute, 48);
}

TEST_F(QuickRing, OnePushAPage) {
    EXPECT_EQ(pushPage(1), 0);
    EXPECT_EQ(SAVpushQuickSave(), -1);
    EXPECT_EQ(gSave.quickRing.count, 1);
    gSave.pageTable.flags[3] = 0x1;
    run("IPageStart 3\nISave -1\n");  // a continuation page allows no new push; -1 has bit 0x800000
    EXPECT_EQ(gSave.quickRing.count, 1);
    run("IPageStart 4\nISave -1\nISave -1\n");
    EXPECT_EQ(gSave.quickRing.count, 2);
}

TEST_F(QuickRing, LoadingAnEntryMovesThePosition) {
    script(":page\nIPageStart 1\nWait 1\nJump \"page\"\n");
    for (int32_t i = 0; i < 10; ++i) {
        SCRsetVar(0, i);
        ASSERT_EQ(frames(1), 1);  // one page start a frame
        ASSERT_EQ(SAVpushQuickSave(), i);
    }
    SCRsetVar(0, -5);
    gScript.requests = kRequestSlotLoad | kRingSlotBit | 3;
    ASSERT_EQ(SAVperformLoad(), 1);
    EXPECT_EQ(SCRcharAt(kMainTask)->waitTimer, 0);  // the wait of the page left behind is over
    EXPECT_EQ(SCRgetVar(0), 6);                     // ring number 3 of 10 is entry 6
    EXPECT_EQ(gSave.quickRing.position, 7);
    EXPECT_EQ(gSave.quickRing.state, -1);
    ASSERT_EQ(frames(1), 1);  // the loaded page starts again and does not push itself
    EXPECT_EQ(SAVpushQuickSave(), -1);
    ASSERT_EQ(frames(1), 1);
    EXPECT_EQ(SAVpushQuickSave(), 7);
    EXPECT_EQ(gSave.quickRing.count, 8);
    // Ring numbers past the ring load nothing.
    gScript.requests = kRequestSlotLoad | kRingSlotBit | 8;
    EXPECT_EQ(SAVperformLoad(), 0);
    run("IFileChk 0x800000 | 9, 300\nIFileChk 0x800000, 310\n");
    EXPECT_EQ(var(301), 0);
    EXPECT_EQ(var(310), 2027);
}

TEST_F(QuickRing, ControlSubCommands) {
    for (int32_t i = 0; i < 10; ++i) pushPage(i);
    gSave.quickRing.position = 9;
    run("IQSaveCtrl 17, 5\nIQSaveCtrl 16, 100\nIQSaveCtrl 32, 101\nIQSaveCtrl 33, 7\nIQSaveCtrl 32, 102\n"
        "IQSaveCtrl 33, 3\nIQSaveCtrl 32, 103\nIQSaveCtrl 49, -1\nIQSaveCtrl 48, 104\nIQSaveCtrl 145, 77\n"
        "IQSaveCtrl 144, 105\nIQSaveCtrl 16\nIQSaveCtrl 999, 106\n");
    EXPECT_EQ(var(100), 5);
    EXPECT_EQ(var(101), 5);
    EXPECT_EQ(var(102), 5);  // 7 is past the count: unchanged
    EXPECT_EQ(var(103), 3);
    EXPECT_EQ(var(104), -1);
    EXPECT_EQ(var(105), 77);
    EXPECT_EQ(var(106), 0);
    run("IQSaveCtrl 128, \"hook.gks\", \"h1\"\n");
    EXPECT_EQ(gSave.pageHookScript, "hook.gks");
    EXPECT_EQ(gSave.pageHookLabel, "h1");
    run("IQSaveCtrl 128, \"sub\\\\hook\", \"h2\"\n");
    EXPECT_EQ(gSave.pageHookScript, "sub\\hook.gks");
    run("IQSaveCtrl 0\nIQSaveCtrl 16, 100\nIQSaveCtrl 17, -1\n");
    EXPECT_EQ(var(100), 0);
    EXPECT_EQ(gSave.quickRing.position, 0);
}

TEST_F(QuickRing, ARingFileIsReadOnceAndDeleted) {
    const std::vector<uint8_t> good = ringFile(10, 4, 0);
    testkit::writeFile(ringPath(), std::string(good.begin(), good.end()));
    run("IQSaveCtrl 1\n");
    EXPECT_FALSE(std::filesystem::exists(ringPath()));
    EXPECT_EQ(gSave.quickRing.count, 10);
    EXPECT_EQ(gSave.quickRing.position, 4);
    EXPECT_EQ(markOf(0), 109);
    SaveTime t{};
    SAVringEntry(9, &t);
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(SAVloadQuickSaveFile(), 0);  // gone: the ring empties
    EXPECT_EQ(gSave.quickRing.count, 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"one byte long", longer});
    auto flipped = good;
    flipped[5000] ^= 0x40;
    cases.push_back({"a flipped byte", flipped});
    cases.push_back({"empty", {}});
    for (const Case& k : cases) {
        for (int32_t i = 0; i < 3; ++i) pushPage(i);
        testkit::writeFile(ringPath(), std::string(k.bytes.begin(), k.bytes.end()));
        EXPECT_EQ(SAVloadQuickSaveFile(), 0) << k.what;
        EXPECT_EQ(gSave.quickRing.count, 0) << k.what;
        EXPECT_FALSE(std::filesystem::exists(ringPath())) << k.what;
    }
    // Another magic.
    run("IFNameSet 2, \"\", \"\", \"\", \"OTHER\"\n");
    testkit::writeFile(ringPath(), std::string(good.begin(), good.end()));
    EXPECT_EQ(SAVloadQuickSaveFile(), 0);
    EXPECT_FALSE(std::filesystem::exists(ringPath()));
}

// Only the size, the scrambling, the checksum and the magic make a ring file invalid: words
// the ring cannot use as they are (a state of 2 from "IQSaveCtrl" 49, a count past the ring,
// a position past the count) keep the 48 snapshots and are bounded where they are used.
TEST_F(QuickRing, ARingFileWithWordsOutsideTheRingKeepsItsSnapshots) {
    const auto ring = ringFile(60, 70, 2);
    testkit::writeFile(ringPath(), std::string(ring.begin(), ring.end()));
    run("IQSaveCtrl 1\nIQSaveCtrl 48, 10\nIFileChk 0x800000, 20\nIFileChk 0x80002F, 30\nIFileChk 0x800030, 40\n");
    EXPECT_FALSE(std::filesystem::exists(ringPath()));  // read once, as any ring file
    EXPECT_EQ(var(10), 2);
    EXPECT_EQ(var(20), 2047);  // ring number 0 is the last of the 48 entries
    EXPECT_EQ(var(30), 2000);
    EXPECT_EQ(var(41), 0);
    EXPECT_EQ(markOf(0), 147);
    EXPECT_EQ(markOf(47), 100);
    EXPECT_EQ(markOf(48), -1);
    EXPECT_EQ(SAVpushQuickSave(), -1);  // state 2 allows no push
    EXPECT_EQ(pushPage(500), 47);       // the position is bounded to the ring
    EXPECT_EQ(gSave.quickRing.count, 48);
    EXPECT_EQ(markOf(0), 500);
    EXPECT_EQ(markOf(47), 101);

    const auto past = ringFile(3, 4, -7);
    testkit::writeFile(ringPath(), std::string(past.begin(), past.end()));
    EXPECT_EQ(SAVloadQuickSaveFile(), 1);
    EXPECT_EQ(markOf(0), 102);
    EXPECT_EQ(markOf(3), -1);
    const auto negative = ringFile(-5, -1, 0);
    testkit::writeFile(ringPath(), std::string(negative.begin(), negative.end()));
    EXPECT_EQ(SAVloadQuickSaveFile(), 1);
    EXPECT_EQ(markOf(0), -1);
    EXPECT_EQ(pushPage(9), 0);
    EXPECT_EQ(markOf(0), 9);
}
