// The grid, raster-table, axis-map and parameter-map generators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/arith.h"
#include "graphics/grid_tables.h"
#include "graphics/palette_tables.h"
#include "platform/system/random.h"
#include "script/data_table_pool.h"
#include "script/script_state.h"

namespace {

int32_t n16(int32_t t, int64_t off) {
    int16_t v;
    std::memcpy(&v, TBLslot(t)->data() + off, 2);
    return v;
}

class Tables : public ::testing::Test {
protected:
    void SetUp() override { SCRresetState(); }
    void TearDown() override { SCRresetState(); }
};

TEST_F(Tables, GetReadsWhatSetWrote) {
    ASSERT_NE(TBLallocPDiv16(1, 3, 2), nullptr);
    TBLsetPDiv16Node(1, 2, 1, 0, -5, 1234, 0, 0);
    int32_t x = 9, y = 9;
    ASSERT_TRUE(TBLgetPDiv16Node(1, 2, 1, x, y));
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 1234);
    // A column past the width names a node of a later row, for Get as for Set.
    TBLsetPDiv16Node(1, 4, 0, 0, 11, 22, 0, 0);
    ASSERT_TRUE(TBLgetPDiv16Node(1, 4, 0, x, y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    ASSERT_TRUE(TBLgetPDiv16Node(1, 1, 1, x, y));
    EXPECT_EQ(x, 11);
    EXPECT_FALSE(TBLgetPDiv16Node(1, 0, 2, x, y));  // past the last node
    EXPECT_FALSE(TBLgetPDiv16Node(1, 6, 0, x, y));
    EXPECT_FALSE(TBLgetPDiv16Node(1, -1, 1, x, y));
    EXPECT_FALSE(TBLgetPDiv16Node(99, 0, 0, x, y));
    ASSERT_NE(TBLallocRstEx(2, 4, 1), nullptr);
    TBLsetRstEx(2, 3, 0x1FFFF, -2, 40000);
    int32_t f[3] = {};
    ASSERT_TRUE(TBLgetRstEx(2, 3, f));
    EXPECT_EQ(f[0], -1);
    EXPECT_EQ(f[1], -2);
    EXPECT_EQ(f[2], 40000 - 65536);
    EXPECT_FALSE(TBLgetRstEx(2, 4, f));
}

// The tilted plane written out separately, straight from the formulas.
void planeNode(const int32_t* p, double x, double y, int32_t& dx, int32_t& dy) {
    const double cs[3] = {SYScos16(p[9]) / 65536.0, SYScos16(p[10]) / 65536.0, SYScos16(p[11]) / 65536.0};
    const double sn[3] = {SYSsin16(p[9]) / 65536.0, SYSsin16(p[10]) / 65536.0, SYSsin16(p[11]) / 65536.0};
    const double S = p[3], K8 = p[7] / 65536.0, K9 = p[8] / 65536.0;
    const double a1 = (sn[1] * sn[0] * sn[2] + cs[1] * cs[2]) * K8 * S;
    const double a2 = (sn[1] * sn[0] * cs[2] - cs[1] * sn[2]) * K9 * S;
    const double b1 = K8 * cs[0] * sn[2] * S, b2 = K9 * cs[0] * cs[2] * S;
    const double c1 = (cs[1] * sn[0] * sn[2] - sn[1] * cs[2]) * K8;
    const double c2 = (cs[1] * sn[0] * cs[2] + sn[1] * sn[2]) * K9;
    const double P = a1 - c1 * x, Q = a2 - c2 * x, U = b1 - c1 * y, V = b2 - c2 * y;
    const double E = (p[6] + S) * x - p[4] * S, F = (p[6] + S) * y - p[5] * S;
    double u = (V * P - U * Q) == 0 ? 16384 : (V * E - F * Q) / (V * P - U * Q);
    double v = (U * Q - V * P) == 0 ? 16384 : (U * E - F * P) / (U * Q - V * P);
    if (u * c1 + v * c2 + p[6] + S < 0) u = u >= 0 ? -16384 : 16384, v = v >= 0 ? -16384 : 16384;
    dx = int32_t(std::trunc(std::clamp(u - x, -16384.0, 16384.0)));
    dy = int32_t(std::trunc(std::clamp(v - y, -16384.0, 16384.0)));
}

TEST_F(Tables, TiltedPlaneMatchesAHomography) {
    const int32_t ps[3][12] = {{320, 240, 0, 500, 320, 240, 200, 65536, 65536, 2000, 0, 0},
                               {100, 50, 0, 300, 160, 120, 50, 70000, 60000, 1000, 3000, 500},
                               {0, 0, 0, 800, 10, 20, -900, 65536, 65536, 16384, 0, 0}};
    for (const auto& p : ps) {
        ASSERT_NE(TBLallocPDiv16(4, 41, 31), nullptr);
        TBLautoPDiv16(4, 128, p);
        for (int32_t row = 0; row < 31; ++row)
            for (int32_t col = 0; col < 41; ++col) {
                int32_t dx, dy, gx, gy;
                planeNode(p, col * 16 - p[0], row * 16 - p[1], dx, dy);
                ASSERT_TRUE(TBLgetPDiv16Node(4, col, row, gx, gy));
                ASSERT_EQ(gx, dx) << col << "," << row;
                ASSERT_EQ(gy, dy) << col << "," << row;
            }
    }
}

TEST_F(Tables, GeneratorsOnKnownPoints) {
    ASSERT_NE(TBLallocPDiv16(1, 4, 4), nullptr);
    // Mode 0 with no phase steps: every node (cos(p3) * m >> 16, ...) with m = p4 at q = 0.
    const int32_t waves[12] = {0, 0, 16384, 40, 0, 0, 0, 0};
    TBLautoPDiv16(1, 0, waves);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(n16(1, 4 + i * 4), 0);
        EXPECT_EQ(n16(1, 6 + i * 4), 40);
    }
    // Swirl with no turn leaves the points where they are (up to the sine tables' rounding).
    const int32_t swirl[12] = {24, 24, 0, 100, 0};
    TBLautoPDiv16(1, 17, swirl);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(n16(1, 4 + i * 4), 0, 1);
        EXPECT_NEAR(n16(1, 6 + i * 4), 0, 1);
    }
    // Twist with p4 below 1 clears every node; unknown modes leave them.
    TBLsetPDiv16Node(1, 0, 0, 0, 7, 7, 0, 0);
    const int32_t none[12] = {};
    TBLautoPDiv16(1, 5, none);
    EXPECT_EQ(n16(1, 4), 7);
    TBLautoPDiv16(1, 19, none);
    EXPECT_EQ(n16(1, 4), 0);
    // Absurd values and divisors of zero in every mode: no trap, no write outside the block.
    const int32_t big = std::numeric_limits<int32_t>::max(), low = std::numeric_limits<int32_t>::min();
    const int32_t absurd[4][12] = {{},
                                   {big, low, big, low, big, low, big, low, big, low, big, low},
                                   {0, 0, 5, 0, 0, 3, 2, 0},
                                   {low, low, low, low, low, 1, 0, -1, 0, 0, 0, 0}};
    for (const auto& p : absurd)
        for (int32_t mode : {0, 1, 16, 17, 18, 19, 20, 128}) TBLautoPDiv16(1, mode, p);
    EXPECT_EQ(TBLslot(1)->size, 4u + 16 * 4);
}

