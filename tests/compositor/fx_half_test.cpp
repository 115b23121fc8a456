// Effect 17: 2x2 averages with key pixels standing in for the destination, and the plain
// copy of the top-left quarter while text is drawn at normal size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/ink_plane.h"
#include "fx_support.h"

namespace {

// Reads one pixel through the lock pointer of surface n, whose rows lie pitch bytes apart with 4
// bytes to a pixel. Nothing checks x and y, so callers must keep them inside the surface.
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
    // Surfaces are reached by number through shared state, so it is reset on both sides of a test;
    // a surface made by one test must not be found by the next.
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    // Draws surface 1 onto surface 2 and hands back the result of BLTfxHalf. The tests pass dr
    // with right and bottom 0: the size drawn follows from sr, and dr gives just the top-left
    // corner.
    int32_t draw(const RECT& dr, const RECT* clip, const RECT& sr, const RECT* bounds, uint32_t key,
                 int32_t textQuality = 0) {
        const int32_t f[4] = {255, 255, 255, 255}, g[4] = {}, t[4] = {};
        int32_t p[18] = {};
        return BLTfxHalf(fxt::bltCall(2, &dr, clip, g, 1, &sr, bounds, f, 0, p, t, key, &ch_, textQuality));
    }
    CharRec ch_;
};

TEST_F(FxHalf, BlockExamples) {
    const uint32_t a = 0x001E140A;  // (10, 20, 30) with alpha 0
    const uint32_t key = 0xFF00FF00;
    // In the second case the keyed pixel takes the destination's 0, alpha included: 3 * 30 / 4 =
    // 22 (0x16), then 15, 7, and 3 * 255 / 4 = 191 (0xBF) for alpha. In the last, 255 / 4 gives 63
    // (0x3F), the fraction dropped. Four keys leave the destination as it was, alpha too.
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
    fxt::createSurf(1, 5, 4);
    // The largest value is 4 * 4 + 3 * 40 = 136, so each one fits in blue and the averages can be
    // worked out by hand.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) setPx(1, x, y, uint32_t(x * 4 + y * 40));
    fxt::createSurf(2, 8, 8);
    fxt::fillRect(2, nullptr, 0x11111111);
    EXPECT_EQ(draw({3, 2, 0, 0}, nullptr, {0, 0, 5, 4}, nullptr, 0xFFFFFF), 1);
    // (0+4+40+44)/4 = 22 in blue, alpha 255.
    EXPECT_EQ(px(2, 3, 2), 0xFF000016u);
    // (8 + 12 + 48 + 52) / 4 = 30.
    EXPECT_EQ(px(2, 4, 2), 0xFF00001Eu);
    EXPECT_EQ(px(2, 5, 2), 0x11111111u);  // the fifth column has no partner
    EXPECT_EQ(px(2, 3, 3), 0xFF000066u);  // (80+84+120+124)/4
    EXPECT_EQ(px(2, 3, 4), 0x11111111u);
}

