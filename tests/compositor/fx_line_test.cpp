// Effects 6 and 7: the line's scanned rectangle and coverage, its strength by alpha mode,
// and the polyline's points, turn and record handling.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

#include "compositor/blt.h"
#include "compositor/fx_line_shade.h"
#include "fx_support.h"

namespace {

using fxt::px;

class FxLine : public ::testing::Test {
protected:
    // Alpha and tone 255 with mode 0 give the line its full colour, so a test changes just the
    // field it is about. StrengthByAlphaMode also calls this between its cases.
    void SetUp() override {
        fxt::resetState();
        tables_ = {};
        ch_ = CharRec{};
        ch_.alpha = 255;
        ch_.tone = 255;
        ch_.alphaMode = 0;
        fxt::createSurf(2, 32, 32);
        fxt::fillRect(2, nullptr, kBack);
    }
    void TearDown() override { fxt::resetState(); }
    // p holds an unused leading slot, the colour, x0, y0, x1, y1, the width and two end
    // extensions. The call gets q + 1, which skips the leading slot, and the rest of q stays zero.
    // With no clip the whole surface is open; with no add the tone add is zero.
    int32_t line(const int32_t (&p)[9], const RECT* clip = nullptr, const int32_t* add = nullptr) {
        const int32_t f[4] = {}, zero[4] = {};
        int32_t q[19] = {};
        std::memcpy(q, p, sizeof p);
        const RECT all{0, 0, 32, 32};
        return BLTfxLine(fxt::bltCall(2, nullptr, clip ? clip : &all, f, 0, nullptr, nullptr, f, 0, q + 1,
                                      add ? add : zero, 0xFFFFFF, &ch_));
    }
    // The rows and columns whose pixels changed.
    static constexpr uint32_t kBack = 0x80402010;
    CharRec ch_;
    fxt::Tables tables_;
};

TEST_F(FxLine, HorizontalWidthFour) {
    // Tone add 1 in blue marks every scanned pixel, coverage 0 included.
    const int32_t add[4] = {1, 0, 0, 0};
    EXPECT_EQ(line({0, int32_t(0xFFFFFFFF), 0, 10, 10, 10, 4, 0, 0}, nullptr, add), 1);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // The scanned rectangle is larger than the line: rows 7 and 8 and columns 10 and 11
            // have coverage 0 but still get the tone add. Full coverage is four rows by ten
            // columns, where white plus 1 must stay at 255 and not wrap.
            const bool scanned = y >= 7 && y <= 12 && x >= -1 && x <= 11;
            const bool full = y >= 9 && y <= 12 && x >= 0 && x <= 9;
            const uint32_t v = px(2, x, y);
            SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y << " " << std::hex << v);
            if (!scanned) EXPECT_EQ(v, kBack);
            else if (full) EXPECT_EQ(v, 0xFFFFFFFFu);
            else EXPECT_EQ(v, kBack + 1);
        }
}

TEST(FxLineShade, EveryCoverageMatchesThePixelFormula) {
    // Strengths and destination factors of every sign and size, tone adds that saturate.
    fxt::Rng r(61);
    // The last two values need more than 32 bits, so strengths must be carried in 64 bits all the
    // way through.
    const int64_t far[6] = {0, 255, -255, 1000000007, -2147483648LL * 255, int64_t(2147483647) * 2147483647 / 255};
    for (int round = 0; round < 400; ++round) {
        const uint32_t colour = r.bits();
        const int64_t k = r.in(0, 3) == 0 ? far[r.in(0, 5)] : r.in(-300, 300);
        const int64_t dF = r.in(0, 3) == 0 ? far[r.in(0, 3)] : r.in(-300, 600);
        int32_t add[4];
        for (int32_t& a : add) a = r.in(0, 4) == 0 ? int32_t(r.bits()) >> r.in(0, 20) : r.in(-20, 20);
        // One shade serves 300 pixels, so the test also shows that its results do not depend on
        // the pixels asked for earlier.
        fx::LineShade shade(colour, k, dF, add);
        for (int n = 0; n < 300; ++n) {
            // The first 256 pixels go through each coverage once; the other 44 ask again for
            // random ones over new destinations.
            const int32_t c = n < 256 ? n : r.in(0, 255);
            const uint32_t d = r.bits();
            ASSERT_EQ(shade.pixel(c, d), BLTlinePixel(colour, d, c, k, dF, add))
                << "round " << round << " coverage " << c << " strength " << k << " factor " << dF;
        }
    }
}

TEST_F(FxLine, NothingDrawnCases) {
    // In the last case the line is 10 long and the extensions add -6 and -4, which leaves 0.
    // Drawing nothing still counts as success and returns 1.
    const int32_t cases[][9] = {
        {0, -1, 5, 5, 5, 5, 3, 0, 0},     // end equals start
        {0, -1, 5, 5, 15, 5, 0, 0, 0},    // width 0
        {0, -1, 5, 5, 15, 5, -3, 0, 0},   // negative width
        {0, -1, 5, 5, 15, 5, 3, -6, -4},  // extensions eat the length
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line(c), 1);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(px(2, x, y), kBack);
    }
}