TEST_F(Tables, RingWaveProductsWrapInThirtyTwoBits) {
    // Strength 200 at a quarter-turn phase: s = -(65536 * 200 >> 8) = -51200, and the products
    // of s and of the wave with the sines pass 32 bits, which wrap before the shifts.
    const int32_t p[12] = {64, 56, 16384, 100, 200};
    ASSERT_NE(TBLallocPDiv16(2, 9, 8), nullptr);
    TBLautoPDiv16(2, 20, p);
    const int32_t s = -(gsx::wrapMul(SYSsin16(p[2]), p[4]) >> 8);
    ASSERT_EQ(s, -51200);
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t col = 0; col < 9; ++col) {
            int32_t a = 0, len = 0;
            SYSatan2Dist(&a, &len, col * 16 - p[0], row * 16 - p[1]);
            const int32_t d = len >> 8;
            const int32_t w = gsx::wrapMul(SYSsin16((d << 15) / p[3]), s) >> 16;
            int32_t gx = 0, gy = 0;
            ASSERT_TRUE(TBLgetPDiv16Node(2, col, row, gx, gy));
            EXPECT_EQ(gx, int16_t(gsx::wrapMul(SYScos16(a), w) >> 24)) << col << "," << row;
            EXPECT_EQ(gy, int16_t(gsx::wrapMul(SYSsin16(a), w) >> 24)) << col << "," << row;
        }
}

