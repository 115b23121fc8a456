// The bundled demo game runs headless: its start script loads its data table and counts frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"

namespace {

int32_t word(const testkit::GameRun& r, size_t i) { return r.vars[i]; }

TEST(Demo, RunsAndLoadsItsDataTable) {
    testkit::TempDir out;
    const auto r = testkit::play(testkit::builtProgram("demo"), {.frames = 5, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    EXPECT_EQ(word(r, 201), 3);       // records in Dat/demo_table.txt
    EXPECT_EQ(word(r, 202), 300);     // the value of its last record
    EXPECT_EQ(word(r, 200), 62 + 5);  // the settle run's frames and one a pass after it
}

}  // namespace

namespace {

// The demo's messages are pages: Return finishes a message's text, the next press ends its
// page; variable 342 names the window of the page shown, 343 whether the window is hidden.
TEST(Demo, ReturnAdvancesItsPagesAndARightClickHidesThem) {
    const struct {
        const char* what;
        std::string input;
        int32_t window;
        int32_t hidden;
    } cases[] = {
        {"no input", "", 7, 0},
        {"two presses a page",
         "5 key down 0x1C\n6 key up 0x1C\n10 key down 0x1C\n11 key up 0x1C\n"
         "15 key down 0x1C\n16 key up 0x1C\n20 key down 0x1C\n21 key up 0x1C\n",
         9, 0},
        // The press that shows the window again also finishes the text; the next ends the page.
        {"hidden first",
         "3 button right down\n4 button right up\n5 key down 0x1C\n6 key up 0x1C\n"
         "10 key down 0x1C\n11 key up 0x1C\n",
         8, 0},
        {"hidden", "3 button right down\n4 button right up\n", 7, 1},
        // S saves the first page, two presses go on to the second, A loads the first back.
        {"saved and loaded back",
         "3 key down 0x1F\n4 key up 0x1F\n5 key down 0x1C\n6 key up 0x1C\n"
         "10 key down 0x1C\n11 key up 0x1C\n15 key down 0x1E\n16 key up 0x1E\n",
         7, 0},
        {"saved, not loaded",
         "3 key down 0x1F\n4 key up 0x1F\n5 key down 0x1C\n6 key up 0x1C\n"
         "10 key down 0x1C\n11 key up 0x1C\n",
         8, 0},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        // A copy of its own: one headless instance runs per game folder.
        std::filesystem::copy(testkit::builtProgram("demo"), out / "game", std::filesystem::copy_options::recursive);
        const auto r = testkit::play(out / "game", {.frames = 25, .input = c.input, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.varsBytes, 20000u);
        EXPECT_EQ(word(r, 342), c.window) << c.what;
        EXPECT_EQ(word(r, 343), c.hidden) << c.what;
    }
}

}  // namespace

namespace {

// The wheel opens the demo's backlog at the page shown; a press on its track drags the thumb
// there one entry a frame, and cancel closes it again.
TEST(Demo, TheWheelOpensTheBacklogAndItsThumbDrags) {
    const struct {
        const char* what;
        std::string input;
        int passes;
        uint32_t result;
        int32_t pos;
    } cases[] = {
        {"opened", "20 wheel 120\n", 30, 0x3, 0},
        {"dragged to the fourth entry", "20 wheel 120\n24 mouse 690 300\n24 button left down\n", 34, 0x3, 3},
        {"closed", "20 wheel 120\n24 key down 0x2D\n25 key up 0x2D\n", 30, 0x80000000, 0},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        std::filesystem::copy(testkit::builtProgram("demo"), out / "game", std::filesystem::copy_options::recursive);
        const auto r = testkit::play(out / "game", {.frames = c.passes, .input = c.input, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.varsBytes, 20000u);
        EXPECT_EQ(uint32_t(word(r, 350)) & 0x80000003u, c.result) << c.what;
        EXPECT_EQ(word(r, 181), c.pos) << c.what;
        EXPECT_EQ(word(r, 180), 5) << c.what;
    }
}

}  // namespace