TEST_F(FxHalf, ClipsAndStaysInsideTheSource) {
    fxt::createSurf(1, 4, 4);
    fxt::fillRect(1, nullptr, 0xFF404040);
    fxt::createSurf(2, 4, 4);
    // The halves would fill 2x2 pixels; a clip one column wide must leave column 1 at 0.
    const RECT clip{0, 0, 1, 4};
    EXPECT_EQ(draw({0, 0, 0, 0}, &clip, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF404040u);
    EXPECT_EQ(px(2, 1, 0), 0u);
    // A source rectangle reaching past the surface reads only whole blocks inside it.
    fxt::fillRect(2, nullptr, 0);
    // Blocks are counted from the corner of sr even when it lies outside the source. Destination
    // column 0 is the second block, so it reads from source column -1 + 2 = 1. A block with one
    // pixel outside is dropped whole, not averaged from what remains.
    EXPECT_EQ(draw({-1, 0, 0, 0}, nullptr, {-1, 1, 7, 9}, nullptr, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF404040u);  // block (1, 1)-(2, 2)
    EXPECT_EQ(px(2, 1, 0), 0u);           // would read column 4
    EXPECT_EQ(px(2, 0, 1), 0u);           // would read row 4
    // These bounds hold just the first block; the block for (1, 1) starts at source (2, 2),
    // outside them.
    const RECT bounds{0, 0, 2, 2};
    fxt::fillRect(2, nullptr, 0);
    EXPECT_EQ(draw({0, 0, 0, 0}, nullptr, {0, 0, 4, 4}, &bounds, 0xFFFFFF), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF404040u);
    EXPECT_EQ(px(2, 1, 1), 0u);
    // The same call is made before and after the source is freed, so the 0 can only come from the
    // freed surface.
    EXPECT_EQ(draw({0, 0, 0, 0}, nullptr, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 1);
    fxt::freeSurf(1);
    EXPECT_EQ(draw({0, 0, 0, 0}, nullptr, {0, 0, 4, 4}, nullptr, 0xFFFFFF), 0);
}

TEST_F(FxHalf, TextQualityCopiesTheTopLeftQuarter) {
    fxt::createSurf(1, 4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) setPx(1, x, y, 0xFF000000u | uint32_t(y * 4 + x));
    fxt::createSurf(2, 4, 4);
    ch_.colourKey = 0xFFFFFF;
    // A copy puts source (1, 1), value 1 * 4 + 1 = 5, at (2, 2). Averaging would give (0 + 1 + 4 +
    // 5) / 4 = 2 at (1, 1), so the two paths cannot be confused. (3, 3) lies past the 2x2 quarter.
    EXPECT_EQ(draw({1, 1, 0, 0}, nullptr, {0, 0, 4, 4}, nullptr, 0xFFFFFF, 1), 1);
    EXPECT_EQ(px(2, 1, 1), 0xFF000000u);
    EXPECT_EQ(px(2, 2, 2), 0xFF000005u);
    EXPECT_EQ(px(2, 3, 3), 0u);
}

TEST_F(FxHalf, EveryInstructionSetMatchesTheBlockFormula) {
    // Wide rows with many key pixels (and keys that can never match), against BLThalfPixel; in
    // some rounds nearly all or all of them keys, as text leaves them.
    fxt::Rng r(17);
    // The generator runs on from one instruction set to the next, so a failing round is identified
    // by the isa and the round together.
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 300; ++round) {
            fxt::resetState();
            const int32_t sw = r.in(1, 90), sh = r.in(1, 8);
            fxt::createSurf(1, sw, sh);
            fxt::fillRandom(r, 1);
            // The first and third keys have alpha 0, and pixels are compared with alpha forced to
            // 255, so these two match nothing.
            const uint32_t keys[4] = {0xFFFFFF, 0xFF00FF00u, 0x0000FF00u, 0xFF000000u | r.bits()};
            const uint32_t key = keys[r.in(0, 3)];
            const int32_t keyed = std::array{5, 15, 16}[size_t(r.in(0, 2))];  // of 16
            for (int32_t y = 0; y < sh; ++y)
                for (int32_t x = 0; x < sw; ++x)
                    if (r.in(0, 15) < keyed) setPx(1, x, y, (key & 0xFFFFFF) | (r.bits() & 0xFF000000u));
            fxt::createSurf(2, r.in(1, 50), r.in(1, 6));
            fxt::fillRandom(r, 2);
            // The expected picture needs the same starting pixels, because the destination shows
            // through wherever a key pixel stands.
            fxt::copySurface(2, 4);
            // The edges fall a few pixels inside or outside the source. With a narrow source,
            // right can even be less than left: hw is then zero or negative, the loops below
            // expect no change, and the call must still return 1.
            const RECT sr{r.in(-3, 3), r.in(-2, 2), r.in(sw - 3, sw + 4), r.in(sh - 2, sh + 3)};
            const RECT dr{r.in(-4, 4), r.in(-2, 2), 0, 0};
            const RECT clip{r.in(-2, 3), r.in(-2, 2), r.in(10, 52), r.in(2, 8)};
            ASSERT_EQ(draw(dr, &clip, sr, nullptr, key), 1);
            const int64_t hw = (int64_t(sr.right) - sr.left) / 2, hh = (int64_t(sr.bottom) - sr.top) / 2;
            for (int64_t j = 0; j < hh; ++j)
                for (int64_t i = 0; i < hw; ++i) {
                    const int64_t x = dr.left + i, y = dr.top + j, sx = sr.left + 2 * i, sy = sr.top + 2 * j;
                    if (x < std::max(clip.left, 0) || x >= std::min(clip.right, DXGLsurf(4)->width)) continue;
                    if (y < std::max(clip.top, 0) || y >= std::min(clip.bottom, DXGLsurf(4)->height)) continue;
                    if (sx < 0 || sy < 0 || sx + 1 >= sw || sy + 1 >= sh) continue;
                    const uint32_t block[4] = {px(1, int32_t(sx), int32_t(sy)), px(1, int32_t(sx + 1), int32_t(sy)),
                                               px(1, int32_t(sx), int32_t(sy + 1)),
                                               px(1, int32_t(sx + 1), int32_t(sy + 1))};
                    // Each destination pixel is visited once, so surface 4 still holds its
                    // starting value when it is read here.
                    setPx(4, int32_t(x), int32_t(y), BLThalfPixel(block, px(4, int32_t(x), int32_t(y)), key));
                }
            ASSERT_EQ(fxt::firstDifference(2, 4), -1) << "isa " << int(isa) << " round " << round;
        }
    });
}

