// The story's settings (Settings on the title): a text speed and a music volume changed by
// keys or by mouse take effect at once and are kept in the global save, so the next start
// plays with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/played_input.h"

namespace fs = std::filesystem;
using testkit::click;
using testkit::keyPress;
using testkit::pointer;

namespace {

// Fixed variables the settings reach: 1 the music master level, 15 and 19 the text speed of
// unread and read pages (milliseconds a character), 16 the auto mode's wait.
TEST(StorySettings, AChangedTextSpeedAndVolumeAreKeptAcrossARestart) {
    const std::string down = "0xD0";
    // Keys: Down three times to Settings and Return; Right (text speed Fast); Down twice to
    // the music and Left (90); Escape.
    const std::string keys = keyPress(10, down.c_str()) + keyPress(20, down.c_str()) + keyPress(30, down.c_str()) +
                             keyPress(40, "0x1C") + keyPress(50, "0xCD") + keyPress(56, down.c_str()) +
                             keyPress(62, down.c_str()) + keyPress(68, "0xCB") + keyPress(74, "0x01");
    // The mouse: Settings, the text speed's >, the music's <, Back.
    const std::string mouse = pointer(10, 400, 468) + click(20) + pointer(40, 655, 110) + click(50) +
                              pointer(56, 430, 238) + click(62) + pointer(68, 400, 492) + click(74);
    for (const auto& [how, input] : {std::pair{"keys", keys}, std::pair{"mouse", mouse}}) {
        SCOPED_TRACE(how);
        testkit::TempDir out;
        const fs::path game = testkit::demoCopy(out, "story");
        const auto fresh = testkit::play(game, {.frames = 5, .scratch = out.path()});
        ASSERT_EQ(fresh.status, 0) << fresh.output;
        EXPECT_EQ(fresh.vars[15], 40);  // normal
        EXPECT_EQ(fresh.vars[1], 100);
        const auto set = testkit::play(game, {.frames = 90, .input = input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(set.status, 0) << set.output;
        EXPECT_EQ(set.vars[15], 20) << "the text speed did not change";
        EXPECT_EQ(set.vars[19], 20);
        EXPECT_EQ(set.vars[1], 90) << "the music volume did not change";
        EXPECT_EQ(set.vars[1002], 0);
        EXPECT_GT(set.count(0xF8F2EA, 150, 110, 650, 290), 0) << "the title does not show again";
        ASSERT_TRUE(fs::exists(testkit::saveHome(game) / "ZN4P_gbl.dat"));
        // A new start of the same folder plays with them.
        const auto again = testkit::play(game, {.frames = 5, .scratch = out.path()});
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(again.vars[15], 20);
        EXPECT_EQ(again.vars[1], 90);
        EXPECT_EQ(again.vars[16], 1500);  // the auto wait stays normal
    }
}

}  // namespace
