// The drawn mouse pointer through the runtime binary: it goes from the screen when it is
// hidden or its pictures go, and leaves no trail while overlays move.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testkit/game_run.h"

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

void writeArrow(const testkit::Game& g) {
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
        testkit::Game g;
        writeArrow(g);
        testkit::writeFile(g.dir / "_system.gks",
                           pointerScene(std::string("If2 @100 == 66\n") + c.atFrame66 + "EndIf\n"));
        const auto shown = g.play({.frames = 3, .input = "1 mouse 100 100\n", .frame = true});
        ASSERT_EQ(shown.status, 0) << shown.output;
        EXPECT_EQ(shown.frame.argb(105, 105), kRed);
        for (int frames : {c.goneFrom, 7}) {
            const auto r = g.play({.frames = frames, .input = "1 mouse 100 100\n", .frame = true});
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.frame.argb(105, 105), kBlue) << frames;
        }
    }
}

std::string hex(uint32_t v) {
    char b[11];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// The first place where two frames differ, or "" when they are equal.
std::string firstDifference(const testkit::Frame& a, const testkit::Frame& b) {
    const std::vector<uint32_t>&pa = a.pixels, &pb = b.pixels;
    if (pa.size() != 800u * 600u || pb.size() != pa.size()) return "a frame does not decode";
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i] != pb[i])
            return "(" + std::to_string(i % 800) + ", " + std::to_string(i / 800) + "): " + hex(pa[i]) + " against " +
                   hex(pb[i]);
    return "";
}

TEST(E2ePointer, NoTrailWhileAnOverlayMoves) {
    // An overlay (5) that moves one pixel every frame, with a follower (6) keeping the page
    // under it, and a small base layer (1) away from both. The last frame must equal that of
    // the same scene with the overlay standing at its last place from the start.
    const std::string setup =
        "If2 @100 == 1\nSMake 2, 40, 40\nSFillR 2, 0, 0, 40, 40, 0xFFFFFF00\nSMake 3, 40, 40\n"
        "SMake 4, 10, 10\nSFillR 4, 0, 0, 10, 10, 0xFF00FF00\nCMake 1, 4, 0, 0, 10, 10, 700, 300, 0, 0\n"
        "CShow 1, 1\nCGroup 1, 0, 0\n"
        "CMake 5, 2, 0, 0, 40, 40, 0, 500, 0, 10\nCOvl 5, 1, 0\nCShow 5, 1\n"
        "CMake 6, 3, 0, 0, 40, 40, 0, 500, 0, 5\nCOvl 6, 2, 5\nEndIf\n";
    const char* walk = "1 mouse 100 100\n3 mouse 200 100\n4 mouse 300 100\n5 mouse 400 100\n";
    // The pointer on the overlay, a pixel behind it each frame.
    const char* ride = "1 mouse 70 510\n2 mouse 71 510\n3 mouse 72 510\n4 mouse 73 510\n5 mouse 74 510\n";
    struct Case {
        const char* name;
        const char* each;
        const char* input;
        int32_t pointerX, pointerY;
        int32_t leftX, leftY;  // a place the pointer left
        uint32_t left;         // what shows there
    } cases[] = {{"only the overlay changes", "", walk, 400, 100, 305, 105, kBlue},
                 // Every frame then redraws a base layer, and only that one.
                 {"a base layer elsewhere changes too", "CUpdate 1\n", walk, 400, 100, 305, 105, kBlue},
                 {"the pointer rides on the overlay", "", ride, 74, 510, 73, 515, 0xFFFFFF00u},
                 {"the pointer rides while a base layer changes", "CUpdate 1\n", ride, 74, 510, 73, 515, 0xFFFFFF00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Game moving, still;
        writeArrow(moving);
        writeArrow(still);
        testkit::writeFile(moving.dir / "_system.gks", pointerScene(setup + "CPos 5, @100, 500\n" + c.each));
        testkit::writeFile(still.dir / "_system.gks", pointerScene(setup + "CPos 5, 68, 500\n" + c.each));
        const auto r = moving.play({.frames = 6, .input = c.input, .frame = true}),
                   fresh = still.play({.frames = 6, .input = c.input, .frame = true});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(fresh.status, 0) << fresh.output;
        EXPECT_EQ(r.frame.argb(c.pointerX + 5, c.pointerY + 5), kRed);
        EXPECT_EQ(r.frame.argb(c.leftX, c.leftY), c.left);
        EXPECT_EQ(r.frame.argb(68 + 5, 505), 0xFFFFFF00u);  // the overlay at frame 68
        EXPECT_EQ(r.frame.argb(67, 505), kBlue);            // the overlay's place a frame before
        EXPECT_EQ(firstDifference(r.frame, fresh.frame), "");
    }
}

}  // namespace
