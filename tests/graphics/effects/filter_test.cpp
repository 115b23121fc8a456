// Thumbnails, colour filters and the summed-area blurs on pictures made by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects_fixture.h"
#include "graphics/image_filter.h"
#include "graphics/rebuild_log.h"
#include "graphics/thumbnail.h"

namespace {

using effectsfx::Effects;

// The fixed seed makes the noise repeatable. 800 x 600 is exactly 8 times the 100 x 75 thumbnail
// on both axes.
constexpr const char* kNoise =
    "-size 800x600 xc:gray -seed 7 +noise Random -alpha set -channel A -evaluate set 60% +channel";

TEST_F(Effects, ThumbnailAveragesTwoByTwoSamplesFourPixelsApart) {
    ASSERT_TRUE(magick(10, "noise", kNoise));
    std::vector<uint8_t> out(kThumbBytes);
    ASSERT_EQ(DXGLmakeThumbnail(out.data(), 10, 100, 75, 2, 2), 1);
    for (int ty = 0; ty < 75; ++ty)
        for (int tx = 0; tx < 100; ++tx)
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                // Thumbnail pixel (1, 0) averages the picture's pixels (8, 0), (12, 0), (8, 4) and
                // (12, 4).
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += px(10, tx * 8 + dx * 4, ty * 8 + dy * 4)[ch];
                // The thumbnail is packed row by row, three bytes a pixel in the surface's own
                // byte order, without alpha. The average drops the remainder: a sum of 1019 gives
                // 254.
                ASSERT_EQ(out[size_t((ty * 100 + tx) * 3 + ch)], sum / 4) << tx << "," << ty << " " << ch;
            }
    EXPECT_EQ(DXGLmakeThumbnail(out.data(), 11, 100, 75, 2, 2), 0);  // empty slot
    EXPECT_EQ(DXGLmakeThumbnail(out.data(), 10, 800, 75, 2, 2), 0);
    EXPECT_EQ(DXGLmakeThumbnail(nullptr, 10, 100, 75, 2, 2), 0);
}

TEST_F(Effects, ThumbnailOfASmallSurfaceReadsBlackOutside) {
    ASSERT_EQ(DXGLcreateSurf(12, 8, 8, 0), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) setPixel(12, x, y, 0xFF204080u);
    // The buffer starts as 0xAA so that the zeros expected below must have been written by the
    // call.
    std::vector<uint8_t> out(kThumbBytes, 0xAA);
    ASSERT_EQ(DXGLmakeThumbnail(out.data(), 12, 100, 75, 2, 2), 1);
    EXPECT_EQ(out[0], 0x80);  // samples (0,0), (4,0), (0,4), (4,4) all inside
    // The lowest byte of 0xFF204080 comes first in memory, so byte 0 is 0x80 and byte 2 is 0x20.
    EXPECT_EQ(out[2], 0x20);
    EXPECT_EQ(out[3], 0);  // samples x = 8 and 12: past the surface's edge
    EXPECT_EQ(out[kThumbBytes - 1], 0);
}

TEST_F(Effects, PutThumbnailClipsAndKeepsAlpha) {
    ASSERT_EQ(DXGLcreateSurf(13, 800, 100, 0), 1);
    // Thumbnails carry no alpha, so the 0x7F put on row 5 has to survive from the surface itself.
    for (int x = 0; x < 800; ++x) setPixel(13, x, 5, 0x7F000000u);
    std::vector<uint8_t> t(kThumbBytes);
    // The bytes wrap at 256 and neighbours always differ, so a shift by a byte, pixel or row shows
    // up.
    for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i * 7);
    ASSERT_EQ(DXGLputThumbnail(13, 750, 5, t.data(), 100, 75), 1);
    EXPECT_EQ(pixel(13, 750, 5), 0x7F000000u | t[0] | t[1] << 8 | t[2] << 16);
    // From x = 750 only 50 of the 100 columns fit. The last visible one, x = 799, shows thumbnail
    // column 799 - 750 = 49.
    EXPECT_EQ(pixel(13, 799, 5), 0x7F000000u | t[49 * 3] | t[49 * 3 + 1] << 8 | t[49 * 3 + 2] << 16);
    // A negative corner cuts off the thumbnail's first 10 columns and 3 rows, so surface pixel (0,
    // 0) shows thumbnail pixel (10, 3). Alpha is masked out because row 0 was given none here.
    EXPECT_EQ(DXGLputThumbnail(13, -10, -3, t.data(), 100, 75), 1);
    EXPECT_EQ(pixel(13, 0, 0) & 0xFFFFFF,
              uint32_t(t[(3 * 100 + 10) * 3] | t[(3 * 100 + 10) * 3 + 1] << 8 | t[(3 * 100 + 10) * 3 + 2] << 16));
    EXPECT_EQ(DXGLputThumbnail(13, 0, 0, nullptr, 100, 75), 0);
    EXPECT_EQ(DXGLputThumbnail(14, 0, 0, t.data(), 100, 75), 0);
}

