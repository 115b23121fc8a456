// Background loads and display switches through the runtime binary on the headless host.
#include <gtest/gtest.h>

#include <string>

#include "../graphics/picture_files.h"
#include "testkit/game_run.h"

namespace {

// Three pictures queued at logic frame 64 (the second pass), one granted each frame; each is
// shown in the frame that sees it finished, and that frame is noted in 111-113.
std::string loadingScene() {
    std::string s = ":start\n@100 = 0\n:L\n@100 = @100 + 1\n";
    s += "If2 @100 == 64\nLoadPic 1, \"a\", 0x10000\nLoadPic 2, \"b\", 0x10000\nLoadPic 3, \"c\", 0x10000\nEndIf\n";
    s += "If2 @100 >= 64\nSAsyncCtrl 1, 1\nEndIf\n";
    for (int n = 1; n <= 3; ++n) {
        const std::string k = std::to_string(n);
        s += "SAsyncCtrl 2, 10" + k + ", " + k + "\nIf2 @10" + k + " == 1\nIf2 @11" + k + " == 0\n@11" + k +
             " = @100\nCMake " + k + ", " + k + ", 0, 0, 200, 600, " + std::to_string(200 * (n - 1)) +
             ", 0, 0, 0\nCShow " + k + ", 1\nEndIf\nEndIf\n";
    }
    return s + "Wait 1\nJump \"L\"\n";
}

TEST(E2eLoading, BackgroundLoadsFinishAtTheSameFrameEveryRun) {
    testkit::Game g;
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        testkit::writeFile(g.dir / "Graph" / (std::string(names[i]) + ".bmp"),
                           testpics::bmp24(200, 600, uint8_t(0x40 * (i + 1))));
    testkit::writeFile(g.dir / "_system.gks", loadingScene());
    std::string previous;
    for (int frames : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(frames);
        const auto first = g.play({.frames = frames, .frame = true}),
                   second = g.play({.frames = frames, .frame = true});
        ASSERT_EQ(first.status, 0) << first.output;
        ASSERT_FALSE(first.png.empty());
        EXPECT_EQ(first.png, second.png);
        EXPECT_EQ(first.vars, second.vars);
        // Pass 2 queues them; each later pass (one logic frame) collects one.
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(first.vars[size_t(110 + n)], 63 + frames - 1 >= 64 + n ? 64 + n : 0);
        if (frames > 2 && frames <= 5) {
            EXPECT_NE(first.png, previous);  // one more picture each pass
        }
        previous = first.png;
    }
}

// With drawing off, the present at the end of a display switch shows nothing and that is no
// failure: the display is not reset, and the image cache keeps its pictures.
TEST(E2eLoading, ADisplaySwitchWhileDrawingIsOffResetsNothing) {
    testkit::Game g;
    testkit::writeFile(g.dir / "Graph" / "a.bmp", testpics::bmp24(100, 100, 0x40));
    testkit::writeFile(g.dir / "_system.gks",
                       ":start\nSCashCtrl 99, 0, 0, 0, 1048576, 0, 1048576\nLoadPic 1, \"a\"\nForceNoDraw 1\n"
                       ":L\nSCashCtrl 100, 256, 257\nWait 1\nJump \"L\"\n");
    const auto r = g.play({.frames = 6, .input = "2 key down 0x1C alt\n3 key up 0x1C\n", .frame = true});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[31], 1);  // the switch happened
    EXPECT_EQ(r.vars[100], 40000);
}

}  // namespace
