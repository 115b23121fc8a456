// The worked pixel examples of the blend arithmetic, the plain kernel and the scaled kernel,
// each checked on the fast kernels and on the reference.
#include <gtest/gtest.h>

#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_reference.h"
#include "fx_support.h"

namespace {

// Rows are pitch bytes apart, which need not equal width * 4. memcpy reads the pixel without
// asking for an aligned pointer.
uint32_t px(int32_t n, int32_t x, int32_t y) {
    uint32_t v;
    SurfRec* r = DXGLsurf(n);
    std::memcpy(&v, DXGLlock(n, 1) + y * r->pitch + x * 4, 4);
    return v;
}
void setPx(int32_t n, int32_t x, int32_t y, uint32_t v) {
    SurfRec* r = DXGLsurf(n);
    std::memcpy(DXGLlock(n, 1) + y * r->pitch + x * 4, &v, 4);
}

// Each test runs twice, with the parameter choosing the kernels: false the fast ones, true the
// reference. One set of expected values therefore holds both to the same result.
class Kernels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    BltKernel plain() const { return GetParam() ? &BLTdrawRef : &BLTdraw; }
    BltKernel scaled() const { return GetParam() ? &BLTdrawScaledRef : &BLTdrawScaled; }
};

TEST(Blend, Weights) {
    // The expected values fit c * ((a + 1) / 2) / 128 in whole numbers. A weight of 255 keeps c,
    // while 254 gives 255 * 127 / 128 = 253 and 128 gives 255 * 64 / 128 = 127.
    for (int c : {0, 1, 127, 128, 200, 255}) {
        EXPECT_EQ(blt::weigh(c, 1), c >> 7);
        EXPECT_EQ(blt::weigh(c, 255), c);
        EXPECT_EQ(blt::weigh(c, 0), 0);
    }
    EXPECT_EQ(blt::weigh(255, 254), 253);
    EXPECT_EQ(blt::weigh(255, 128), 127);
}

// One source pixel drawn over one destination pixel; want is the full 32-bit result, alpha
// included.
struct PixelCase {
    const char* what;
    int32_t mode, alpha, tone;
    uint32_t drawFlags, toneColour, src, dst, key, want;
};

TEST_P(Kernels, WorkedPixelExamples) {
    // In the first case each 255 alpha is weighed to 127, by 128 for the source and by 127 for the
    // destination, and the sum is 254 or 0xFE. The colour 0x80 gives 64 over black, 0x40.
    const PixelCase cases[] = {
        {"two opaque pixels at alpha 128 leave alpha 254", 1, 128, 255, 0x10003, 0, 0xFF808080, 0xFF000000, 0xFFFFFF,
         0xFE404040},
        {"per-pixel alpha 128", 0, 255, 255, 0x10001, 0, 0x80FF0000, 0xFF0000FF, 0xFFFFFF, 0xBF7F007F},
        {"tone 0 toward white", 0, 255, 0, 0x10003, 0xFFFFFF, 0x12345678, 0xFF000000, 0xFFFFFF, 0x12FFFFFF},
        {"tone 255 ignores the tone colour", 0, 255, 255, 0x10003, 0xFFFFFF, 0x12345678, 0, 0xFFFFFF, 0x12345678},
        {"switch set copies alpha too", 0, 255, 255, 0x10003, 0, 0x00ABCDEF, 0xFF112233, 0xFFFFFF, 0x00ABCDEF},
        {"alpha 0 leaves the destination", 0, 255, 255, 0x10001, 0, 0x00ABCDEF, 0xFF112233, 0xFFFFFF, 0xFF112233},
        {"alpha 255 replaces it", 0, 255, 255, 0x10001, 0, 0xFFABCDEF, 0x80112233, 0xFFFFFF, 0xFFABCDEF},
        {"additive at alpha 255 adds W(c, 254)", 2, 255, 255, 0x10001, 0, 0xFF808080, 0x10101010, 0xFFFFFF, 0xFF8F8F8F},
        {"subtractive clamps at 0", 3, 255, 255, 0x10001, 0, 0xFF808080, 0x10101010, 0xFFFFFF, 0x00000000},
        {"mode 1 at 255 draws as mode 0", 1, 255, 255, 0x10001, 0, 0x80FF0000, 0xFF0000FF, 0xFFFFFF, 0xBF7F007F},
        {"alpha above 255 acts as 255", 1, 300, 255, 0x10003, 0, 0x01020304, 0xFFFFFFFF, 0xFFFFFF, 0x01020304},
        {"alpha below 0 acts as 0", 2, -5, 255, 0x10003, 0, 0xFFFFFFFF, 0x01020304, 0xFFFFFF, 0x01020304},
        {"a keyed pixel is not drawn", 0, 255, 255, 0x10003, 0, 0xFF00FF00, 0x11223344, 0xFF00FF00, 0x11223344},
        {"the key compares all 32 bits", 0, 255, 255, 0x10003, 0, 0x0000FF00, 0x11223344, 0xFF00FF00, 0x0000FF00},
    };
    fxt::createSurf(1, 1, 1);
    fxt::createSurf(2, 1, 1);
    for (const auto& c : cases) {
        CharRec ch;
        ch.alphaMode = c.mode;
        ch.alpha = c.alpha;
        ch.tone = c.tone;
        ch.drawFlags = c.drawFlags;
        ch.toneColour = c.toneColour;
        // The fourth entry stays 0, so a tone leaves alpha alone: tone 0 toward white turns
        // 0x12345678 into 0x12FFFFFF.
        int32_t toneAdd[4] = {0, 0, 0, 0};
        if (c.tone != 255)
            for (int i = 0; i < 3; ++i)
                toneAdd[i] = int32_t(((c.toneColour >> (8 * i)) & 0xFF) * uint32_t(255 - c.tone) / 255);
        // Colour byte i is scaled by the share the tone leaves over: white at tone 0 adds 255 *
        // 255 / 255 = 255 to each colour.
        setPx(1, 0, 0, c.src);
        setPx(2, 0, 0, c.dst);
        const RECT sr{0, 0, 1, 1}, dr{0, 0, 1, 1};
        EXPECT_EQ(plain()(fxt::bltCall(2, &dr, &dr, nullptr, 1, &sr, &sr, nullptr, 0, nullptr, toneAdd, c.key, &ch)),
                  1);
        EXPECT_EQ(px(2, 0, 0), c.want) << c.what << " (plain)";
        // The plain kernel has already changed this pixel, so it is set back before the scaled one
        // draws.
        setPx(2, 0, 0, c.dst);
        EXPECT_EQ(
            scaled()(fxt::bltCall(2, &dr, &dr, nullptr, 1, &sr, nullptr, nullptr, 0, nullptr, toneAdd, c.key, &ch)), 1);
        EXPECT_EQ(px(2, 0, 0), c.want) << c.what << " (scaled)";
    }
}

