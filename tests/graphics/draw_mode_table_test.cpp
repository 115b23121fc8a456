// The draw-mode table: which kernel each entry holds, the copies that draw through it, and the
// table numbers the entries of the table-reading effects look up.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../compositor/fx_support.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"
#include "script/data_table_pool.h"
#include "script/script_state.h"

namespace {

using fxt::px;
using fxt::setPx;

TEST(DrawModeTable, EntriesAndIndex) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gDrawModeTable[size_t(i)], &BLTdraw);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(gDrawModeTable[size_t(i)], &BLTdrawScaled);
    EXPECT_EQ(BLTinit(), 1);
    EXPECT_EQ(gDrawModeTablePtr, gDrawModeTable.data());
    CharRec c;
    EXPECT_EQ(BLTplainIndex(c), 0);
    c.alphaMode = 1;
    EXPECT_EQ(BLTplainIndex(c), 0);  // alpha 255 unscaled: no blend bits
    c.scaleX = -1.0f;
    EXPECT_EQ(BLTplainIndex(c), 14);
    c.scaleX = 1.0f;
    c.alpha = 100;
    c.colourKey = 0;
    EXPECT_EQ(BLTplainIndex(c), 7);
    c.alphaMode = 0;
    c.tone = 10;
    EXPECT_EQ(BLTplainIndex(c), 5);
}

TEST(DrawModeTable, EffectEntries) {
    EXPECT_EQ(gDrawModeTable[53], &BLTfxPDiv16);
    EXPECT_EQ(gDrawModeTable[54], &BLTfxRaster);
    EXPECT_EQ(gDrawModeTable[55], &BLTfxBlur);
    EXPECT_EQ(gDrawModeTable[61], &BLTfxNumber);
    EXPECT_EQ(gDrawModeTable[36], &BLTdraw);
    // The kernels the compositor's tests draw each effect with are the ones the table holds.
    int32_t named = 0;
    for (int32_t k = 0; k < kDrawModeEntries - kFxEntryBase; ++k)
        if (const BltKernel kernel = fxt::effectKernel(k)) {
            EXPECT_EQ(gDrawModeTable[size_t(kFxEntryBase + k)], kernel) << "effect " << k;
            ++named;
        }
    EXPECT_EQ(named, 11);
}

class Kernels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { DXGLresetState(); }
    void TearDown() override { DXGLresetState(); }
};

TEST_P(Kernels, CopyRectWithKey) {
    DXGLcreateSurf(1, 4, 1, 0);
    DXGLcreateSurf(2, 4, 1, 0);
    const uint32_t src[4] = {0xFF00FF00, 0x0000FF00, 0x12345678, 0xFF00FF00};
    for (int x = 0; x < 4; ++x) {
        setPx(1, x, 0, src[x]);
        setPx(2, x, 0, 0xAAAAAAAA);
    }
    const RECT r{0, 0, 4, 1};
    EXPECT_EQ(DXGLcopyRect(1, &r, 2, &r, 0xFF00FF00), 1);
    EXPECT_EQ(px(2, 0, 0), 0xAAAAAAAAu);
    EXPECT_EQ(px(2, 1, 0), 0x0000FF00u);
    EXPECT_EQ(px(2, 2, 0), 0x12345678u);
    EXPECT_EQ(px(2, 3, 0), 0xAAAAAAAAu);
    const RECT outside{10, 10, 12, 12};
    EXPECT_EQ(DXGLcopyRect(1, &outside, 2, &r, 0xFFFFFF), 0);
    // Without bounds the kernel does the clipping: nothing to draw, which it answers with 1.
    EXPECT_EQ(DXGLcopyRectEx(1, &outside, 2, &r, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 1, 0), 0x0000FF00u);
}

INSTANTIATE_TEST_SUITE_P(FastAndReference, Kernels, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "reference" : "fast"; });

// The entries' lookup of the table their first parameter names, with the script's data
// tables: a number outside them, or an empty one, is drawn as no table.
class TableEntrySlots : public ::testing::Test {
protected:
    void SetUp() override {
        DXGLresetState();
        SCRresetState();
    }
    void TearDown() override {
        SCRresetState();
        DXGLresetState();
    }
    CharRec ch;
    int32_t p[19] = {};
    const int32_t zero[4] = {};
};

TEST_F(TableEntrySlots, GridWarpDrawsNothing) {
    fxt::fillPlaces(1, 64, 64);
    ch.srcW = 64, ch.srcH = 64;
    uint8_t* g = TBLreplace(5, 4 + 9 * 4);
    const uint16_t hdr[2] = {3, 3};
    std::memcpy(g, hdr, 4);
    const RECT dr{0, 0, 0, 0};
    for (const int32_t table : {-1, kDataTableCount, 9}) {
        DXGLcreateSurf(2, 40, 40, 0);
        p[0] = table, p[1] = 0, p[2] = 0, p[3] = 1, p[4] = 1;
        EXPECT_EQ(BLTfxPDiv16(
                      fxt::bltCall(2, &dr, nullptr, nullptr, 1, nullptr, nullptr, nullptr, 0, p, zero, 0xFFFFFF, &ch)),
                  1)
            << table;
        DXGLcreateSurf(3, 40, 40, 0);
        EXPECT_EQ(fxt::firstDifference(2, 3), -1) << table;
    }
    // The slot named draws.
    p[0] = 5;
    EXPECT_EQ(
        BLTfxPDiv16(fxt::bltCall(2, &dr, nullptr, nullptr, 1, nullptr, nullptr, nullptr, 0, p, zero, 0xFFFFFF, &ch)),
        1);
    EXPECT_EQ(px(2, 0, 0), 0xFF000000u);
}

TEST_F(TableEntrySlots, RasterReadsZerosForEveryRow) {
    fxt::fillPlaces(1, 6, 6);
    DXGLcreateSurf(2, 12, 12, 0);
    p[0] = 40;
    const RECT dr{2, 2, 0, 0}, all{0, 0, 6, 6};
    EXPECT_EQ(BLTfxRaster(fxt::bltCall(2, &dr, nullptr, nullptr, 1, &all, nullptr, nullptr, 0, p, zero, 0xFFFFFF, &ch)),
              1);
    EXPECT_EQ(px(2, 7, 7), 0xFF000505u);  // the picture in place
}

TEST_F(TableEntrySlots, ParameterMapDrawsNothingAndAnswersOne) {
    for (const int32_t n : {1, 2, 3}) DXGLcreateSurf(n, 4, 4, 0);
    const RECT r{0, 0, 4, 4};
    for (const int32_t table : {31, 999}) {
        const int32_t q[19] = {3, table, 8, 8, 8};
        EXPECT_EQ(
            BLTfxPrmMap(fxt::bltCall(2, &r, &r, nullptr, 1, &r, nullptr, nullptr, q[0], q + 1, zero, 0xFFFFFF, &ch)), 1)
            << table;
    }
}

}  // namespace
