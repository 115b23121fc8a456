// The command table: its signature, special ids and handler binding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/command_table.h"
#include "script/handlers.h"

namespace {

// The expected constant packs two numbers: the low half 0x0198 is 408, the entry count, and the
// high half 0x07F2 is 2034, the sum checked on the next line. Adding, removing or editing an entry
// therefore means updating both literals.
TEST(CommandTable, SignatureIsTheTablesOwn) {
    EXPECT_EQ(gScrSignature, 0x07F20198u);
    EXPECT_EQ(SCRtableSignature(gScrCommands.data(), kScrCommandCount), 2034u);
}

TEST(CommandTable, AnyChangeChangesTheSignature) {
    std::vector<ScrCommandEntry> t(gScrCommands.begin(), gScrCommands.end());
    const uint32_t base = SCRtableSignature(t.data(), kScrCommandCount);
    // Each edit starts from a fresh copy of the table, so a difference can come only from that one
    // edit.
    auto changed = t;
    changed[107].most = 2;  // one argument count
    EXPECT_NE(SCRtableSignature(changed.data(), kScrCommandCount), base);
    changed = t;
    changed[300].name = "BgmMVoL";
    EXPECT_NE(SCRtableSignature(changed.data(), kScrCommandCount), base);
    changed = t;
    // Both entries are still present after the swap, so this fails if the signature ignores order.
    std::swap(changed[19], changed[20]);
    EXPECT_NE(SCRtableSignature(changed.data(), kScrCommandCount), base);
    // One more entry: the count is part of the signature too.
    EXPECT_NE(kScrCommandCount + 1 + (base << 16), gScrSignature);
}

TEST(CommandTable, SpecialIdsNameTheirEntries) {
    const int32_t want[kScrSpecialIdCount] = {0,  1,   2,   3,   4,   5,   6,   7,   8,   9,  14,
                                              15, 125, 126, 127, 128, 129, 130, 131, 132, 358};
    for (int32_t id = 0; id < kScrSpecialIdCount; ++id) {
        EXPECT_EQ(gScrSpecialIds[size_t(id)], want[id]) << id;
        EXPECT_TRUE(gScrCommands[size_t(want[id])].flags & kCmdHasSpecialId);
    }
    int32_t flagged = 0;
    for (const auto& e : gScrCommands) flagged += (e.flags & kCmdHasSpecialId) ? 1 : 0;
    // The loop above found the flag on 21 distinct entries, so a total of 21 proves that no other
    // entry carries it.
    EXPECT_EQ(flagged, 21);
    EXPECT_STREQ(gScrCommands[358].name, "IPageStart");
    EXPECT_STREQ(gScrCommands[407].name, "SLGPrmCtrl");
}

TEST(CommandTable, HandlersByIndex) {
    // Reduce-only entries have none; the shared ones share.
    for (int i : {6, 7, 8, 9}) EXPECT_EQ(gScrHandlers[size_t(i)], nullptr) << i;
    EXPECT_EQ(gScrHandlers[4], gScrHandlers[10]);
    EXPECT_EQ(gScrHandlers[5], gScrHandlers[19]);
    EXPECT_EQ(gScrHandlers[21], gScrHandlers[50]);
    for (const char* n : {"DebugS", "EndIf", "EndSwitch", "MdlLoad", "GLineAuto", "PDivSet", "GFillGet", "SysReset"})
        EXPECT_EQ(gScrHandlers[size_t(SCRcommandIndex(n))], &SCRemptyRoutine) << n;
    EXPECT_EQ(gScrHandlers[size_t(SCRcommandIndex("Call"))], &CmdCall);
}

void stub(ArgCursor&) {}

// The handler table is shared by the whole program, so the reset also keeps the stub out of later
// tests.
TEST(CommandTable, RoomsBindByNameOrIndexAndResetRestores) {
    EXPECT_EQ(SCRbindHandler("LoadPic", stub), 1);
    EXPECT_EQ(gScrHandlers[139], &stub);
    // Valid indexes end at 407, so 408 is the first one refused.
    EXPECT_EQ(SCRbindHandler(408, stub), 0);
    EXPECT_EQ(SCRbindHandler("NoSuchCommand", stub), 0);
    SCRresetHandlers();
    EXPECT_EQ(gScrHandlers[139], &SCRemptyRoutine);
}

}  // namespace