TEST_F(FxLine, StrengthByAlphaMode) {
    // Full coverage pixel (3, 11) of the horizontal line, colour (200, 100, 50, 255).
    struct Case {
        // With tone 127 the colour (200, 100, 50, 255) becomes (100, 50, 25, 127), and nothing of
        // the background shows through.
        int32_t mode, alpha, tone;
        uint32_t want;
    } cases[] = {
        {0, 10, 255, 0xFF3264C8},   // mode 0: the colour, whatever the alpha
        {3, 10, 255, 0x00000000},   // mode 3 subtracts at full strength
        {0, 255, 127, 0x7F193264},  // tone scales the colour, alpha included
    };
    for (const auto& c : cases) {
        // This must come before the fields are set, because it replaces ch_ as well as repainting
        // the surface.
        SetUp();
        ch_.alphaMode = c.mode;
        ch_.alpha = c.alpha;
        ch_.tone = c.tone;
        line({0, int32_t(0xFF3264C8), 0, 10, 10, 10, 4, 0, 0});
        EXPECT_EQ(px(2, 3, 11), c.want) << c.mode << " " << c.tone;
    }
}

TEST_F(FxLine, ClippedRowsAndColumnsMatchTheWholeDraw) {
    fxt::Rng r(7);
    for (int32_t n = 0; n < 300; ++n) {
        const int32_t p[9] = {
            0,           int32_t(r.bits()), r.in(-40, 70), r.in(-40, 70), r.in(-40, 70), r.in(-40, 70),
            r.in(1, 12), r.in(-3, 5),       r.in(-3, 5)};
        // A tone add also changes pixels of coverage 0, so a clip that shifted the scanned
        // rectangle would show even outside the line itself.
        const int32_t add[4] = {r.in(-3, 3), 0, r.in(0, 2), 0};
        fxt::fillRect(2, nullptr, kBack);
        line(p, nullptr, add);
        fxt::copySurface(2, 3);
        fxt::fillRect(2, nullptr, kBack);
        const RECT clip{r.in(0, 16), r.in(0, 16), r.in(16, 32), r.in(16, 32)};
        line(p, &clip, add);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                // Clipping may only leave pixels out: inside, the values must equal the whole
                // draw, and outside, the background must be untouched.
                const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(px(2, x, y), in ? px(3, x, y) : kBack) << n << " at " << x << "," << y;
            }
    }
}

TEST_F(FxLine, FullRunsMatchThePixelByPixelScan) {
    // Every slope and width, extensions, clips, strengths and tone adds, onto random pixels.
    fxt::Rng r(13);
    fxt::createSurf(2, 96, 80);
    for (int32_t n = 0; n < 600; ++n) {
        const int32_t p[9] = {
            0,           int32_t(r.bits()), r.in(-30, 120), r.in(-30, 110), r.in(-30, 120), r.in(-30, 110),
            r.in(1, 60), r.in(-3, 9),       r.in(-3, 9)};
        int32_t add[4];
        // Three adds in four are 0; most of the others lie within 40 of it, and a few are large
        // enough to saturate a channel.
        for (int32_t& a : add) a = r.in(0, 3) ? 0 : r.in(0, 5) ? r.in(-40, 40) : int32_t(r.bits()) >> r.in(0, 16);
        ch_.alphaMode = r.in(0, 3) ? 0 : r.in(0, 4), ch_.alpha = r.in(0, 255),
        ch_.tone = r.in(0, 2) ? 255 : r.in(0, 300);
        const int32_t f[4] = {r.in(0, 1) ? 0 : r.in(0, 300)}, zero[4] = {};
        RECT clip{0, 0, 96, 80};
        if (r.in(0, 2) == 0) clip = RECT{r.in(-5, 40), r.in(-5, 40), r.in(40, 100), r.in(40, 90)};
        // The background has its own generator seeded with the case number, so filling it does not
        // shift the sequence that picks the lines.
        fxt::Rng fill{uint32_t(n)};
        fxt::fillRandom(fill, 2);
        fxt::copySurface(2, 3);
        int32_t q[19] = {};
        std::memcpy(q, p, sizeof p);
        const auto draw = [&](int32_t surf) {
            BLTfxLine(fxt::bltCall(surf, nullptr, &clip, f, 0, nullptr, nullptr, zero, 0, q + 1, add, 0xFFFFFF, &ch_));
        };
        // The switch stays as it was last set. Surface 3 is drawn pixel by pixel first, then full
        // runs are turned on for surface 2, which also leaves them on for later tests.
        fx::lineFullRuns(false);
        draw(3);
        fx::lineFullRuns(true);
        draw(2);
        ASSERT_EQ(fxt::firstDifference(2, 3), -1) << "case " << n;
    }
}

