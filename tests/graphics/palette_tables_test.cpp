// Palettes and line tables.
#include <gtest/gtest.h>

#include "common/le.h"
#include "script/data_table_pool.h"
#include "graphics/palette_tables.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "script/variables.h"
#include "testkit/testkit.h"
#include "script/script_state.h"

namespace {

uint32_t entry(int32_t n, int32_t i) { return gsx::readLE32(gScript.dataTables[size_t(n)].data() + 4 * i); }

TEST(Palettes, EntryOperations) {
    struct Case {
        uint32_t e, c;
        int32_t mode, level;
        uint32_t out;
    } cases[] = {
        {0xFF102030, 0x00FFFFFF, 1, 0, 0x00102030},  // level 0 keeps the channels, clears the top byte
        {0xFF102030, 0x00405060, 1, 255, 0x00405060}, {0x00000000, 0x00FF8000, 1, 128, 0x00804000},
        {0x00F0F0F0, 0x00808080, 2, 255, 0x00FFFFFF},  // add saturates
        {0x00101010, 0x00808080, 3, 255, 0x00000000},  // subtract stops at 0
        {0x00101010, 0x12345678, 0, 99, 0x12345678},
    };
    for (const auto& c : cases) EXPECT_EQ(TBLmixPalEntry(c.e, c.c, c.mode, c.level), c.out) << std::hex << c.e;
}

TEST(Palettes, GroupsAndBounds) {
    SCRresetState();
    ASSERT_NE(TBLallocPal(2, 64), nullptr);
    TBLsetPalGroup(2, 0xF0, 0, 0x10, 0x00ABCDEF, 0, 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(entry(2, i), (i >= 16 && i < 32) ? 0x00ABCDEFu : 0u) << i;
    TBLsetPalEntry(2, 64, 1, 0, 0);  // past the end: nothing
    TBLsetPalEntry(2, -1, 1, 0, 0);
    gScript.vars.fill(0);
    TBLgetPal(2, 62, 4, 100);
    EXPECT_EQ(SCRgetVar(100), 0);
    EXPECT_EQ(SCRgetVar(102), 0);  // entries 64 and 65 do not exist
    TBLgetPal(2, 16, 1, 100);
    EXPECT_EQ(uint32_t(SCRgetVar(100)), 0x00ABCDEFu);
    // Counts and starts at the extremes copy only what lies in the table and the variables,
    // at once: entries 0-9 into variables 4990-4999, entry 16 at 5006 left out.
    gScript.vars.fill(7);
    TBLgetPal(2, -4990, 2147483647, 0);
    for (int v = 0; v < 4990; ++v) ASSERT_EQ(SCRgetVar(v), 7) << v;
    EXPECT_EQ(SCRgetVar(4990), 0);
    TBLgetPal(2, 16, 2147483647, 4999);
    EXPECT_EQ(uint32_t(SCRgetVar(4999)), 0x00ABCDEFu);
    TBLgetPal(2, 2147483647, 2147483647, -2147483647 - 1);
    TBLgetPal(2, -2147483647 - 1, 2147483647, 2147483647);
    EXPECT_EQ(uint32_t(SCRgetVar(4999)), 0x00ABCDEFu);
}

TEST(Palettes, LoadFromFile) {
    testkit::TempDir game;
    ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
    FPKresetFileCache();
    SCRresetState();
    testkit::writeFile(game / "Graph" / "p.pal", "0123456789");  // 10 bytes: 2 entries
    int32_t entries = -1;
    ASSERT_NE(TBLloadPal(1, "p.pal", entries), nullptr);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(gScript.dataTables[1].size, 8u);
    EXPECT_EQ(TBLloadPal(1, "none.pal", entries), nullptr);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(gScript.dataTables[1].size, 8u);  // a failed load leaves the table
    testkit::writeFile(game / "Graph" / "empty.pal", "");
    EXPECT_EQ(TBLloadPal(1, "empty.pal", entries), nullptr);
    EXPECT_EQ(gScript.dataTables[1].size, 8u);
    // A file shorter than one entry loads as a palette of no entries: the old one is gone.
    testkit::writeFile(game / "Graph" / "short.pal", "abc");
    entries = -1;
    TBLloadPal(1, "short.pal", entries);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(gScript.dataTables[1].size, 0u);
    EXPECT_EQ(gScript.dataTables[1].data(), nullptr);
}

TEST(LineTables, TextRows) {
    struct Case {
        std::string text;
        std::vector<int32_t> values;
    } cases[] = {
        {"1, 2, 3\n4\n", {1, 2, 3, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"1 2 3 4 5 6 7 8 9\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0}},
        {"// c\n\n0x10 010 -1 // tail\n* * 5\n", {16, 8, -1, 0, 0, 0, 0, 0, 16, 8, 5, 0, 0, 0, 0, 0}},
        {"* 1", {0, 1, 0, 0, 0, 0, 0, 0}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto v =
            TBLparseLTbl(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()));
        EXPECT_EQ(v, c.values) << c.text;
    }
}

TEST(LineTables, LoadAndSet) {
    testkit::TempDir game;
    ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
    FPKresetFileCache();
    SCRresetState();
    testkit::writeFile(game / "Dat" / "l.txt", "1,2,3\n4\n");
    int32_t rows = -1;
    ASSERT_NE(TBLloadLTbl(3, "l.txt", rows), nullptr);
    EXPECT_EQ(rows, 2);
    TBLsetLTblColumn(3, 0, 5, 7, 99);
    EXPECT_EQ(gsx::readLE32s(gScript.dataTables[3].data() + 32 + 28), 99);
    gScript.vars.fill(0);
    SCRsetVar(10, 5);
    TBLsetLTblRow(3, 1, 10);
    EXPECT_EQ(gsx::readLE32s(gScript.dataTables[3].data() + 32), 5);
    TBLsetLTblRow(3, 2, 10);  // no such row: nothing
    EXPECT_EQ(TBLloadLTbl(3, "missing.txt", rows), nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(gScript.dataTables[3].data(), nullptr);
}

}  // namespace