// A row of source pixels whose values name their column.
void columnSource(int32_t n, int32_t w, int32_t h) {
    fxt::createSurf(n, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setPx(n, x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
}

TEST_P(Kernels, PlainClipping) {
    columnSource(1, 8, 8);
    fxt::createSurf(2, 20, 20);
    int32_t toneAdd[4] = {};
    // The destination size comes from the source rectangle; dstRect's right and bottom are not read.
    RECT sr{2, 2, 5, 4}, dr{10, 10, 11, 11};
    plain()(fxt::bltCall(2, &dr, nullptr, nullptr, 1, &sr, nullptr, nullptr, 0, nullptr, toneAdd, 0xFFFFFF,
                         &fxt::plainChar));
    EXPECT_EQ(px(2, 12, 11), 0xFF000304u);
    EXPECT_EQ(px(2, 13, 11), 0u);
    // A source reaching 2 pixels left of its bounds starts 2 pixels right; one below is shortened.
    const RECT bounds{0, 0, 8, 6};
    // Cut to the bounds, columns 0 to 2 and rows 4 and 5 remain. The two lost columns move the
    // start to x = 2, so pixel (4, 1) shows source point (2, 5).
    RECT sr2{-2, 4, 3, 9}, dr2{0, 0, 0, 0};
    plain()(fxt::bltCall(2, &dr2, nullptr, nullptr, 1, &sr2, &bounds, nullptr, 0, nullptr, toneAdd, 0xFFFFFF,
                         &fxt::plainChar));
    EXPECT_EQ(px(2, 1, 0), 0u);
    EXPECT_EQ(px(2, 2, 0), 0xFF000400u);
    EXPECT_EQ(px(2, 4, 1), 0xFF000502u);
    EXPECT_EQ(px(2, 2, 2), 0u);
    // Clipped away entirely: 1, even with an empty slot.
    RECT far{100, 100, 110, 110};
    const RECT clip{0, 0, 20, 20};
    // Slot 7 was never filled. Clipping is settled before the surfaces are looked at, so this call
    // gives 1, while the next one, whose rectangle lies inside the clip, gives 0.
    EXPECT_EQ(plain()(fxt::bltCall(2, &far, &clip, nullptr, 7, &sr, nullptr, nullptr, 0, nullptr, toneAdd, 0xFFFFFF,
                                   &fxt::plainChar)),
              1);
    EXPECT_EQ(plain()(fxt::bltCall(2, &dr, &clip, nullptr, 7, &sr, nullptr, nullptr, 0, nullptr, toneAdd, 0xFFFFFF,
                                   &fxt::plainChar)),
              0);
}

TEST_P(Kernels, OverlappingCopyReadsWrittenPixels) {
    // Destination one pixel right of the source on one surface: the first pixel runs along.
    columnSource(1, 16, 2);
    int32_t toneAdd[4] = {};
    // The row must be drawn left to right, one pixel after the other: pixel 1 takes column 0,
    // pixel 2 then takes the new pixel 1, and so on to 10. A copy through a buffer would give 0 to
    // 9 instead.
    RECT sr{0, 0, 10, 1}, dr{1, 0, 0, 0};
    plain()(fxt::bltCall(1, &dr, nullptr, nullptr, 1, &sr, nullptr, nullptr, 0, nullptr, toneAdd, 0xFFFFFF,
                         &fxt::plainChar));
    for (int32_t x = 0; x <= 10; ++x) EXPECT_EQ(px(1, x, 0), 0xFF000000u) << x;
    EXPECT_EQ(px(1, 11, 0), 0xFF00000Bu);
}

// Draws one row and returns the source column each pixel shows. A pixel left undrawn reads as 0,
// the same as column 0, so clipped parts need a separate look.
std::vector<uint32_t> scaledRow(BltKernel k, RECT sr, int32_t dstW, RECT clip) {
    fxt::createSurf(2, dstW, 1);
    int32_t toneAdd[4] = {};
    RECT dr{0, 0, dstW, 1};
    k(fxt::bltCall(2, &dr, &clip, nullptr, 1, &sr, nullptr, nullptr, 0, nullptr, toneAdd, 0xFFFFFF, &fxt::plainChar));
    std::vector<uint32_t> out;
    for (int32_t x = 0; x < dstW; ++x) out.push_back(px(2, x, 0) & 0xFF);
    return out;
}

TEST_P(Kernels, ScaledSampling) {
    columnSource(1, 8, 1);
    using V = std::vector<uint32_t>;
    // Two columns over five pixels step by 2/5: 0, 0.4, 0.8, 1.2 and 1.6, cut to whole columns.
    EXPECT_EQ(scaledRow(scaled(), RECT{0, 0, 2, 1}, 5, RECT{0, 0, 5, 1}), (V{0, 0, 0, 1, 1}));
    EXPECT_EQ(scaledRow(scaled(), RECT{0, 0, 5, 1}, 2, RECT{0, 0, 2, 1}), (V{0, 2}));
    // Left 7 and right 3: a source rectangle with its sides swapped is read backwards, starting at
    // its left value.
    EXPECT_EQ(scaledRow(scaled(), RECT{4 + 3, 0, 4 - 1, 1}, 4, RECT{0, 0, 4, 1}), (V{7, 6, 5, 4}));
    // Clipping the first columns keeps the mapping of the others.
    const V full = scaledRow(scaled(), RECT{0, 0, 8, 1}, 20, RECT{0, 0, 20, 1});
    // Pixel 10 has to show column 10 * 8 / 20 = 4, as in the full row, and not start again at
    // column 0.
    V clipped = scaledRow(scaled(), RECT{0, 0, 8, 1}, 20, RECT{10, 0, 20, 1});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(clipped[size_t(i)], 0u);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(clipped[size_t(i)], full[size_t(i)]);
}

INSTANTIATE_TEST_SUITE_P(FastAndReference, Kernels, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "reference" : "fast"; });

// A step is a / b as sign, signed whole part and a fraction in 65,536ths. -7 / 2 gives whole -3
// and 32768. 1 / 3 gives 21846, rounded up, so that three steps reach 65538 and carry; 3 * 21845 =
// 65535 would fall just short. A zero divisor gives a step that does not move.
TEST(BltStep, Cases) {
    struct Case {
        int32_t a, b;
        BltStep want;
    } cases[] = {
        {-7, 2, {-1, -3, 32768, 0}}, {1, 3, {1, 0, 21846, 0}},         {5, 0, {0, 0, 0, 0}},
        {0, 9, {0, 0, 0, 0}},        {26214, 65536, {1, 0, 26214, 0}}, {-65536, 65536, {-1, -1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with 9s, so a field that BLTmakeStep left unwritten would show, in the zero cases
        // too.
        BltStep s{9, 9, 9, 9};
        BLTmakeStep(&s, c.a, c.b);
        EXPECT_EQ(s.sign, c.want.sign) << c.a << "/" << c.b;
        EXPECT_EQ(s.whole, c.want.whole) << c.a << "/" << c.b;
        EXPECT_EQ(s.frac, c.want.frac) << c.a << "/" << c.b;
        EXPECT_EQ(s.acc, 0);
    }
}

}  // namespace
