// The bundled demo played through headless, as a new player would: from the title through the
// pages, a save and a load, the backlog or the map, the choice, one branch each and the ending
// back to the title; once with the keyboard, once with the mouse. Each step is a run of the
// same input cut at that pass, whose frame is compared with tests/data/demo/NAME.png
// (GSX_UPDATE_GOLDEN=1 writes the goldens instead; look at each before committing it) and
// whose progress variables are checked.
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

const fs::path kGoldens = testkit::sourceDir() / "tests" / "data" / "demo";

std::string key(int pass, const char* code) { return testkit::keyPress(pass, code); }
using testkit::click;
std::string mouse(int pass, int x, int y) { return testkit::pointer(pass, x, y); }

using testkit::keys::kDown;
using testkit::keys::kReturn;

using testkit::tour::keyboardRun;
using testkit::tour::mouseRun;

enum class Look {
    Whole,   // the whole frame against the golden
    Panel,   // the message panel alone (the ending's sparkles fly at random above it)
    MapOnly  // no golden: nothing of the scene shows through the map
};

struct Step {
    int pass;
    const char* golden;
    Look look;
    int32_t pages, ending, inStory, window;
    int32_t hidden = 0;  // variable 343: the message window hidden by a right click
};

constexpr testkit::Rect kPanel{20, 460, 780, 590};

void playSteps(const std::string& input, std::initializer_list<Step> steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.golden);
        testkit::TempDir out;
        // A copy of its own: one headless instance runs per game folder.
        testkit::demoCopy(out);
        const auto r =
            testkit::play(out / "game", {.frames = s.pass, .input = input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        testkit::expectProgress(r, s.pages, s.ending, s.inStory, s.window);
        EXPECT_EQ(r.vars[343], s.hidden);
        ASSERT_TRUE(r.frame);
        if (s.look == Look::MapOnly) {
            // The map's own colours only: no panel, no button row, no score line.
            EXPECT_EQ(r.count(0xF4F0E6, 0, 0, 800, 600), 0);
            EXPECT_EQ(r.count(0x30405A, 0, 0, 800, 600), 0);
            EXPECT_EQ(r.vars[1002], 1);
            continue;
        }
        testkit::expectGolden(r.frame, r.png, kGoldens / (std::string(s.golden) + ".png"),
                              s.look == Look::Panel ? kPanel : testkit::kWholeFrame);
    }
}

TEST(DemoWalkthrough, WithTheKeyboard) {
    playSteps(keyboardRun(), {
                                 {12, "k01_title", Look::Whole, 0, 0, 0, 0},
                                 {30, "k02_keys_page", Look::Whole, 1, 0, 1, 7},
                                 {68, "k03_page3_saved", Look::Whole, 3, 0, 1, 9},
                                 {100, "k04_backlog", Look::Whole, 4, 0, 1, 10},
                                 {110, "k05_backlog_closed", Look::Whole, 4, 0, 1, 10},
                                 {130, "k06_plain_page", Look::Whole, 5, 0, 1, 11},
                                 {150, "k07_loaded_page3", Look::Whole, 3, 0, 1, 9},
                                 {225, "k08_spoken_page", Look::Whole, 6, 0, 1, 12},
                                 {235, "k09_yes_highlighted", Look::Whole, 6, 0, 1, 12},
                                 {255, "k10_garden", Look::Whole, 7, 0, 1, 12},
                                 {275, "k11_ending", Look::Panel, 8, 1, 1, 7},
                                 {290, "k12_title_again", Look::Whole, 8, 1, 0, 0},
                                 {420, "k13_yes_remembered", Look::Whole, 6, 1, 1, 12},
                             });
}

TEST(DemoWalkthrough, WithTheMouse) {
    playSteps(mouseRun(), {
                              {12, "m01_title", Look::Whole, 0, 0, 0, 0},
                              {55, "m02_hidden", Look::Whole, 2, 0, 1, 8, 1},
                              {62, "m03_shown_again", Look::Whole, 2, 0, 1, 8},
                              {110, "m04_map", Look::MapOnly, 3, 0, 1, 9},
                              {130, "m04b_place", Look::Whole, 3, 0, 1, 9},
                              {150, "m05_back_from_map", Look::Whole, 3, 0, 1, 9},
                              {180, "m06_backlog", Look::Whole, 4, 0, 1, 10},
                              {190, "m07_backlog_closed", Look::Whole, 4, 0, 1, 10},
                              {250, "m08_no_highlighted", Look::Whole, 6, 0, 1, 12},
                              {275, "m09_room", Look::Whole, 7, 0, 1, 9},
                              {295, "m10_ending", Look::Panel, 8, 2, 1, 7},
                              {310, "m11_title_again", Look::Whole, 8, 2, 0, 0},
                              {330, "m12_continued_page2", Look::Whole, 2, 0, 1, 8},
                          });
}