TEST_F(Tables, RasterOperations) {
    ASSERT_NE(TBLallocRstEx(3, 8, 1), nullptr);
    for (int32_t i = 0; i < 8; ++i) TBLsetRstEx(3, i, 0, 5, 9);
    // Sine on field 0 only: a quarter turn per entry with amplitude 100.
    const int32_t sine[6] = {100, 0, 16384};
    TBLautoRstEx(3, 0x22, 0, 8, sine);
    const int32_t want[8] = {0, 99, 0, -99, 0, 99, 0, -99};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(n16(3, i * 6), want[i], 1) << i;
        EXPECT_EQ(n16(3, i * 6 + 2), 5);
        EXPECT_EQ(n16(3, i * 6 + 4), 9);
    }
    TBLautoRstEx(3, 0xFF0000, 0, 8, sine);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(n16(3, i * 6 + 4), 0);
    EXPECT_EQ(n16(3, 2), 5);
    // Ramp from p3 to p4 on field 1, on entries 2 to 5, the rest untouched.
    const int32_t ramp[6] = {0, 400};
    TBLautoRstEx(3, 0x1000, 2, 6, ramp);
    const int32_t r[8] = {5, 5, 5, 105, 205, 305, 5, 5};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(n16(3, i * 6 + 2), r[i]) << i;
    // Square and triangle waves, scale.
    const int32_t sq[6] = {10, 0, 0x4000};
    TBLautoRstEx(3, 0xFF, 0, 8, sq);
    TBLautoRstEx(3, 0x20, 0, 8, sq);
    EXPECT_EQ(n16(3, 0), 10);
    EXPECT_EQ(n16(3, 12), -10);
    const int32_t half[6] = {32768};
    TBLautoRstEx(3, 0x32, 0, 8, half);
    EXPECT_EQ(n16(3, 0), 5);
    EXPECT_EQ(n16(3, 12), -5);
    // A shuffle only moves values; empty ranges and zero widths divide by nothing.
    int32_t sum = 0;
    for (int32_t i = 0; i < 8; ++i) sum += n16(3, i * 6 + 2);
    TBLautoRstEx(3, 0x3000, 0, 8, half);
    int32_t after = 0;
    for (int32_t i = 0; i < 8; ++i) after += n16(3, i * 6 + 2);
    EXPECT_EQ(after, sum);
    const int32_t zero[6] = {5, 9, 0, 0, 1000};
    for (int32_t op : {0x10, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0xFF})
        for (auto [s, e] : {std::pair{3, 3}, std::pair{-100000, 100000}, std::pair{5, 2},
                            std::pair{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}})
            TBLautoRstEx(3, op | op << 8 | op << 16, s, e, zero);
    EXPECT_EQ(TBLslot(3)->size, 48u);
}

// Bumps stop once about four million entries were visited: each may walk the whole range.
// How many ran shows in the random numbers they drew (four a bump).
TEST_F(Tables, BumpsStopAfterAFewMillionEntries) {
    constexpr int32_t kEntries = 1 << 14;
    ASSERT_NE(TBLallocRstEx(3, kEntries, 1), nullptr);
    struct Case {
        int32_t width, bumps, ran;
    } cases[] = {
        {10, 100, 100},                   // narrow bumps: all of them
        {4 * kEntries, 65536, 256},       // each covers the table: 2^22 / 2^14 bumps
        {4 * kEntries, 2000000000, 256},  // the count is capped first
        {16, 65536, 65536},               // a whole table's worth of narrow ones
    };
    for (const Case& c : cases) {
        const int32_t p[6] = {100, 200, c.width, c.width + 2, c.bumps, 0};
        SYSseedRandom(7);
        TBLautoRstEx(3, 0x31, 0, kEntries, p);
        const uint32_t after = SYSrandom(1u << 30);
        SYSseedRandom(7);
        for (int32_t i = 0; i < 4 * c.ran; ++i) SYSrandom(2);
        EXPECT_EQ(after, SYSrandom(1u << 30)) << c.width << " " << c.bumps;
    }
}