// A curve is two straight lines. Its four numbers are the knee's input, the output at 0, the
// output at the knee and the output at 255.
TEST(ColourCurve, KneeExample) {
    const ColourCurve c{128, 0, 105, 255};
    EXPECT_EQ(DXGLcurveValue(c, 128), 105);
    // Below the knee: 64 x 105 / 128 = 52.5, cut to 52.
    EXPECT_EQ(DXGLcurveValue(c, 64), 52);
    // Above the knee: 105 + 64 x (255 - 105) / (255 - 128) = 180.6, cut to 180.
    EXPECT_EQ(DXGLcurveValue(c, 192), 180);
    EXPECT_EQ(DXGLcurveValue(c, 0), 0);
    EXPECT_EQ(DXGLcurveValue(c, 255), 255);
    // Wild curves give their own values; only the filter's byte is held.
    EXPECT_EQ(DXGLcurveValue(ColourCurve{10, 0, 2000, -900}, 10), 2000);
    EXPECT_EQ(DXGLcurveValue(ColourCurve{10, 0, 2000, -900}, 255), -900);
    // With the knee at 255 the upper line has no length, so the knee's output of 99 wins over the
    // end value of 255.
    EXPECT_EQ(DXGLcurveValue(ColourCurve{255, 0, 99, 255}, 255), 99);
    // A knee far below 0 with the widest rise still lands on the curve's end.
    EXPECT_EQ(DXGLcurveValue(ColourCurve{INT32_MIN, 0, INT32_MIN, INT32_MAX}, 255), INT32_MAX);
}

TEST_F(Effects, ColourFilterMixesTheCurveBeforeHoldingTheByte) {
    ASSERT_EQ(DXGLcreateSurf(23, 2, 1, 0), 1);
    setPixel(23, 0, 0, 0xFF808080u);
    setPixel(23, 1, 0, 0xFF808080u);
    // Blue: 300 at 128 mixed at 128 gives (128 x 300 + 127 x 128) / 255 = 214. Green: -1000
    // gives 0 after the mix; red: 5000 gives 255.
    const ColourCurves c{ColourCurve{128, 0, 300, 255}, ColourCurve{128, 0, -1000, 255},
                         ColourCurve{128, 0, 5000, 255}};
    ASSERT_EQ(DXGLcolorFilter(23, 23, 128, 0, c), 1);
    // Holding blue's 300 to 255 before the mix would give (128 x 255 + 127 x 128) / 255 = 191
    // instead of 214, which is 0xD6.
    EXPECT_EQ(pixel(23, 0, 0), 0xFFFF00D6u);
    // Huge values and strengths neither wrap nor trap.
    const ColourCurves wild{ColourCurve{1, INT32_MIN, INT32_MAX, INT32_MIN}, c[1], c[2]};
    ASSERT_EQ(DXGLcolorFilter(23, 23, INT32_MAX, 0, wild), 1);
    // Blue is 214 after the first call. This curve falls from INT32_MAX at 1 to INT32_MIN at 255
    // and is already far below 0 at 214, so the mix is held at 0.
    EXPECT_EQ(pixel(23, 1, 0) & 0xFF, 0u);
}

