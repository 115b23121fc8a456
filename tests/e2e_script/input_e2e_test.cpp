// The input commands and functions in scripts, through the runtime binary with scripted
// input: the key status, KeyJump, the pointer, MPos.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace {

std::vector<int32_t> runGame(const testkit::TempDir& dir, const std::string& script, const std::string& input,
                             int frames, std::string& output) {
    testkit::writeFile(dir / "_system.gks", script);
    const auto r = testkit::play(dir.path(), {.frames = frames, .input = input});
    output = r.output + " status " + std::to_string(r.status);
    return r.vars;
}

TEST(InputScripts, KeyStatusKeyJumpAndThePointer) {
    testkit::TempDir dir;
    std::string out;
    const auto v = runGame(dir,
                           ":tick\n"
                           "KeyStsGet 0 101\n"
                           "@102 = %MouseX\n@103 = %MouseY\n"
                           "@105 = @105 | @101\n"
                           "@107 = @107 | %PADALL\n"
                           "@108 = %MouseBL\n"
                           "KeyJump 0x10 0 \"hit\"\n"
                           "Wait 1\nJump \"tick\"\n"
                           ":hit\n@106 = @106 + 1\nWait 1\nJump \"tick\"\n",
                           "3 mouse 123 45\n3 key down 0x1C\n5 key up 0x1C\n6 button left down\n", 7, out);
    EXPECT_EQ(v[102], 123) << out;
    EXPECT_EQ(v[103], 45);
    EXPECT_EQ(uint32_t(v[105]), 0x8010110u);  // Return's buttons and the left button's
    EXPECT_EQ(uint32_t(v[107]), 0x8010110u);
    EXPECT_EQ(v[106], 2);     // decide pressed twice: Return, then the click
    EXPECT_EQ(v[108], 0x80);  // the left button is down
}

TEST(InputScripts, MPosMovesThePointerTheScriptsRead) {
    testkit::TempDir dir;
    std::string out;
    const auto v = runGame(
        dir, ":start\nMPos 10 20\nWait 1\n@1 = %MouseX\n@2 = %MouseY\n:idle\nWait 1\nJump \"idle\"\n", "", 3, out);
    EXPECT_EQ(v[1], 10) << out;
    EXPECT_EQ(v[2], 20);
}

// The pointer moved by keys from near the page's corner: in a window on past the page (the
// headless desktop is 1920 x 1080), in full screen to the page's last pixel.
TEST(InputScripts, KeysMoveThePointerToTheDesktopsEdge) {
    struct Case {
        const char* input;
        int32_t x, y;
    } cases[] = {{"5 key down 0xCD\n5 key down 0xD0\n", 802, 602},
                 {"2 key down 0x1C alt\n3 key up 0x1C alt\n8 key down 0xCD\n8 key down 0xD0\n", 799, 599}};
    for (const Case& c : cases) {
        testkit::TempDir dir;
        std::string out;
        const auto v = runGame(dir,
                               ":start\nKeyMouse 1\nMPos 790 590\n"
                               ":tick\n@1 = %MouseX\n@2 = %MouseY\nWait 1\nJump \"tick\"\n",
                               c.input, 12, out);
        EXPECT_EQ(v[1], c.x) << c.input << out;
        EXPECT_EQ(v[2], c.y) << c.input;
    }
}

// A second controller plugged in while the first holds left and its first button: the
// script still sees both held, and no release.
TEST(InputScripts, PluggingInAControllerKeepsWhatTheFirstHolds) {
    testkit::TempDir dir;
    std::string out;
    const auto v = runGame(dir, ":tick\nKeyStsGet 0 1\nKeyStsGet 3 3\n@2 = @2 | @3\nWait 1\nJump \"tick\"\n",
                           "2 joy 0 plug\n3 joy 0 axis 0 0\n3 joy 0 button 0 down\n5 joy 1 plug\n", 9, out);
    EXPECT_EQ(uint32_t(v[1]), 0x111u) << out;
    EXPECT_EQ(uint32_t(v[2]), 0u);
}

}  // namespace