TEST_F(FxHalf, OntoItsOwnSurfaceReadsWhatItWrote) {
    // The halves land on rows and columns the call reads later: pixel after pixel, as written.
    fxt::Rng r(18);
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 100; ++round) {
            fxt::resetState();
            const int32_t w = r.in(8, 60), h = r.in(2, 6);
            fxt::createSurf(1, w, h);
            fxt::fillRandom(r, 1);
            // Surface 4 plays both source and destination for the expected picture, just as
            // surface 1 does for the call.
            fxt::copySurface(1, 4);
            const RECT sr{r.in(0, 3), 0, w, h}, dr{r.in(0, 3), 0, 0, 0};
            const int32_t f[4] = {255, 255, 255, 255}, g[4] = {}, t[4] = {};
            int32_t p[18] = {};
            ASSERT_EQ(BLTfxHalf(fxt::bltCall(1, &dr, nullptr, g, 1, &sr, nullptr, f, 0, p, t, 0xFFFFFF, &ch_)), 1);
            for (int32_t j = 0; j < h / 2; ++j)
                for (int32_t i = 0; i < (w - sr.left) / 2 && dr.left + i < w; ++i) {
                    const int32_t sx = sr.left + 2 * i, sy = 2 * j;
                    const uint32_t block[4] = {px(4, sx, sy), px(4, sx + 1, sy), px(4, sx, sy + 1),
                                               px(4, sx + 1, sy + 1)};
                    // Writing back into the surface being read is what models the overlap. With
                    // sr.left 0 and dr.left 3, the first block writes column 3 of row 0 and the
                    // second block, columns 2 and 3, reads that new value. Reading from an
                    // untouched copy would expect the wrong picture.
                    setPx(4, dr.left + i, j, BLThalfPixel(block, px(4, dr.left + i, j), 0xFFFFFF));
                }
            ASSERT_EQ(fxt::firstDifference(1, 4), -1) << "isa " << int(isa) << " round " << round;
        }
    });
}

}  // namespace