TEST_F(Effects, GreyAndSepiaAgainstTheFormula) {
    ASSERT_TRUE(magick(20, "pic", "-seed 3 -size 64x48 plasma:red-blue"));
    // The same picture goes into a second slot as an untouched reference, to show at the end that
    // filtering from slot 20 did not alter it.
    ASSERT_EQ(DXGLloadSurf(21, "pic", 0, 0), 1);
    // With the knee at (255, 255) and a start of 0, this curve returns its input, so it turns the
    // filter into plain grey.
    const ColourCurve straight{255, 0, 255, 255};
    const ColourCurves grey{straight, straight, straight};
    const ColourCurves sepia{straight, ColourCurve{128, 0, 105, 255}, ColourCurve{128, 0, 90, 255}};
    ASSERT_EQ(DXGLcreateSurf(22, 64, 48, 0), 1);
    for (int32_t strength : {255, 100, 0}) {
        for (const ColourCurves* cv : {&grey, &sepia}) {
            ASSERT_EQ(DXGLcolorFilter(22, 20, strength, 1, *cv), 1);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const uint8_t* s = px(20, x, y);
                    const uint8_t* d = px(22, x, y);
                    // Mode 1 first replaces the colour by the plain mean of the three colour
                    // bytes, remainder dropped, and feeds that one value to all three curves.
                    const int g = (s[0] + s[1] + s[2]) / 3;
                    auto expect = [&](const ColourCurve& c) {
                        // For strength 100, grey 128 and the sepia green curve: (100 x 105 + 155 x
                        // 128) / 255 = 118.
                        return (strength * DXGLcurveValue(c, g) + (255 - strength) * g) / 255;
                    };
                    // In mode 1 the curves stand in the order red, green, blue. Mode 0 takes them
                    // as blue, green, red, as the mixing test above shows, so the index runs
                    // against the byte order here.
                    ASSERT_EQ(d[2], expect((*cv)[0]));
                    ASSERT_EQ(d[1], expect((*cv)[1]));
                    ASSERT_EQ(d[0], expect((*cv)[2]));
                    if (cv == &grey && strength == 255) {
                        ASSERT_TRUE(d[0] == g && d[1] == g && d[2] == g);
                    }
                }
        }
    }
    // Colour mode with strength 0 leaves the picture; the source was never changed.
    ASSERT_EQ(DXGLcolorFilter(22, 20, 0, 0, sepia), 1);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The filtered copy is compared on colour alone, while the source is compared on all
            // four bytes.
            ASSERT_EQ(pixel(22, x, y) & 0xFFFFFF, pixel(20, x, y) & 0xFFFFFF);
            ASSERT_EQ(pixel(20, x, y), pixel(21, x, y));
        }
}

TEST_F(Effects, InPlaceFilterOnAListedSurfaceAddsOneLayer) {
    // The list stores the slot number plus one, so the zeros written at set-up name no slot.
    save.iSurfSet[3] = 31;  // surface 30
    ASSERT_EQ(DXGLcreateSurf(30, 16, 16, 0), 1);
    ASSERT_EQ(DXGLcreateSurf(31, 16, 16, 0), 1);
    // Creating a listed surface already logs layer 0, so the filter below becomes layer 1.
    ASSERT_EQ(gGraphics.surfLayerCount[3], 1);
    const ColourCurves c{ColourCurve{1, 2, 3, 4}, ColourCurve{5, 6, 7, 8}, ColourCurve{9, 10, 11, 12}};
    ASSERT_EQ(DXGLcolorFilter(31, 30, 200, 0, c), 1);  // a copy: not logged
    EXPECT_EQ(gGraphics.surfLayerCount[3], 1);
    ASSERT_EQ(DXGLcolorFilter(30, 30, 200, 7, c), 1);  // an unknown mode logs too
    ASSERT_EQ(gGraphics.surfLayerCount[3], 2);
    // Each list entry owns four consecutive layer records, so layer 1 of entry 3 is at 13. A
    // filter layer has the key -1, having no picture file behind it.
    EXPECT_EQ(gGraphics.surfLayerKeys[3 * 4 + 1], -1);
    const SurfLayerRec& l = gGraphics.surfRebuildLog[3 * 4 + 1];
    EXPECT_EQ(l.xWidth, 0);
    // Strength sits in the low byte and the mode above it: 200 + 7 x 256 = 1992.
    EXPECT_EQ(l.flags, 200 + 7 * 256);
    // Each curve is packed into one 32-bit field with its first number in the lowest byte. The
    // three curves share out the fields param, maskListing and maskKey, whatever those names
    // suggest.
    EXPECT_EQ(l.param, 0x04030201);
    EXPECT_EQ(l.maskListing, 0x08070605);
    EXPECT_EQ(l.maskKey, 0x0C0B0A09);
    EXPECT_EQ(DXGLcolorFilter(30, 99, 200, 0, c), 0);
}