// The demo is a game that has every file it asks for: played through both ways, the debug
// output names nothing missing and no script error.
TEST(DemoWalkthrough, AsksForNothingItLacks) {
    testkit::expectNothingMissing("tour", {keyboardRun(), mouseRun()}, 430);
}

// The close box on the first page opens the close menu over the game, in English (with the
// Japanese beside it).
TEST(DemoWalkthrough, TheCloseBoxAsks) {
    playSteps(key(2, kReturn) + key(15, kReturn) + "40 close\n", {{50, "k14_close_menu", Look::Whole, 1, 0, 1, 7}});
}

// On the garden's page the backlog lines its entries up in one column with even gaps; the
// spoken entry has its speaker's name and the voice button beside it.
TEST(DemoWalkthrough, TheBacklogLinesUpASpokenEntry) {
    playSteps(keyboardRun().substr(0, keyboardRun().find("\n260 ")) + "\n" + key(262, "0xC9"),
              {{275, "k15_backlog_spoken", Look::Whole, 7, 0, 1, 12}});
}

// Escape backs out where X or a right click does: the backlog, the map and the close menu
// close (the close menu as Back), and the page they were opened on shows again.
TEST(DemoWalkthrough, EscapeBacksOut) {
    const std::string toPage1 = key(2, kReturn) + key(15, kReturn);
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"the backlog", toPage1 + key(30, "0xC9") + key(45, "0x01")},
        {"the map", toPage1 + key(30, "0x2E") + key(60, "0x01")},
        {"the close menu", toPage1 + "30 close\n" + key(40, "0x01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir out;
        testkit::demoCopy(out);
        const auto r =
            testkit::play(out / "game", {.frames = 80, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.varsBytes, 20000u);
        EXPECT_EQ(r.vars[350] & 0x3, 0);  // the backlog is not laid out
        EXPECT_EQ(r.vars[341], 0);        // the map is not open
        EXPECT_EQ(r.vars[1000], 1);
        EXPECT_GT(r.count(0xF4F0E6, 20, 460, 780, 590), 90000);  // the message panel shows
        EXPECT_EQ(r.count(0x303C60, 0, 0, 800, 600), 0);         // and no close menu
    }
}

// A player saves on page 3 and closes the game; the next `make run` builds the demo folder again
// before it plays. The saves and the global save outlive that build, and Continue on the title
// then brings page 3 back.
TEST(DemoWalkthrough, ASecondBuildKeepsTheSaveAndContinueLoadsIt) {
    testkit::TempDir out;
    const fs::path game = testkit::demoCopy(out);
    auto r = testkit::play(game, {.frames = 74, .input = keyboardRun(), .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1000], 3);
    const fs::path home = testkit::saveHome(game);
    ASSERT_TRUE(fs::exists(home / "ZN4P_gbl.dat"));
    ASSERT_FALSE(fs::is_empty(home / "Save"));
    EXPECT_FALSE(fs::exists(game / "Save"));
    const std::string global = testkit::readFile(home / "ZN4P_gbl.dat");
    // A compiled script of a source the demo no longer has must not stay.
    testkit::writeFile(game / "ScrBin" / "gone.gkx", "old");

    const auto build = testkit::rebuildDemo(game);
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_FALSE(fs::exists(game / "ScrBin" / "gone.gkx"));
    EXPECT_TRUE(fs::exists(game / "Script" / "_system.gks"));
    ASSERT_TRUE(fs::exists(home / "ZN4P_gbl.dat"));
    EXPECT_EQ(testkit::readFile(home / "ZN4P_gbl.dat"), global);

    // A click skips the movie; the pointer on Continue and a click take it.
    const std::string continueRun = mouse(2, 400, 300) + click(2) + mouse(10, 400, 400) + click(15);
    r = testkit::play(game, {.frames = 40, .input = continueRun, .frame = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1002], 1);
    EXPECT_EQ(r.vars[1000], 3);
    EXPECT_EQ(r.vars[342], 9);
}

}  // namespace
