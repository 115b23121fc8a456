// A load starts the saved page afresh: the game's own saves load whatever values the
// character commands took, and no loop count or reserved jump of the page the load left
// goes on on the loaded one. Variables from 2,000 on are not saved, so they tell what the
// run did after the load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

using testkit::kCountedIdle;
const std::string kHead = ":start\nIFileSet 0, \"_system.gks\"\nIPageInit\n";

// A listed character draws from or onto a surface number the commands take as given; the
// game saves page 5 with it and a later run loads that save.
TEST(E2eLoadFreshPage, ASaveOfACharacterWithAnySurfaceNumberLoads) {
    for (const char* surface : {"CSurf 900, 2000", "CSurf 900, -2", "CDrawSurf 900, 5000", "CDrawSurf 900, -7"}) {
        SCOPED_TRACE(surface);
        testkit::Game g;
        g.source(kHead + "IChrSet 900\nIFileChk 1, 2100\nIf @2101 > 0 \"load\"\nSMake 6, 8, 8, 0\n" +
                 "CMake 900, 6, 0, 0, 8, 8, 0, 0\n" + surface + "\nWait 1\n@20 = 5\nIPageStart 5\n@21 = @21 + 1\n" +
                 "If @2101 > 0 \"idle\"\nISave 1\nJump \"idle\"\n:load\nILoad 1\nWait 1\n@2203 = 1\n" + kCountedIdle);
        auto r = g.play({.frames = 6});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(std::filesystem::exists(g.home() / "Save" / "ZN4P_s01.dat"));
        r = g.play({.frames = 8, .prefix = "GSX_DEBUG_OUT=1 "});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Load refused"), std::string::npos) << r.output;
        EXPECT_EQ(r.vars[21], 1);  // page 5 ran again from its start
        EXPECT_EQ(r.vars[20], 5);
        EXPECT_EQ(r.vars[2203], 0);
        EXPECT_GT(r.vars[2300], 2);
    }
}

// Page 5 runs its body five times through Loop; a kept task loads the page's save during
// the third pass. The loaded page counts its five passes again.
TEST(E2eLoadFreshPage, ALoadedPageCountsItsLoopAfresh) {
    testkit::Game g;
    g.source(kHead + "ISChrSet 950\nCMake 950, 0, 0, 0, 1, 1, 0, 0\nCAnime 950, \"menu\"\n" +
             "IPageStart 5\nIf @2250 > 0 \"body\"\nISave 1\n:body\n@2210 = @2210 + 1\nWait 1\nLoop 5, \"body\"\n" +
             "@2220 = @2220 + 1\n" + kCountedIdle +
             ":menu\nIf @2210 == 3 \"doload\"\nWait 1\nJump \"menu\"\n"
             ":doload\n@2250 = 1\nILoad 1\n:rest\nWait 1\nJump \"rest\"\n");
    const auto r = g.play({.frames = 40});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[2250], 1);
    EXPECT_EQ(r.vars[2210], 8);  // three passes before the load, five after
    EXPECT_EQ(r.vars[2220], 1);
    EXPECT_GT(r.vars[2300], 2);
}

// The main task reserves a jump after the save and then loads it: the loaded page's WaitR
// waits and goes on, as it would in a run that never reserved.
TEST(E2eLoadFreshPage, AJumpReservedBeforeALoadIsDroppedByIt) {
    testkit::Game g;
    g.source(kHead + "IPageStart 5\nIf @2250 > 0 \"loaded\"\n@2250 = 1\nISave 1\n" +
             "ReserveJump 1, -1, \"\", \"elsewhere\"\nILoad 1\nWait 5\n"
             ":loaded\nWaitR 1\n@2260 = @2260 + 1\n" +
             kCountedIdle + ":elsewhere\n@2270 = @2270 + 1\nJump \"idle\"\n");
    const auto r = g.play({.frames = 12});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[2250], 1);
    EXPECT_EQ(r.vars[2260], 1);
    EXPECT_EQ(r.vars[2270], 0);
    EXPECT_GT(r.vars[2300], 2);
}

}  // namespace