// Sets the table-based blurs against a direct average: makeTable prepares the sums that the filter
// reads, and naive adds up the same box pixel by pixel.
struct Blur : Effects {
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but carries
    // on.
    void makeTable(int32_t pic, int32_t table) {
        const SurfRec* p = DXGLsurf(pic);
        // The table holds four 32-bit sums per picture position, one per channel, each taking one
        // surface pixel. The extra column and row are usual for summed-area tables, letting boxes
        // at the top and left edges work like the rest. A 61 x 37 picture needs 248 x 38.
        ASSERT_EQ(DXGLcreateSurf(table, 4 * (p->width + 1), p->height + 1, 0), 1);
        ASSERT_EQ(DXGLblurFilter(1, table, pic, nullptr, 0), 1);
    }
    // The naive box average of lane ch around (x, y).
    uint8_t naive(int32_t pic, int x, int y, int rx, int ry, int ch) {
        const SurfRec* p = DXGLsurf(pic);
        // The ranges exclude their end and are cut at the picture's edges. At x = 0 with radius 1
        // just two columns count, and the divisor shrinks with them.
        const int x0 = std::max(x - rx, 0), x1 = std::min(x + rx + 1, p->width);
        const int y0 = std::max(y - ry, 0), y1 = std::min(y + ry + 1, p->height);
        uint32_t sum = 0;
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) sum += px(pic, xx, yy)[ch];
        // The filter's rounding has to be copied, since a true division can differ by one. For
        // nine pixels summing to 90 the factor is 1864135, and the shifted product is 9, not 10.
        // The product fits 32 bits, as it cannot exceed 255 x 2^24.
        const uint32_t recip = uint32_t(16777216 / ((y1 - y0) * (x1 - x0)));
        return uint8_t((sum * recip) >> 24);
    }
};

TEST_F(Blur, BoxBlurAgainstNaiveSums) {
    ASSERT_TRUE(magick(40, "blurpic",
                       "-size 61x37 xc:gray -seed 11 +noise Random -alpha set -channel A -fx 'rand()' +channel"));
    makeTable(40, 41);
    ASSERT_EQ(DXGLcreateSurf(42, 61, 37, 0), 1);
    // Besides ordinary boxes, these cover blurs along one axis, a radius wider than the picture,
    // and a negative radius, which counts as 0.
    const int radii[][2] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {0, 7}, {100, 3}, {-4, 2}};
    for (const auto& r : radii) {
        int32_t prm[2] = {r[0], r[1]};
        ASSERT_EQ(DXGLblurFilter(2, 42, 41, prm, 2), 1);
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 61; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(px(42, x, y)[ch], naive(40, x, y, std::max(r[0], 0), std::max(r[1], 0), ch))
                        << r[0] << "," << r[1] << " at " << x << "," << y << " lane " << ch;
        // A one-pixel box has the factor 2^24, which the shift undoes exactly, so radius 0 must
        // return the picture bit for bit, alpha included.
        if (r[0] == 0 && r[1] == 0) {
            for (int y = 0; y < 37; ++y)
                for (int x = 0; x < 61; ++x) ASSERT_EQ(pixel(42, x, y), pixel(40, x, y));
        }
    }
    int32_t prm[2] = {1, 1};
    EXPECT_EQ(DXGLblurFilter(2, 41, 41, prm, 2), 0);  // the table onto itself
    // A 60-wide picture needs a table 4 x 61 = 244 wide, while slot 41 is 248 wide.
    ASSERT_EQ(DXGLcreateSurf(43, 60, 37, 0), 1);
    EXPECT_EQ(DXGLblurFilter(2, 43, 41, prm, 2), 0);  // a table of another size
}