TEST_F(Tables, AxisMaps) {
    TBLaxisMapCtrl(0, 6, 3, 3, 10, 64);
    const DataTableSlot* s = TBLslot(6);
    ASSERT_NE(s->data(), nullptr);
    EXPECT_EQ(s->size, 20u + (9 + 10 + 64) * 4);
    uint32_t off[3];
    std::memcpy(off, s->data() + 8, 12);
    EXPECT_EQ(off[0], 20u);
    EXPECT_EQ(off[1], 20u + 36);
    EXPECT_EQ(off[2], 20u + 36 + 40);
    EXPECT_EQ(n16(6, 20 + 4 * 4), 0);  // the centre point's distance
    EXPECT_EQ(n16(6, 20 + 5 * 4), 1);  // (1, 0)
    EXPECT_EQ(n16(6, 20 + 5 * 4 + 2), 0);
    EXPECT_EQ(n16(6, 20 + 7 * 4 + 2), 16);  // (0, 1): a quarter of the 64 angles
    // Constant, ramp and sine fills of the arrays.
    TBLaxisMapCtrl(0x101, 6, -3, 0, 0, 0);
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(n16(6, off[1] + k * 4 + 2), -3);
    TBLaxisMapCtrl(0x110, 6, 2, 100, 7, 600);
    const int32_t ramp[10] = {100, 100, 100, 200, 300, 400, 500, 600, 600, 600};
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(n16(6, off[1] + k * 4), ramp[k]) << k;
    TBLaxisMapCtrl(0x112, 6, 2, 100, 2, 600);  // c = a: division by zero
    TBLaxisMapCtrl(0x122, 6, 1000, 1, 16384, 0);
    EXPECT_NEAR(n16(6, off[2]), 1000, 1);
    TBLaxisMapCtrl(0x133, 6, 1000, 1, 16384, 0);  // decay over 0 entries
    // Refused sizes leave no table.
    TBLaxisMapCtrl(0, 6, -1, 3, 10, 64);
    EXPECT_EQ(TBLslot(6)->data(), nullptr);
    TBLaxisMapCtrl(16, 6, 65535, 65535, 1, 1);
    EXPECT_EQ(TBLslot(6)->data(), nullptr);
    TBLaxisMapCtrl(0, 6, 2147483647, -2147483647 - 1, 2147483647, -1);  // sizes whose product overflows
    EXPECT_EQ(TBLslot(6)->data(), nullptr);
    TBLaxisMapCtrl(1, 6, 4, 0, 8, 8);  // b = 0
    EXPECT_NE(TBLslot(6)->data(), nullptr);
    TBLaxisMapCtrl(16, 6, 5, 5, 8, 0);
    EXPECT_EQ(n16(6, 20 + 12 * 4 + 2), 0);  // d = 0: depth 0 / 80000
}

TEST_F(Tables, ParameterMaps) {
    TBLprmMapCtrl(0, 7, 1, 1, 2, 1);
    const DataTableSlot* s = TBLslot(7);
    ASSERT_EQ(s->size, 16u * 8);
    const int32_t alpha[4] = {255, 226, 141, 0};
    for (int32_t e = 0; e < 16; ++e) {
        const uint8_t* at = s->data() + e * 8;
        EXPECT_EQ(at[0] | at[1] | at[2], 0);
        EXPECT_EQ(at[3], alpha[e & 3]) << e;
    }
    // i = 1, j = 0 (angle 0): dx = k.
    EXPECT_EQ(n16(7, (2 * 4 + 3) * 8 + 4), 3);
    EXPECT_EQ(n16(7, (2 * 4 + 3) * 8 + 6), 0);
    TBLprmMapCtrl(0, 7, 8, 8, 9, 1);  // 25 bits: refused
    EXPECT_EQ(TBLslot(7)->data(), nullptr);
    TBLprmMapCtrl(0, 7, -1, 1, 1, 1);
    EXPECT_EQ(TBLslot(7)->data(), nullptr);
    TBLprmMapCtrl(0, 7, 2, 0, 0, 0);  // b = 0, c = 0, e = 0
    ASSERT_EQ(TBLslot(7)->size, 4u * 8);
    TBLprmMapCtrl(255, 7, 0, 0, 0, 0);
    EXPECT_EQ(TBLslot(7)->data(), nullptr);
}

TEST_F(Tables, RefusedSizesLeaveNoTable) {
    ASSERT_NE(TBLallocPal(2, 8), nullptr);
    EXPECT_EQ(TBLallocPal(2, -1), nullptr);
    EXPECT_EQ(TBLslot(2)->data(), nullptr);
    ASSERT_NE(TBLallocLTbl(2, 8), nullptr);
    EXPECT_EQ(TBLallocLTbl(2, 1 << 30), nullptr);
    EXPECT_EQ(TBLslot(2)->data(), nullptr);
    ASSERT_NE(TBLallocPDiv16(2, 2, 2), nullptr);
    EXPECT_EQ(TBLallocPDiv16(2, 65535, 65535), nullptr);
    EXPECT_EQ(TBLslot(2)->data(), nullptr);
}

}  // namespace