TEST_F(FxLine, AbsurdValuesStayInside) {
    fxt::Rng r(11);
    // Differences between such ends do not fit in 32 bits: INT32_MAX - INT32_MIN is 4294967295.
    const int32_t big[] = {INT32_MIN, INT32_MAX, -100000, 100000, 1 << 20, -(1 << 20), 0, 5};
    for (int32_t n = 0; n < 400; ++n) {
        int32_t p[9];
        for (auto& v : p) v = r.in(0, 1) ? big[r.in(0, 7)] : r.in(-50, 50);
        // The width is drawn again so that about two cases in three have an ordinary positive one;
        // otherwise many lines would end early on a width of 0 or less.
        p[6] = r.in(0, 2) ? r.in(1, 40) : big[r.in(0, 7)];
        EXPECT_EQ(line(p), 1);
    }
}

class FxPolyline : public FxLine {
protected:
    void points(std::initializer_list<std::array<float, 3>> pts) {
        // Fills table 4 with records of 24 bytes: the flags as an integer at byte 0, x and y as
        // floats at 4 and 8. The remaining 12 bytes are not written here.
        uint8_t* b = tables_.replace(4, uint32_t(pts.size() * 24));
        for (const auto& q : pts) {
            const int32_t flags = int32_t(q[0]);
            std::memcpy(b, &flags, 4);
            std::memcpy(b + 4, &q[1], 4);
            std::memcpy(b + 8, &q[2], 4);
            b += 24;
        }
    }
    int32_t poly(int32_t first, int32_t count, int32_t turn) {
        const int32_t f[4] = {}, zero[4] = {};
        // The table number 4 must match the one points() fills, since tables_.at(q[1]) looks the
        // records up by it. Then come the first record, the count, the turn, white and width 2.
        int32_t q[19] = {0, 4, first, count, turn, int32_t(0xFFFFFFFF), 2, 0, 0};
        const RECT all{0, 0, 32, 32};
        return BLTfxPolylineWith(
            fxt::told(fxt::bltCall(2, nullptr, &all, f, 0, nullptr, nullptr, f, 0, q + 1, zero, 0xFFFFFF, &ch_),
                      tables_.at(q[1])));
    }
    // The picture of the given lines (x0, y0, x1, y1), width 2.
    void expectLines(std::initializer_list<std::array<int32_t, 4>> lines) {
        // The polyline's picture is moved to surface 3 because line() draws on surface 2. So this
        // can be called once per poly(), and it takes ends in surface coordinates, with the
        // position, turn and scale already worked in.
        fxt::copySurface(2, 3);
        fxt::fillRect(2, nullptr, kBack);
        for (const auto& l : lines) line({0, int32_t(0xFFFFFFFF), l[0], l[1], l[2], l[3], 2, 0, 0});
        EXPECT_EQ(fxt::firstDifference(2, 3), -1);
    }
};

TEST_F(FxPolyline, QuarterTurnAboutThePosition) {
    ch_.x = 5;
    ch_.y = 6;
    points({{0, 0, 0}, {0, 10, 0}, {0, 10, 8}});
    // 16384 is a quarter, so 65536 makes a full turn. Turning comes before the position is added:
    // (-8, 10) plus (5, 6) gives (-3, 16), whose part left of the surface is clipped.
    EXPECT_EQ(poly(0, 3, 16384), 1);
    // (10, 0) turns to (0, 10) and (10, 8) to (-8, 10): clockwise on the screen.
    expectLines({{5, 6, 5, 16}, {5, 16, -3, 16}});
}

TEST_F(FxPolyline, SkipsEndsAndScales) {
    ch_.x = 2;
    ch_.y = 2;
    ch_.scaleX = 2.0f;
    // The first drawn point's end bit does not count; a skipped record does not break the
    // line; the end bit after a segment stops it.
    points({{1, 0, 0}, {-1, 50, 50}, {0, 5, 0}, {1, 5, 10}, {0, 0, 10}});
    // The count of 99 runs past the five records and does no harm. x is doubled before the
    // position is added, 5 * 2 + 2 = 12, while y is not: 10 + 2 = 12. The last record would draw
    // on to (2, 12) if the end bit were missed.
    EXPECT_EQ(poly(0, 99, 0), 1);
    expectLines({{2, 2, 12, 2}, {12, 2, 12, 12}});
}

TEST_F(FxPolyline, CountOneAndRecordsOutsideTheTable) {
    points({{0, 0, 0}, {0, 10, 10}});
    const uint32_t none = 0;
    (void)none;
    // The table has two records. A single point makes no segment, {1, 5} finds just the last
    // record, {2, 3} and {-5, 5} lie wholly outside, and INT32_MAX plus INT32_MAX would overflow
    // if added in 32 bits.
    for (auto [first, count] : {std::pair{0, 1}, {1, 5}, {2, 3}, {-5, 5}, {INT32_MAX, INT32_MAX}, {0, 0}}) {
        EXPECT_EQ(poly(first, count, 0), 1);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(px(2, x, y), kBack) << first << " " << count;
    }
    // A NaN or huge point is skipped; the others still join.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    points({{0, 0, 0}, {0, nan, 3}, {0, 1e30f, 0}, {0, 10, 0}});
    EXPECT_EQ(poly(0, 4, 0), 1);
    // Both bad points lie between good ones, so the line must run straight from the first record
    // to the last.
    expectLines({{0, 0, 10, 0}});
}

}  // namespace
