// The bundled story played through headless, as a new player would: from the title through
// the station, the river and the shrine to the choice, and on to one ending; once with the
// keyboard alone (the river with Aki), once with the mouse alone (the hill with Ren). Each
// step is a run of the same input cut at that pass, whose frame is compared with
// tests/data/story/NAME.png (GSX_UPDATE_GOLDEN=1 writes the goldens instead; look at each
// before committing it) and whose progress variables are checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/keys.h"
#include "testkit/played_input.h"
#include "testkit/walkthroughs.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGoldens = testkit::sourceDir() / "tests" / "data" / "story";

using testkit::keys::kDown;
using testkit::keys::kReturn;

using testkit::story::keyboardRun;
using testkit::story::mouseRun;

struct Step {
    int pass;
    const char* golden;
    int32_t pages, ending, inStory;
    int32_t window = 0;  // variable 342: 7 the narration, 12 the speakers
    int32_t place = 0;   // variable 1101: 1 the station ... 5 the river at night
};

testkit::GameRun playTo(const std::string& input, int pass, testkit::TempDir& out) {
    // A copy of its own: one headless instance runs per game folder.
    testkit::demoCopy(out, "story");
    return testkit::play(out / "game", {.frames = pass, .input = input, .frame = true, .scratch = out.path()});
}

void playSteps(const std::string& input, std::initializer_list<Step> steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.golden);
        testkit::TempDir out;
        const auto r = playTo(input, s.pass, out);
        ASSERT_EQ(r.status, 0) << r.output;
        testkit::expectProgress(r, s.pages, s.ending, s.inStory, s.window);
        if (s.inStory) {
            EXPECT_EQ(r.vars[1101], s.place);
        }
        testkit::expectGolden(r.frame, r.png, kGoldens / (std::string(s.golden) + ".png"));
    }
}

TEST(StoryWalkthrough, WithTheKeyboardToTheRiver) {
    playSteps(keyboardRun(1, 1), {
                                     {4, "k01_title", 0, 0, 0},
                                     {50, "k02_station_aki", 2, 0, 1, 12, 1},
                                     {130, "k03_river_path", 5, 0, 1, 7, 2},
                                     {200, "k04_river_ren", 7, 0, 1, 12, 2},
                                     {280, "k12_street", 11, 0, 1, 12, 6},
                                     {553, "k05_shrine_choice", 22, 0, 1, 12, 3},
                                     {564, "k06_first_option_lit", 22, 0, 1, 12, 3},
                                     {640, "k07_lanterns", 25, 0, 1, 7, 5},
                                     {712, "k13_second_choice", 28, 0, 1, 12, 5},
                                     {799, "k08_ending_river", 31, 1, 1, 7, 8},
                                     {840, "k09_title_one_ending_seen", 31, 1, 0},
                                 });
}

TEST(StoryWalkthrough, WithTheMouseToTheHill) {
    playSteps(mouseRun(2, 1), {
                                  {563, "m01_shrine_choice", 22, 0, 1, 12, 3},
                                  {640, "m02_hill_ren", 25, 0, 1, 7, 4},
                                  {805, "m03_ending_hill", 31, 2, 1, 7, 9},
                              });
}

// The third ending, the three together on the bridge, from either side: the keyboard by way of
// the hill, the mouse by way of the river.
TEST(StoryWalkthrough, ToTheBridgeFromTheHillAndFromTheRiver) {
    playSteps(keyboardRun(2, 2, 860), {
                                          {760, "b01_bridge_from_the_hill", 29, 0, 1, 7, 7},
                                          {870, "b02_ending_bridge", 33, 3, 1, 7, 10},
                                      });
    playSteps(mouseRun(1, 2, 860), {
                                       {760, "b03_bridge_from_the_river", 29, 0, 1, 7, 7},
                                       {870, "b02_ending_bridge", 33, 3, 1, 7, 10},
                                   });
}

// Every page of every way asks for nothing the story lacks: no missing file, no script error.
TEST(StoryWalkthrough, AsksForNothingItLacks) {
    testkit::expectNothingMissing(
        "story", {keyboardRun(1, 1), keyboardRun(2, 2, 900), mouseRun(2, 1), mouseRun(2, 2, 900)}, 900);
}

// After the ending, "The End" and the credits cover the screen until a key or click, or ten
// seconds, and then the title shows.
TEST(StoryWalkthrough, TheCreditsFollowTheEnding) {
    const std::string in = keyboardRun(1, 1, 812);
    testkit::TempDir shown, gone;
    const auto credits = playTo(in, 840, shown);
    ASSERT_EQ(credits.status, 0) << credits.output;
    testkit::expectProgress(credits, 31, 1, 1, 7);
    EXPECT_GT(credits.count(0x141A2C, 0, 60, 800, 600), 300000) << "the credits do not cover the screen";
    testkit::expectGolden(credits.frame, credits.png, kGoldens / "k11_credits.png");
    const auto title = playTo(in, 1500, gone);
    ASSERT_EQ(title.status, 0) << title.output;
    testkit::expectProgress(title, 31, 1, 0, 0);
}

// The choice is remembered across plays: a second play after the river's ending shows its
// option in red (the text colour of a choice taken before) and the other one in dark ink.
TEST(StoryWalkthrough, TheChoiceTakenBeforeShowsInRed) {
    std::string in = keyboardRun(1, 1);
    for (int p = 836; p <= 1380; p += 12) in += testkit::keyPress(p, kReturn);
    testkit::TempDir out;
    const auto r = playTo(in, 1390, out);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1002], 1);
    ASSERT_EQ(r.vars[1000], 22) << "the second play is not at the choice";
    ASSERT_EQ(r.vars[1001], 1);
    const auto reddish = [&](int32_t y0, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = 124; x < 700; ++x) {
                const uint32_t p = r.pixel(x, y);
                const int32_t red = int32_t(p >> 16 & 0xFF), green = int32_t(p >> 8 & 0xFF);
                n += red > 150 && green < 90;
            }
        return n;
    };
    EXPECT_GT(reddish(513, 543), 50);  // "Go to the river with Aki."
    EXPECT_EQ(reddish(545, 575), 0);   // "Climb the hill with Ren."
    testkit::expectGolden(r.frame, r.png, kGoldens / "k10_second_play_choice.png");
}

}  // namespace
