// The effect kernels of this room: number display, raster table, blur and grid warp.
#include <gtest/gtest.h>

#include <cstring>

#include "compositor/blt.h"
#include "fx_support.h"

namespace {

uint32_t px(int32_t n, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, 4);
    return v;
}
void setPx(int32_t n, int32_t x, int32_t y, uint32_t v) {
    std::memcpy(DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, &v, 4);
}

class Effects : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    fxt::Tables tables_;
    int32_t toneAdd_[4] = {};
    int32_t p_[18] = {};
};

// Cells of 2 x 1 pixels: cell k's pixels are 0xFF0000kk.
void cellSource(int32_t n) {
    fxt::createSurf(n, 24, 1);
    for (int32_t x = 0; x < 24; ++x) setPx(n, x, 0, 0xFF000000u | uint32_t(x / 2));
}

TEST_F(Effects, NumberAlignments) {
    cellSource(1);
    fxt::createSurf(2, 40, 1);
    CharRec ch;
    ch.srcW = 2, ch.srcH = 1, ch.x = 20;
    int32_t p[18] = {};
    p[0] = 5, p[4] = -1, p[5] = 4, p[6] = 123, p[7] = p[8] = p[9] = p[10] = -1;
    const RECT sr{0, 0, 2, 1}, dr{20, 0, 22, 1}, clip{0, 0, 40, 1};
    p[3] = 1;  // centred: (3 - 1) * 4 / 2 = 4 to the left
    BLTfxNumber(fxt::bltCall(2, &dr, &clip, nullptr, 1, &sr, nullptr, nullptr, 0, p, toneAdd_, 0xFFFFFF, &ch));
    EXPECT_EQ(px(2, 16, 0), 0xFF000001u);
    EXPECT_EQ(px(2, 24, 0), 0xFF000003u);
    fxt::fillRect(2, nullptr, 0);
    p[3] = 0;  // ends at the position
    BLTfxNumber(fxt::bltCall(2, &dr, &clip, nullptr, 1, &sr, nullptr, nullptr, 0, p, toneAdd_, 0xFFFFFF, &ch));
    EXPECT_EQ(px(2, 12, 0), 0xFF000001u);
    EXPECT_EQ(px(2, 20, 0), 0xFF000003u);
}

TEST_F(Effects, RasterRows) {
    fxt::createSurf(1, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setPx(1, x, y, 0xFF000000u | uint32_t(y << 8 | x));
    fxt::createSurf(2, 10, 6);
    // Entries: (dx, dy, key) for rows 0-3.
    const int16_t entries[4][3] = {{0, 0, 1}, {2, 0, 5}, {0, 1, 5}, {3, 0, 9}};
    uint8_t* t = tables_.replace(3, sizeof entries);
    std::memcpy(t, entries, sizeof entries);
    int32_t p[18] = {};
    p[0] = 3, p[1] = 0, p[2] = 0, p[3] = 5, p[4] = 5, p[5] = 5;  // draw keys 0-5, displace key 5
    const RECT sr{0, 0, 4, 4}, dr{1, 1, 0, 0}, clip{0, 0, 10, 6};
    EXPECT_EQ(BLTfxRasterWith(fxt::told(fxt::bltCall(2, &dr, &clip, nullptr, 1, &sr, nullptr, nullptr, 0, p, toneAdd_,
                                                     0xFFFFFF, &fxt::plainChar),
                                        tables_.at(p[0]))),
              1);
    EXPECT_EQ(px(2, 1, 1), 0xFF000000u);  // row 0 as it is
    EXPECT_EQ(px(2, 3, 2), 0xFF000100u);  // row 1 two to the right
    EXPECT_EQ(px(2, 2, 2), 0u);
    EXPECT_EQ(px(2, 1, 3), 0xFF000100u);  // row 2 reads source row 2 - 1
    EXPECT_EQ(px(2, 1, 4), 0u);           // row 3's key 9 is not drawn
    EXPECT_EQ(BLTfxRasterWith(fxt::told(fxt::bltCall(2, &dr, &clip, nullptr, 8, &sr, nullptr, nullptr, 0, p, toneAdd_,
                                                     0xFFFFFF, &fxt::plainChar),
                                        tables_.at(p[0]))),
              0);
}
}  // namespace
