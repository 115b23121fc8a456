// Effect tables and effects as a game sees them: compiled scripts run on the headless
// runtime, read back from the dumped variables and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

using testkit::kIdle;

testkit::GameRun play(const std::string& script, int frames, bool frame) {
    testkit::Game g;
    g.source(":start\n" + script + kIdle);
    return g.play({.frames = frames, .frame = frame});
}

TEST(E2eEffectTables, RasterEntriesTakeTheVariablesValues) {
    // The entry's fields are the low 16 bits of the variables named, read back signed.
    const auto r = play(
        "RstExAlloc 3, 4\n@100 = 1234\n@101 = -5\n@102 = 70000\nRstExSet 3, 1, 100, 101, 102\n"
        "RstExGet 3, 1, 200, 201, 202\nRstExGet 3, 0, 203, 204, 205\n",
        2, false);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[200], 1234);
    EXPECT_EQ(r.vars[201], -5);
    EXPECT_EQ(r.vars[202], 4464);
    // The entry before is left as allocated.
    EXPECT_EQ(r.vars[203], 0);
    EXPECT_EQ(r.vars[204], 0);
    EXPECT_EQ(r.vars[205], 0);
}

TEST(E2eEffectTables, ARasterFilledFromVariablesShiftsItsRows) {
    // A white 8 x 4 picture through the raster effect on a black page: row 1 takes the entry
    // set from @100 (shift 40, key 7), every other row an empty entry.
    const auto r = play(
        "SMake 1, 800, 600\nSFillR 1, 0, 0, 800, 600, 0xFF000000\nCMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\n"
        "CShow 0, 1\nSMake 2, 8, 4\nSFillR 2, 0, 0, 8, 4, 0xFFFFFFFF\nRstExAlloc 3, 4\n@100 = 40\n@101 = 0\n"
        "@102 = 7\nRstExSet 3, 1, 100, 101, 102\nCMake 1, 2, 0, 0, 8, 4, 100, 200, 0, 10\nCExtDraw 1, 22\n"
        "CExtPrm 1, 1, 3\nCExtPrm 1, 2, 0\nCExtPrm 1, 3, -100\nCExtPrm 1, 4, 100\nCExtPrm 1, 5, 1\n"
        "CExtPrm 1, 6, 100\nCShow 1, 1\n",
        3, true);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame) << r.output;
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t left = row == 1 ? 140 : 100;
        EXPECT_EQ(r.count(0xFFFFFF, 0, 200 + row, 800, 201 + row), 8) << row;
        EXPECT_EQ(r.count(0xFFFFFF, left, 200 + row, left + 8, 201 + row), 8) << row;
    }
}

TEST(E2eEffectTables, AFineMosaicOverTheWholeScreenFillsEveryCell) {
    // One-pixel cells, each picking among 5 x 5 samples of a picture in two shades of green,
    // over a black page: every pixel of the screen is filled with one of them.
    const auto r = play(
        "SMake 1, 800, 600\nSFillR 1, 0, 0, 800, 600, 0xFF000000\nCMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\n"
        "CShow 0, 1\nSMake 2, 800, 600\nSFillR 2, 0, 0, 800, 600, 0xFF00C000\nSFillR 2, 0, 0, 800, 300, "
        "0xFF00FF00\nCMake 1, 2, 0, 0, 800, 600, 0, 0, 0, 10\nCExtDraw 1, 20\nCExtPrm 1, 0, 2\n"
        "CExtPrm 1, 3, 1\nCExtPrm 1, 4, 1\nCExtPrm 1, 5, 1\nCExtPrm 1, 7, -2\nCExtPrm 1, 8, -2\n"
        "CExtPrm 1, 9, 5\nCExtPrm 1, 10, 5\nCExtPrm 1, 11, 1\nCExtPrm 1, 12, 1\nCShow 1, 1\n",
        3, true);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame) << r.output;
    ASSERT_EQ(r.frame.width, 800);
    ASSERT_EQ(r.frame.height, 600);
    const int32_t green = r.frame.countIf([](uint32_t c) { return c == 0x00FF00 || c == 0x00C000; }, 0, 0, 800, 600);
    EXPECT_EQ(green, 800 * 600);
    // Far from the seam each cell's samples are all of one shade.
    EXPECT_EQ(r.count(0x00FF00, 0, 0, 800, 297), 800 * 297);
    EXPECT_EQ(r.count(0x00C000, 0, 303, 800, 600), 800 * 297);
}

TEST(E2eEffectTurns, ASmallPictureEnlargedAndTurnedCoversItsArea) {
    // A 2 x 2 picture of four colours at 15 times its size, turned about its middle by four
    // angles over a black page: every pixel more than two pixels inside the turned square
    // shows the picture, its lower edges as well.
    const int32_t angles[] = {2048, 6144, 10240, 14336};
    std::string script =
        "SMake 1, 800, 600\nSFillR 1, 0, 0, 800, 600, 0xFF000000\nCMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\n"
        "CShow 0, 1\nSMake 2, 2, 2\nSFillR 2, 0, 0, 1, 1, 0xFFFF0000\nSFillR 2, 1, 0, 1, 1, 0xFF00FF00\n"
        "SFillR 2, 0, 1, 1, 1, 0xFF0000FF\nSFillR 2, 1, 1, 1, 1, 0xFFFFFFFF\n";
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        script += "CMake " + n + ", 2, 0, 0, 2, 2, " + std::to_string(100 + 150 * k) + ", 200, 0, 10\nCReduct " + n +
                  ", 15, 1\nCExtDraw " + n + ", 3\nCExtPrm " + n + ", 1, " + std::to_string(angles[k]) + "\nCExtPrm " +
                  n + ", 2, 1\nCExtPrm " + n + ", 3, 1\nCShow " + n + ", 1\n";
    }
    const auto r = play(script, 3, true);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame) << r.output;
    for (int k = 0; k < 4; ++k) {
        // The square (100 + 150k, 200) .. + 30 turned about its middle.
        const double a = angles[k] * 2 * std::numbers::pi / 65536, c = std::cos(a), s = std::sin(a);
        const double mx = 100 + 150 * k + 15, my = 215;
        int32_t inside = 0, shown = 0;
        for (int32_t y = 170; y < 260; ++y)
            for (int32_t x = int32_t(mx) - 45; x < int32_t(mx) + 45; ++x) {
                const double X = x + 0.5 - mx, Y = y + 0.5 - my;
                const double u = X * c + Y * s, v = -X * s + Y * c;
                if (std::abs(u) >= 13 || std::abs(v) >= 13) continue;
                ++inside;
                shown += r.pixel(x, y) != 0;
            }
        EXPECT_GT(inside, 600) << angles[k];
        EXPECT_EQ(shown, inside) << angles[k];
    }
}

}  // namespace