TEST_F(Blur, TwoPixelsBecomeTheirMean) {
    ASSERT_EQ(DXGLcreateSurf(50, 2, 1, 0), 1);
    setPixel(50, 0, 0, 10), setPixel(50, 1, 0, 20);
    makeTable(50, 51);
    ASSERT_EQ(DXGLcreateSurf(52, 2, 1, 0), 1);
    // Radius 1 across and 0 down, so both clipped boxes hold the same two pixels: 30 x 8388608 >>
    // 24 = 15.
    int32_t prm[2] = {1, 0};
    ASSERT_EQ(DXGLblurFilter(2, 52, 51, prm, 2), 1);
    EXPECT_EQ(pixel(52, 0, 0), 15u);
    EXPECT_EQ(pixel(52, 1, 0), 15u);
}

TEST_F(Blur, PicturesPastTheReciprocalTableAreRefused) {
    ASSERT_EQ(DXGLcreateSurf(53, 1024, 2, 0), 1);
    // Building the 4100 x 3 table succeeds; it is the blur pass that refuses this size.
    makeTable(53, 54);
    ASSERT_EQ(DXGLcreateSurf(55, 1024, 2, 0), 1);
    int32_t prm[2] = {1, 1};
    EXPECT_EQ(DXGLblurFilter(2, 55, 54, prm, 2), 0);
}

TEST_F(Blur, MapDrivenBlurAgainstADirectComputation) {
    ASSERT_TRUE(magick(60, "dofpic", "-seed 5 -size 40x30 plasma:"));
    // The gradient runs from white at the top to black at the bottom, so the radius changes from
    // row to row but not along a row.
    ASSERT_TRUE(magick(61, "dofmap", "-size 50x40 gradient:white-black"));
    makeTable(60, 62);
    ASSERT_EQ(DXGLcreateSurf(63, 40, 30, 0), 1);
    // The struct and the array below must hold the same ten numbers in the same order: one feeds
    // the radius function, the other the filter.
    const DepthBlur p{61, 6, 4, 128, 0, 6, 30, 40, 20, 50};
    int32_t prm[10] = {61, 6, 4, 128, 0, 6, 30, 40, 20, 50};
    ASSERT_EQ(DXGLblurFilter(3, 63, 62, prm, 10), 1);
    int radiiSeen = 0, last = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int v = px(61, 6 + x, 4 + y)[0];
            // Map values from 98 to 147 are in the sharp band and get radius 0.
            const int lo = 128 - 30, hi = 128 + 20;
            int r;
            // The radius grows over 40 map values below the band and 50 above it, up to 6. For
            // example, 78 gives 6 x 20 / 40 = 3, and 173 gives 25 x 6 / 50 = 3.
            if (v < lo - 40) r = 6;
            else if (v < lo) r = 0 + 6 * (lo - v) / 40;
            else if (v < hi) r = 0;
            else if (v < hi + 50) r = (v - hi) * 6 / 50;
            else r = 6;
            ASSERT_EQ(DXGLdepthRadius(p, v), r);
            // This counts changes of radius in scan order, not distinct radii, and guards against
            // a map that exercises hardly any of the ramps.
            if (r != last) ++radiiSeen, last = r;
            for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(px(63, x, y)[ch], naive(60, x, y, r, r, ch)) << x << "," << y;
        }
    EXPECT_GT(radiiSeen, 5);
    // A map that does not reach past the destination from (mapX, mapY) is refused.
    int32_t off[10] = {61, 11, 4, 128, 0, 6, 30, 40, 20, 50};
    // Destination column 39 would read map column 11 + 39 = 50, one past the last.
    EXPECT_EQ(DXGLblurFilter(3, 63, 62, off, 10), 0);
    EXPECT_EQ(DXGLblurFilter(3, 61, 62, prm, 10), 0);  // dst is the map
}

}  // namespace

#include "graphics/camera.h"
#include "graphics/display_reset.h"
#include "graphics/effect_commands.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/script_state.h"

