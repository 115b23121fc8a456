// Effect 17: 2x2 averages with key pixels standing in for the destination, and the plain
// copy of the top-left quarter while text is drawn at normal size.
#include <gtest/gtest.h>

#include <cstring>

#include "compositor/blt.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"

namespace {

uint32_t px(int32_t n, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, 4);
    return v;
}
void setPx(int32_t n, int32_t x, int32_t y, uint32_t v) {
    std::memcpy(DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, &v, 4);
}

class FxHalf : public ::testing::Test {
protected:
    void SetUp() override {
        DXGLresetState();
        gTextQuality = 0;
        gCurDrawChar = &ch_;
    }
    void TearDown() override {
        gCurDrawChar = nullptr;
        gTextQuality = 0;
        DXGLresetState();
    }
    int32_t draw(const RECT& dr, const RECT* clip, const RECT& sr, const RECT* bounds, uint32_t key) {
        const int32_t f[4] = {255, 255, 255, 255}, g[4] = {}, t[4] = {};
        int32_t p[18] = {};
        return BLTfxHalf(2, &dr, clip, g, 1, &sr, bounds, f, 0, 0, 0, p, t, 0, key);
    }
    CharRec ch_;
};

TEST_F(FxHalf, BlockExamples) {
    const uint32_t a = 0x001E140A;  // (10, 20, 30) with alpha 0
    const uint32_t key = 0xFF00FF00;
    struct Case {
        uint32_t block[4], dst, want;
    } cases[] = {
        {{a, a, a, a}, 0x12345678, 0xFF1E140A},
        {{a, a, a, 0x0000FF00}, 0, 0xBF160F07},  // the key matches once alpha is forced
        {{key, key, key, key}, 0x01020304, 0x01020304},
        {{0xFF0000FF, 0xFF000000, 0xFF000000, 0xFF000000}, 0, 0xFF00003F},
    };
    for (const auto& c : cases) EXPECT_EQ(BLThalfPixel(c.block, c.dst, key), c.want);
    // No key (0xFFFFFF never equals a pixel with alpha 255).
    const uint32_t black[4] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    EXPECT_EQ(BLThalfPixel(black, 0, 0xFFFFFF), 0xFFFFFFFFu);
}

TEST_F(FxHalf, HalvesTheSourceAndDropsAnOddColumn) {
    DXGLcreateSurf(1, 5, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) setPx(1, x, y, uint32_t(x * 4 + y * 40));
    DXGLcreateSurf(2, 8, 8, 0);
    DXGLfillRect(2, nullptr, 0x11111111);
    EXPECT_EQ(draw({3, 2, 0, 0}, nullptr, {0, 0, 5, 4}, nullptr, 0xFFFFFF), 1);
    // (0+4+40+44)/4 = 22 in blue, alpha 255.
    EXPECT_EQ(px(2, 3, 2), 0xFF000016u);
    EXPECT_EQ(px(2, 4, 2), 0xFF00001Eu);
    EXPECT_EQ(px(2, 5, 2), 0x11111111u);  // the fifth column has no partner
    EXPECT_EQ(px(2, 3, 3), 0xFF000066u);  // (80+84+120+124)/4
    EXPECT_EQ(px(2, 3, 4), 0x11111111u);
}

TEST_F(FxHalf, ClipsAndStaysInsideTheSource) {
    DXGLcreateSurf(1, 4, 4, 0);
    DXGLfillRect(1, nullptr, 0xFF404040);
    DXGLcreateSurf(2, 4, 4, 0);
    const RECT clip{0, 0, 1, 4};
    EXPECT_EQ(draw({0, 0, 0, 0}, &clip, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF404040u);
    EXPECT_EQ(px(2, 1, 0), 0u);
    // A source rectangle reaching past the surface reads only whole blocks inside it.
    DXGLfillRect(2, nullptr, 0);
    EXPECT_EQ(draw({-1, 0, 0, 0}, nullptr, {-1, 1, 7, 9}, nullptr, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF404040u);  // block (1, 1)-(2, 2)
    EXPECT_EQ(px(2, 1, 0), 0u);           // would read column 4
    EXPECT_EQ(px(2, 0, 1), 0u);           // would read row 4
    const RECT bounds{0, 0, 2, 2};
    DXGLfillRect(2, nullptr, 0);
    EXPECT_EQ(draw({0, 0, 0, 0}, nullptr, {0, 0, 4, 4}, &bounds, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF404040u);
    EXPECT_EQ(px(2, 1, 1), 0u);
    EXPECT_EQ(draw({0, 0, 0, 0}, nullptr, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 1);
    DXGLfreeSurf(1);
    EXPECT_EQ(draw({0, 0, 0, 0}, nullptr, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 0);
}

TEST_F(FxHalf, TextQualityCopiesTheTopLeftQuarter) {
    DXGLcreateSurf(1, 4, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) setPx(1, x, y, 0xFF000000u | uint32_t(y * 4 + x));
    DXGLcreateSurf(2, 4, 4, 0);
    gTextQuality = 1;
    ch_.colourKey = 0xFFFFFF;
    EXPECT_EQ(draw({1, 1, 0, 0}, nullptr, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 1, 1), 0xFF000000u);
    EXPECT_EQ(px(2, 2, 2), 0xFF000005u);
    EXPECT_EQ(px(2, 3, 3), 0u);
}

}  // namespace
