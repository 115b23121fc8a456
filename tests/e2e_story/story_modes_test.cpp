// The story's auto mode and skip, by mouse (the Auto and Skip buttons of the row) and by keys
// (D for auto, Ctrl held for skip): auto turns the pages with no input at all; skip runs
// through the pages read before and stops at the first page never read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testkit/game_run.h"
#include "testkit/keys.h"
#include "testkit/played_input.h"

namespace {

using testkit::keys::kReturn;

testkit::GameRun playStory(const std::string& input, int pass) {
    testkit::TempDir out;
    testkit::demoCopy(out, "story");
    return testkit::play(out / "game", {.frames = pass, .input = input, .scratch = out.path()});
}

// A first play through to the river's ending, past the credits and back to the title, then
// New game (at pass 836): every page up to the first choice has been read.
std::string readOnceThenNewGame() {
    std::string in = testkit::keyPress(5, kReturn);
    for (int p = 20; p <= 548; p += 12) in += testkit::keyPress(p, kReturn);
    in += testkit::keyPress(558, "0xD0") + testkit::keyPress(568, kReturn);
    for (int p = 583; p <= 704; p += 12) in += testkit::keyPress(p, kReturn);
    in += testkit::keyPress(716, "0xD0") + testkit::keyPress(726, kReturn);
    for (int p = 741; p <= 824; p += 12) in += testkit::keyPress(p, kReturn);
    return in + testkit::keyPress(836, kReturn);
}

TEST(StoryModes, AutoTurnsThePagesByItself) {
    const std::string toPage1 = testkit::keyPress(5, kReturn);
    const struct {
        const char* how;
        std::string input;
    } cases[] = {
        {"nothing", toPage1},
        {"the Auto button", toPage1 + testkit::pointer(20, 430, 29) + testkit::click(30)},
        {"D", toPage1 + testkit::keyPress(30, "0x20")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto r = playStory(c.input, 500);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[1002], 1);
        if (std::string(c.how) == "nothing") {
            EXPECT_EQ(r.vars[1000], 1) << "a page turned without auto mode";
        } else {
            EXPECT_GE(r.vars[1000], 3) << "auto mode did not turn the pages";
        }
    }
}

// While auto mode or a skip runs, its sign shows at the top right ("Auto" on amber, "Skip"
// on green); without either, neither shows.
TEST(StoryModes, TheRunningModeShowsItsSign) {
    const std::string toPage1 = testkit::keyPress(5, kReturn);
    const struct {
        const char* how;
        std::string input;
        int pass;
        bool autoSign, skipSign;
    } cases[] = {
        {"nothing", toPage1, 60, false, false},
        {"D", toPage1 + testkit::keyPress(30, "0x20"), 60, true, false},
        {"Ctrl held, second play", readOnceThenNewGame() + "854 key down 0x1D\n", 874, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        testkit::TempDir out;
        testkit::demoCopy(out, "story");
        const auto r =
            testkit::play(out / "game", {.frames = c.pass, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.count(0xF0D8A8, 680, 16, 780, 42) > 500, c.autoSign);
        EXPECT_EQ(r.count(0xB8CC90, 680, 16, 780, 42) > 500, c.skipSign);
    }
}

TEST(StoryModes, SkipRunsThroughReadPagesAndStopsAtANewOne) {
    const std::string second = readOnceThenNewGame();
    const struct {
        const char* how;
        std::string input;
        int pass;
        int32_t pages;  // where the skip stands
    } cases[] = {
        // On a first play only the page under way is read: the skip stops at the next one.
        {"the Skip button, first play",
         testkit::keyPress(5, kReturn) + testkit::pointer(20, 522, 29) + testkit::click(25), 300, 2},
        // On a second play it runs up to the choice, the first thing not passed by itself.
        {"the Skip button, second play", second + testkit::pointer(844, 522, 29) + testkit::click(854), 1000, 22},
        {"Ctrl held, second play", second + "854 key down 0x1D\n", 1000, 22},
        // Ctrl let go at the choice, the hill taken (never read before): the skip stops on its
        // first page instead of running on to the ending and the title.
        {"Ctrl let go at the choice, second play",
         second + "854 key down 0x1D\n1000 key up 0x1D\n" + testkit::keyPress(1010, "0xD0") +
             testkit::keyPress(1016, "0xD0") + testkit::keyPress(1030, kReturn),
         1080, 23},
        {"no skip, second play", second, 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto r = playStory(c.input, c.pass);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[1002], 1);
        EXPECT_EQ(r.vars[1000], c.pages);
    }
}

}  // namespace
