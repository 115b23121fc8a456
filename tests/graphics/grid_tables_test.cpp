// Grids and raster tables as the grid and raster commands build them.
#include <gtest/gtest.h>

#include <cstring>

#include "script/data_table_pool.h"
#include "graphics/grid_tables.h"
#include "script/script_state.h"

namespace {

void node(int32_t n, int32_t index, int16_t out[2]) { std::memcpy(out, TBLslot(n)->data() + 4 + index * 4, 4); }

TEST(Grids, AllocAndSet) {
    SCRresetState();
    ASSERT_NE(TBLallocPDiv16(3, 4, 2), nullptr);
    EXPECT_EQ(TBLslot(3)->size, 4u + 4 * 2 * 4);
    uint16_t hdr[2];
    std::memcpy(hdr, TBLslot(3)->data(), 4);
    EXPECT_EQ(hdr[0], 4);
    EXPECT_EQ(hdr[1], 2);
    int16_t d[2];
    struct Case {
        int32_t col, row, mode, x, y, angle, radius;
        int16_t dx, dy;
    } cases[] = {
        {1, 1, 0, -7, 70000, 0, 0, -7, int16_t(70000 - 65536)},  // the low 16 bits
        {2, 0, 16, 0, 0, 16384, 100, 0, 100},                    // a quarter turn
        {3, 0, 16, 0, 0, 0, 50, 50, 0},
        {0, 1, 32, 3, 4, 0, 0, 5, 0},  // radius 5 at angle 0.927 rad
    };
    for (const auto& c : cases) {
        TBLsetPDiv16Node(3, c.col, c.row, c.mode, c.x, c.y, c.angle, c.radius);
        node(3, c.row * 4 + c.col, d);
        if (c.mode == 32) {
            EXPECT_NEAR(d[0], 3, 1);
            EXPECT_NEAR(d[1], 4, 1);
        } else {
            EXPECT_EQ(d[0], c.dx) << c.col << "," << c.row;
            EXPECT_EQ(d[1], c.dy) << c.col << "," << c.row;
        }
    }
    // Outside the grid nothing is written.
    TBLsetPDiv16Node(3, 0, 2, 0, 9, 9, 0, 0);
    TBLsetPDiv16Node(3, -1, 0, 0, 9, 9, 0, 0);
    TBLsetPDiv16Node(40, 0, 0, 0, 9, 9, 0, 0);
    for (int32_t i = 0; i < 8; ++i) {
        node(3, i, d);
        EXPECT_NE(d[0], 9);
    }
    EXPECT_EQ(TBLallocPDiv16(3, -1, 2), nullptr);
    EXPECT_EQ(TBLslot(3)->data(), nullptr);
    SCRresetState();
}

TEST(RasterTables, AllocKeepAndSet) {
    SCRresetState();
    ASSERT_NE(TBLallocRstEx(5, 3, 1), nullptr);
    TBLsetRstEx(5, 2, 0x12345, -1, 7);
    TBLsetRstEx(5, 3, 1, 1, 1);  // past the end
    int16_t e[9];
    std::memcpy(e, TBLslot(5)->data(), 18);
    EXPECT_EQ(e[6], 0x2345);
    EXPECT_EQ(e[7], -1);
    EXPECT_EQ(e[8], 7);
    // Clear 0 with the same count keeps the values; another count makes a new zeroed table.
    TBLallocRstEx(5, 3, 0);
    EXPECT_EQ(TBLslot(5)->data()[16], 7);
    TBLallocRstEx(5, 3, 1);
    EXPECT_EQ(TBLslot(5)->data()[16], 0);
    TBLsetRstEx(5, 2, 0, 0, 7);
    TBLallocRstEx(5, 4, 0);
    EXPECT_EQ(TBLslot(5)->size, 24u);
    EXPECT_EQ(TBLslot(5)->data()[16], 0);
    SCRresetState();
}

}  // namespace
