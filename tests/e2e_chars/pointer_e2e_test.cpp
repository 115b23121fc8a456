// The drawn mouse pointer through the runtime binary: it goes from the screen when it is
// hidden or its pictures go, and leaves no trail while overlays move.
#include <gtest/gtest.h>

#include <string>

#include "headless_game.h"
#include "testkit/testkit.h"

namespace {

constexpr uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000;

// A blue page (a base layer no other change redraws), a red 16 x 16 drawn pointer (hot spot at its corner), and `each`
// run every logic frame with @100 counting them (frame 64 is the second pass).
std::string pointerScene(const std::string& each) {
    return ":start\nSMake 1, 800, 600\nSFillR 1, 0, 0, 800, 600, 0xFF0000FF\n"
           "CMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\nCGroup 0, 0, 0\n"
           "CurCtrl 0, 0x101, \"arrow\"\nCurCtrl 0, 0x103, 0, 0, 0, 0, 16, 16, 0, 0, 100, -1\nMouse 255\n"
           "@100 = 0\n:L\n@100 = @100 + 1\n" +
           each + "Wait 1\nJump \"L\"\n";
}

void writeArrow(e2e::Game& g) {
    const auto r =
        testkit::run("mkdir -p '" + (g.dir / "Graph").string() + "' && convert -size 16x16 xc:'#ff0000' PNG32:'" +
                     (g.dir / "Graph" / "arrow.png").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
}

TEST(E2ePointer, AHiddenPointerLeavesTheScreen) {
    // Hidden in pass 4. The page under the pointer is painted back and shown in that pass;
    // with its pictures freed there is nothing to paint back from, and the page is redrawn
    // whole in the next pass.
    struct Case {
        const char* name;
        const char* atFrame66;
        int goneFrom;
    } cases[] = {{"Mouse -255", "Mouse -255\n", 4},
                 {"MouseReset", "MouseReset\n", 4},
                 {"freed", "SErase 998\nSErase 999\n", 5},
                 // The cursor's own surfaces are emptied: a missing picture leaves none.
                 {"CurCtrl with a missing picture", "CurCtrl 0, 0x101, \"missing\"\nMouse 255\n", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Game g;
        writeArrow(g);
        testkit::writeFile(g.dir / "_system.gks",
                           pointerScene(std::string("If2 @100 == 66\n") + c.atFrame66 + "EndIf\n"));
        const auto shown = g.run(3, "1 mouse 100 100\n");
        ASSERT_EQ(shown.status, 0) << shown.output;
        EXPECT_EQ(e2e::framePixel(shown.frame, 105, 105), kRed);
        for (int frames : {c.goneFrom, 7}) {
            const auto r = g.run(frames, "1 mouse 100 100\n");
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(e2e::framePixel(r.frame, 105, 105), kBlue) << frames;
        }
    }
}

TEST(E2ePointer, NoTrailWhileAnOverlayMoves) {
    e2e::Game g;
    writeArrow(g);
    // An overlay (5) that moves every frame, with a follower (6) keeping the page under it.
    testkit::writeFile(g.dir / "_system.gks",
                       pointerScene("If2 @100 == 1\nSMake 2, 40, 40\nSFillR 2, 0, 0, 40, 40, 0xFFFFFF00\n"
                                    "SMake 3, 40, 40\nCMake 5, 2, 0, 0, 40, 40, 0, 500, 0, 10\nCOvl 5, 1\n"
                                    "CShow 5, 1\nCMake 6, 3, 0, 0, 40, 40, 0, 500, 0, 5\nCOvl 6, 2, 5\nEndIf\n"
                                    "CPos 5, @100, 500\n"));
    const auto r = g.run(6, "1 mouse 100 100\n3 mouse 200 100\n4 mouse 300 100\n5 mouse 400 100\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(e2e::framePixel(r.frame, 105, 105), kBlue);
    EXPECT_EQ(e2e::framePixel(r.frame, 205, 105), kBlue);
    EXPECT_EQ(e2e::framePixel(r.frame, 305, 105), kBlue);
    EXPECT_EQ(e2e::framePixel(r.frame, 405, 105), kRed);
    EXPECT_EQ(e2e::framePixel(r.frame, 68 + 5, 505), 0xFFFFFF00u);  // the overlay at frame 68
}

}  // namespace