namespace {

// Runs a command's handler on integer arguments, as the interpreter does.
void command(std::string_view name, std::initializer_list<int32_t> args) {
    // The arguments are pushed and the depth is then lowered again before the handler runs; the
    // cursor carries their count. That count is narrowed to 8 bits, so it must stay below 128. The
    // name must be a known command, because its index is used as it comes.
    gScript.argStack.depth = 0;
    gScript.args = &gScript.argStack;
    for (int32_t a : args) SCRpushInt(a);
    const int32_t n = int32_t(args.size());
    gScript.argStack.depth -= n;
    ArgCursor c{0, int8_t(n), 0, 0};
    gScrHandlers[size_t(SCRcommandIndex(name))](c);
    gScript.argStack.depth = 0;
}

// Kept at namespace scope so that the hook, a lambda without captures, can write to it.
std::array<uint8_t, kThumbBytes> gStored;

TEST_F(Effects, ScrSnapSixteenFillsBufferAAndTheSnapshotThumbnail) {
    // Binding comes first, because the command helper looks the handler up in the table.
    DXGLbindEffectCommands();
    const GraphicsHooks saved = gGraphicsHooks;
    gGraphicsHooks.storeSnapshotThumb = [](const uint8_t* d) { std::copy_n(d, kThumbBytes, gStored.begin()); };
    ASSERT_TRUE(magick(10, "noise", kNoise));
    gStored.fill(0);
    command("ScrSnap", {16, 10});
    std::vector<uint8_t> direct(kThumbBytes);
    ASSERT_EQ(DXGLmakeThumbnail(direct.data(), 10, 100, 75, 2, 2), 1);
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), gGraphics.thumbA.begin()));
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), gStored.begin()));
    // 17 fills B alone; 0 picks the save code's source.
    gStored.fill(0);
    // The stored copy was cleared just before, so a call of the snapshot hook by mode 17 would
    // leave its bytes there.
    command("ScrSnap", {17, 10});
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), gGraphics.thumbB.begin()));
    EXPECT_EQ(gStored[0], 0);
    command("ScrSnap", {0, 1001});
    EXPECT_EQ(gGraphics.thumbSource, 1001);
    // 32 draws A back.
    ASSERT_EQ(DXGLcreateSurf(11, 100, 75, 0), 1);
    command("ScrSnap", {32, 11, 0, 0});
    // Pixel (99, 74) is the thumbnail's last, and its third byte is the buffer's last: (74 x 100 +
    // 99) x 3 + 2 = 22499.
    EXPECT_EQ(px(11, 99, 74)[2], gGraphics.thumbA[kThumbBytes - 1]);
    gGraphicsHooks = saved;
}

TEST_F(Effects, ColFilterPresetsThroughTheCommand) {
    DXGLbindEffectCommands();
    ASSERT_EQ(DXGLcreateSurf(20, 2, 1, 0), 1);
    setPixel(20, 0, 0, 0xFF808080u);  // grey 128
    setPixel(20, 1, 0, 0xFF204060u);
    // No curve numbers are passed: 17 brings its own. The low four bits of 17 are 1, so the pixel
    // is averaged to grey first.
    command("ColFilter", {20, 20, 255, 17});
    EXPECT_EQ(pixel(20, 0, 0), 0xFF80695Au);  // red 128, green 105, blue 90
    command("ColFilter", {20, 20, 255, 1});
    // The filter works in place, so this call averages the sepia result rather than the first
    // grey: 323 / 3 = 107.
    const uint32_t g = (0x5A + 0x69 + 0x80) / 3;
    EXPECT_EQ(pixel(20, 0, 0), 0xFF000000u | g << 16 | g << 8 | g);
    // Mode 16 keeps its low four bits: colour mode 0 with the curves given.
    command("ColFilter", {20, 20, 255, 16, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0});
    // The first curve is 255 everywhere and the other two are 0 everywhere. In mode 0 the first is
    // blue, so the pixel turns pure blue whatever the earlier calls left.
    EXPECT_EQ(pixel(20, 1, 0), 0xFF0000FFu);
}

TEST_F(Effects, DisplayResetAppliesTheFieldOfViewAndCameraAgain) {
    DXGLsetProjection(0, 0, 1, 1, 2000);
    DXGLsetFov(0.25f);
    DXGLsetCamera(1, 2, 3, 20, 0.5f, 0.7f, 0.1f);
    const Mat4 proj = gGraphics.projection, view = gGraphics.viewMatrix;
    // Both matrices are blanked so that a match after the reset cannot be a leftover; the reset
    // has to set them again.
    gGraphics.projection = Mat4{};
    gGraphics.viewMatrix = Mat4{};
    ASSERT_EQ(DXGLresetDevice(800, 600, 32, 0x300), 1);
    EXPECT_EQ(gGraphics.projection.m, proj.m);
    EXPECT_EQ(gGraphics.viewMatrix.m, view.m);
}

}  // namespace