TEST_F(FxHalf, AnInkPlaneHalvesAsTheKeyedSurfaceItStandsFor) {
    // A plane of bits against the surface of the colour and the key it stands for, through the
    // same call: wide rows (past the 32 blocks tested at once), sparse, dense and empty rows,
    // ink of the key's own colour, and every clip and source offset.
    fxt::Rng r(23);
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 400; ++round) {
            fxt::resetState();
            const int32_t sw = r.in(1, 200), sh = r.in(1, 9);
            // Both keys have alpha 255, so they can match and the unset pixels really drop out.
            const uint32_t key = std::array{0xFF00FF00u, 0xFF000000u | r.bits()}[size_t(r.in(0, 1))];
            // In about one round in eight the ink has the key's own colour. On the surface such
            // ink counts as key, so the plane must let the destination through there as well.
            const uint32_t colour = r.in(0, 7) == 0 ? key & 0xFFFFFF : r.bits() & 0xFFFFFF;
            const int64_t stride = inkPlaneStride(sw);
            std::vector<uint64_t> words(size_t(stride * sh), 0);
            fxt::createSurf(1, sw, sh);
            const int32_t dense = std::array{0, 1, 4, 12, 16}[size_t(r.in(0, 4))];  // of 16
            for (int32_t y = 0; y < sh; ++y)
                for (int32_t x = 0; x < sw; ++x) {
                    const bool set = r.in(0, 15) < dense && r.in(0, 3) != 0;
                    // The stride counts 64-bit words and the lowest bit is the leftmost pixel:
                    // column 70 is bit 6 of the row's second word.
                    if (set) words[size_t(y * stride + x / 64)] |= uint64_t(1) << (x % 64);
                    setPx(1, x, y, set ? colour | (r.bits() & 0xFF000000u) : key);
                }
            fxt::createSurf(2, r.in(1, 120), r.in(1, 6));
            fxt::fillRandom(r, 2);
            fxt::copySurface(2, 4);
            const RECT sr{r.in(-3, 3), r.in(-2, 2), r.in(sw - 3, sw + 4), r.in(sh - 2, sh + 3)};
            const RECT dr{r.in(-4, 4), r.in(-2, 2), 0, 0};
            const RECT clip{r.in(-2, 3), r.in(-2, 2), r.in(10, 122), r.in(2, 8)};
            // The plane holds a pointer into words, so words must stay alive and keep its size
            // until the call is done.
            const InkPlane plane{words.data(), stride, sw, sh, colour};
            const int32_t f[4] = {255, 255, 255, 255}, g[4] = {}, t[4] = {};
            int32_t p[18] = {};
            BltCall viaBits = fxt::bltCall(2, &dr, &clip, g, 1, &sr, nullptr, f, 0, p, t, key, &ch_);
            // The two calls differ only in their destination and in this pointer, so any
            // difference between surfaces 2 and 4 comes from reading bits instead of pixels.
            viaBits.srcInk = &plane;
            ASSERT_EQ(BLTfxHalf(viaBits), 1);
            ASSERT_EQ(BLTfxHalf(fxt::bltCall(4, &dr, &clip, g, 1, &sr, nullptr, f, 0, p, t, key, &ch_)), 1);
            ASSERT_EQ(fxt::firstDifference(2, 4), -1)
                << "isa " << int(isa) << " round " << round << " width " << sw << " dense " << dense;
        }
    });
}

TEST_F(FxHalf, AnInkPlaneIsNeverReadOntoItsOwnSurfaceOrCopied) {
    fxt::createSurf(1, 8, 8);
    const std::vector<uint64_t> words(size_t(inkPlaneStride(8) * 8), ~uint64_t(0));
    const InkPlane plane{words.data(), inkPlaneStride(8), 8, 8, 0x123456};
    const RECT sr{0, 0, 8, 8}, dr{0, 0, 0, 0};
    const int32_t f[4] = {255, 255, 255, 255}, g[4] = {}, t[4] = {};
    int32_t p[18] = {};
    // Surface 1 is source and destination here. Quality 0 asks for averages and 1 for the plain
    // copy; with a plane set, both must be refused with 0.
    for (const int32_t quality : {0, 1}) {
        BltCall call = fxt::bltCall(1, &dr, nullptr, g, 1, &sr, nullptr, f, 0, p, t, 0xFF00FF00u, &ch_, quality);
        call.srcInk = &plane;
        EXPECT_EQ(BLTfxHalf(call), 0) << quality;
    }
}
