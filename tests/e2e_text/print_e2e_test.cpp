// SPrintf through the runtime binary: a score, a name stored in variables, a literal and a
// variable reference printed onto a panel shown by a character, against a golden frame
// (IPA fonts pinned; checked by eye; GSX_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/game_run.h"
#include "testkit/golden.h"
#include "testkit/idle_loop.h"

namespace {

testkit::GameRun play(const std::string& body, int passes) {
    testkit::Game g;
    g.file("_system.gks", body);
    return g.play({.frames = passes, .vars = false, .frame = true});
}

// Gothic 20 x 10 for code 24; a dark page, a light 400 x 120 panel (surface 30, character 30) at (100, 100).
const std::string kSetUp =
    ":start\n"
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF203040\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 30, 400, 120\nSFillR 30, 0, 0, -1, -1, 0xFFE0E0C0\n"
    "CMake 30, 30, 0, 0, 400, 120, 100, 100, 0, 10\nCShow 30, 1\n";
using testkit::kIdle;

TEST(E2ePrint, SPrintfComposesScriptValuesOntoAPanel) {
    testkit::pinFonts("ipa");
    const std::string script = kSetUp +
                               "@10 = 4321\nRegSetStr 20, 4, \"\x96\xBC\x91\x4F\"\n@5 = 20\n"  // 名前
                               "SPrintf 30, 300, 30, 10, 10, 24, -1, -1, 0, -1, -1, 0, -1, "
                               "\"Score %6d%% %s\", @10, 20\n"
                               "SPrintf 30, 380, 60, 10, 50, 24, -1, 24, 0, -1, -1, 0, -1, "
                               "\"%s/%s %#x|%-4c|\\n%u\", \"lit\", @5, 255, 0x41, -1\n"
                               "CUpdate 30\n" +
                               kIdle;
    const testkit::GameRun f = play(script, 12);
    ASSERT_EQ(f.status, 0) << f.output;
    ASSERT_TRUE(f.frame);
    // The panel keeps its colour around the text (the key never lands) and ink is black.
    EXPECT_EQ(f.pixel(105, 105), 0xE0E0C0u);
    EXPECT_EQ(f.pixel(499, 219), 0xE0E0C0u);
    int32_t ink = 0;
    for (int32_t y = 100; y < 220; ++y)
        for (int32_t x = 100; x < 500; ++x) ink += f.pixel(x, y) == 0;
    EXPECT_GT(ink, 200);

    testkit::expectGolden(f.frame, f.png, testkit::sourceDir() / "tests" / "data" / "text" / "sprintf_frame.png");
}

// A box far taller than the screen, as a credits roll uses, prints its first line.
TEST(E2ePrint, SPrintfPrintsIntoABoxTallerThanTheScreen) {
    testkit::pinFonts("ipa");
    const std::string script = kSetUp +
                               "SMake 31, 400, 600\nSFillR 31, 0, 0, -1, -1, 0xFFE0E0C0\n"
                               "SPrintf 31, 400, 2100, 10, 450, 24, -1, -1, 0, -1, -1, 0, -1, \"Credits\"\n"
                               "CMake 31, 31, 0, 400, 400, 120, 100, 300, 0, 11\nCShow 31, 1\n" +
                               kIdle;
    const testkit::GameRun f = play(script, 12);
    ASSERT_EQ(f.status, 0) << f.output;
    ASSERT_TRUE(f.frame);
    int32_t ink = 0, outside = 0;
    for (int32_t y = 300; y < 420; ++y)
        for (int32_t x = 100; x < 500; ++x) (y >= 350 && y < 380 ? ink : outside) += f.pixel(x, y) == 0;
    EXPECT_GT(ink, 100);  // the line at 450 of the surface, 50 rows into the view
    EXPECT_EQ(outside, 0);
}

}  // namespace
