// The bundled demo game runs headless: its start script loads its data table, counts frames,
// shows its title, and its story's pages go on with Return or a click.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/played_input.h"

namespace {

int32_t word(const testkit::GameRun& r, size_t i) { return r.vars[i]; }

// Return skips the movie and Return takes Start, where the pointer starts: the first page
// starts in pass 6.
constexpr const char* kStart = "2 key down 0x1C\n3 key up 0x1C\n5 key down 0x1C\n6 key up 0x1C\n";

// Two presses at PASS and PASS + 5.
std::string presses(int pass, int count, const char* code = "0x1C") {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::to_string(pass + 5 * i) + " key down " + code + "\n" + std::to_string(pass + 5 * i + 1) + " key up " +
             code + "\n";
    return s;
}

TEST(Demo, RunsAndLoadsItsDataTable) {
    testkit::TempDir out;
    const auto r = testkit::play(testkit::demoCopy(out), {.frames = 5, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    EXPECT_EQ(word(r, 201), 3);        // records in Dat/demo_table.txt
    EXPECT_EQ(word(r, 202), 300);      // the value of its last record
    EXPECT_EQ(word(r, 2000), 62 + 5);  // the settle run's frames and one a pass after it
    EXPECT_EQ(word(r, 1002), 0);       // on the title
    EXPECT_EQ(word(r, 1000), 0);
}

}  // namespace

namespace {

// The demo's messages are pages: Return finishes a message's text, the next press ends its
// page; variable 342 names the window of the page shown, 343 whether the window is hidden,
// 1000 counts the pages shown.
TEST(Demo, ReturnAdvancesItsPagesAndARightClickHidesThem) {
    const struct {
        const char* what;
        std::string input;
        int32_t window;
        int32_t hidden;
        int32_t pages;
    } cases[] = {
        {"the title", "", 0, 0, 0},
        {"a right click on the title hides nothing", "3 button right down\n4 button right up\n", 0, 0, 0},
        {"started", kStart, 7, 0, 1},
        {"two presses a page", kStart + presses(12, 4), 9, 0, 3},
        // The press that shows the window again also finishes the text; the next ends the page.
        {"hidden first", kStart + std::string("10 button right down\n11 button right up\n") + presses(15, 2), 8, 0, 2},
        {"hidden", kStart + std::string("10 button right down\n11 button right up\n"), 7, 1, 1},
        // S saves the first page, two presses go on to the second, A loads the first back.
        {"saved and loaded back", kStart + presses(10, 1, "0x1F") + presses(15, 2) + presses(30, 1, "0x1E"), 7, 0, 1},
        {"saved, not loaded", kStart + presses(10, 1, "0x1F") + presses(15, 2), 8, 0, 2},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        // A copy of its own: one headless instance runs per game folder.
        testkit::demoCopy(out);
        const auto r = testkit::play(out / "game", {.frames = 40, .input = c.input, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.varsBytes, 20000u);
        EXPECT_EQ(word(r, 342), c.window) << c.what;
        EXPECT_EQ(word(r, 343), c.hidden) << c.what;
        EXPECT_EQ(word(r, 1000), c.pages) << c.what;
        EXPECT_EQ(word(r, 1002), c.window ? 1 : 0) << c.what;
    }
}

}  // namespace

namespace {

// The garden's page: the pages read so far, the spoken page's choice taken with Down and Return.
const std::string kToGarden = std::string(kStart) + presses(12, 11) + presses(67, 1, "0xD0") + presses(72, 1);

// The wheel opens the demo's backlog on the garden's page: the seven pages read, the newest
// at the bottom of the box and the oldest left out, so it opens at the second of its two
// scroll places (variable 180); a press on its track drags the thumb there one place a
// frame, and X closes it again.
TEST(Demo, TheWheelOpensTheBacklogOfThePagesReadAndItsThumbDrags) {
    const struct {
        const char* what;
        std::string input;
        int passes;
        uint32_t result;
        int32_t pos;
    } cases[] = {
        {"opened", kToGarden + "90 wheel 120\n", 100, 0x3, 1},
        {"dragged to the first entry", kToGarden + "90 wheel 120\n94 mouse 724 102\n94 button left down\n", 100, 0x3,
         0},
        {"closed", kToGarden + "90 wheel 120\n" + presses(94, 1, "0x2D"), 100, 0x80000000, 1},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        testkit::demoCopy(out);
        const auto r = testkit::play(out / "game", {.frames = c.passes, .input = c.input, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.varsBytes, 20000u);
        EXPECT_EQ(word(r, 1000), 7) << c.what;
        EXPECT_EQ(uint32_t(word(r, 350)) & 0x80000003u, c.result) << c.what;
        EXPECT_EQ(word(r, 181), c.pos) << c.what;
        EXPECT_EQ(word(r, 1050), 7) << c.what;  // the history: pages 1 to 7
        EXPECT_EQ(word(r, 180), 2) << c.what;
        EXPECT_EQ(word(r, 2000), 62 + c.passes) << c.what;  // the frames go on being counted
    }
}

}  // namespace

namespace {

// On the spoken page's choice, the wheel opens the backlog and X closes it: the pointer stays
// where it was, so neither option lights up, nothing is picked, and the frames went on being
// counted meanwhile.
TEST(Demo, TheWheelOnTheChoiceOpensTheBacklogWithoutMovingThePointer) {
    const std::string input =
        std::string(kStart) + presses(12, 11) + "70 mouse 600 300\n75 wheel 120\n" + presses(85, 1, "0x2D");
    testkit::TempDir out;
    testkit::demoCopy(out);
    const auto r = testkit::play(out / "game", {.frames = 95, .input = input, .frame = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    EXPECT_EQ(word(r, 342), 12);                                   // the spoken page
    EXPECT_EQ(uint32_t(word(r, 350)) & 0x80000000u, 0x80000000u);  // the backlog was open and closed
    EXPECT_EQ(word(r, 1050), 6);
    EXPECT_LT(word(r, 345), 0);                           // nothing picked
    EXPECT_EQ(r.count(0xB8C4DC, 124, 513, 424, 575), 0);  // no option lit
    EXPECT_EQ(word(r, 2000), 62 + 95);
}

}  // namespace

namespace {

// The backlog on the garden's page: the spoken page is the first spoken entry shown, and its
// voice (slot 0, speaker 1, line 1) is the one the voice button plays. The garden's entry,
// which has Aki's face but no voice, has her name beside it as the spoken one has.
TEST(Demo, TheBacklogKeepsTheVoiceOfTheSpokenPage) {
    const std::string input = kToGarden + presses(80, 1, "0xC9");
    testkit::TempDir out;
    testkit::demoCopy(out);
    const auto r = testkit::play(out / "game", {.frames = 100, .input = input, .frame = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    EXPECT_EQ(word(r, 1000), 7);  // the garden's page
    EXPECT_EQ(word(r, 1050), 7);
    EXPECT_EQ(word(r, 181), 1);  // the second page on top, the spoken page fifth
    EXPECT_EQ(word(r, 196), 0);  // its voice slot
    EXPECT_EQ(word(r, 197), 1);  // and speaker
    EXPECT_EQ(word(r, 1022), 1);
    EXPECT_EQ(word(r, 1023), 100);
    // The names in the name column (black), the spoken entry's and the garden's below it, the
    // newest entry at the bottom of the box.
    EXPECT_GT(r.count(0x000000, 25, 430, 75, 480), 40);
    EXPECT_GT(r.count(0x000000, 25, 480, 75, 530), 40);
}

}  // namespace

namespace {

using testkit::click;
using testkit::pointer;

// The note beside the button row ("Saved", "No save yet"): the top of its frame shows there.
bool noteShown(const testkit::GameRun& r) { return r.count(0x8090B0, 300, 25, 440, 27) > 250; }

// The button row of the story: Save saves the page and says so, Load loads it back, Log opens
// the backlog; a click on a button never turns the page. Each case is a run of its own cut at
// the pass given.
TEST(Demo, TheButtonRowDoesWhatItSaysAndItsClicksDoNotTurnThePage) {
    const std::string save = std::string(kStart) + pointer(10, 150, 40) + click(15);
    const std::string nextPage = pointer(30, 400, 300) + click(32) + click(40);
    const struct {
        const char* what;
        std::string input;
        int passes;
        int32_t pages, window;
        bool saved, note, backlog;
    } cases[] = {
        {"Save, the page stays", save, 25, 1, 7, true, true, false},
        {"the note goes after two seconds", save, 160, 1, 7, true, false, false},
        {"a click on the page goes on", save + nextPage, 50, 2, 8, true, true, false},
        {"Load brings the saved page back", save + nextPage + pointer(55, 240, 40) + click(60), 75, 1, 7, true, true,
         false},
        {"Log opens the backlog", std::string(kStart) + pointer(10, 60, 40) + click(15), 25, 1, 7, false, false, true},
        {"and a right click closes it",
         std::string(kStart) + pointer(10, 60, 40) + click(15) + click(30, "right") + pointer(32, 400, 300), 45, 1, 7,
         false, false, false},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto game = testkit::demoCopy(out);
        const auto r =
            testkit::play(game, {.frames = c.passes, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.varsBytes, 20000u);
        EXPECT_EQ(word(r, 1000), c.pages) << c.what;
        EXPECT_EQ(word(r, 342), c.window) << c.what;
        EXPECT_EQ(std::filesystem::exists(testkit::saveHome(game) / "Save" / "ZN4P_s00.dat"), c.saved) << c.what;
        EXPECT_EQ(noteShown(r), c.note) << c.what;
        EXPECT_EQ(r.pixel(400, 588) == 0x202830, c.backlog) << c.what;  // the backlog's dark panel
    }
}

// S and at once A: the page is saved and loaded back, and the note says "Loaded" (variable
// 2004: 2), not "Saved".
TEST(Demo, SThenAQuicklySaysLoaded) {
    testkit::TempDir out;
    const auto r = testkit::play(testkit::demoCopy(out),
                                 {.frames = 30,
                                  .input = std::string(kStart) + presses(12, 1, "0x1F") + presses(16, 1, "0x1E"),
                                  .frame = true,
                                  .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(word(r, 1000), 1);
    EXPECT_TRUE(noteShown(r));
    EXPECT_EQ(word(r, 2004), 2);
}

// With no save, Continue on the title and A in the story stay where they are and say "No save
// yet".
TEST(Demo, ContinueOrAWithNoSaveSaysSo) {
    const struct {
        const char* what;
        std::string input;
        int32_t inStory, pages;
    } cases[] = {
        {"Continue", "2 key down 0x1C\n3 key up 0x1C\n" + pointer(6, 400, 400) + click(8), 0, 0},
        {"A", std::string(kStart) + presses(12, 1, "0x1E"), 1, 1},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto r = testkit::play(testkit::demoCopy(out),
                                     {.frames = 30, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(word(r, 1002), c.inStory) << c.what;
        EXPECT_EQ(word(r, 1000), c.pages) << c.what;
        EXPECT_TRUE(noteShown(r)) << c.what;
    }
}

// With no save, Continue keeps the pick: after the note the title lights Continue still, and
// one more Return or click there takes Continue again (the note once more), not Start.
TEST(Demo, ContinueWithNoSaveKeepsThePick) {
    const std::string skip = "2 key down 0x1C\n3 key up 0x1C\n";
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"keys", skip + presses(8, 1, "0xD0") + presses(14, 1) + presses(40, 1)},
        {"the pointer", skip + pointer(6, 400, 400) + click(8) + click(40)},
    };
    for (const auto& c : cases) {
        for (const int passes : {35, 60}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(passes));
            testkit::TempDir out;
            const auto r = testkit::play(testkit::demoCopy(out),
                                         {.frames = passes, .input = c.input, .frame = true, .scratch = out.path()});
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(word(r, 1002), 0);  // still on the title
            EXPECT_EQ(word(r, 1000), 0);
            EXPECT_EQ(word(r, 400), 1);
            EXPECT_TRUE(noteShown(r));
            // Continue lit, Start plain.
            EXPECT_GT(r.count(0xFFF2C0, 300, 380, 500, 420), 5000);
            EXPECT_EQ(r.count(0xFFF2C0, 300, 330, 500, 370), 0);
        }
    }
    // Up and Return then start a new play, and the note goes with the title.
    testkit::TempDir out;
    const auto r =
        testkit::play(testkit::demoCopy(out), {.frames = 40,
                                               .input = cases[0].input.substr(0, cases[0].input.find("\n40 ")) + "\n" +
                                                        presses(20, 1, "0xC8") + presses(26, 1),
                                               .frame = true,
                                               .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(word(r, 1002), 1);
    EXPECT_EQ(word(r, 1000), 1);
    EXPECT_FALSE(noteShown(r));
}

// With no save, Continue taken by a tap whose press and release reach the game in one pass
// (a quick key, a controller's button): the title says so once, its note goes after its time,
// and no frame runs a loop that the runner has to cut.
TEST(Demo, AQuickTapOnContinueWithNoSaveShowsTheNoteOnceAndGoesOn) {
    const std::string toContinue =
        "2 key down 0x1C\n3 key up 0x1C\n3 key down 0xD0\n4 key up 0xD0\n5 key down 0xD0\n6 key up 0xD0\n";
    const struct {
        const char* what;
        std::string tap;
    } cases[] = {
        {"Return", "8 key down 0x1C\n8 key up 0x1C\n"},
        {"controller button 1", "8 joy 0 button 0 down\n8 joy 0 button 0 up\n"},
    };
    for (const auto& c : cases) {
        for (const int passes : {20, 140}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(passes));
            testkit::TempDir out;
            const auto r = testkit::play(testkit::demoCopy(out), {.frames = passes,
                                                                  .input = toContinue + c.tap,
                                                                  .frame = true,
                                                                  .prefix = "GSX_DEBUG_OUT=1 ",
                                                                  .scratch = out.path(),
                                                                  .timeoutSeconds = 30});
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.output.find("Script Loop Error"), std::string::npos) << r.output;
            EXPECT_EQ(word(r, 1002), 0);
            EXPECT_EQ(noteShown(r), passes == 20);
        }
    }
}

// The map tells the player what to do, and a right click or X leaves it back to the page
// without a choice (variable 320 = -1), as they leave the backlog.
TEST(Demo, ARightClickOrXLeavesTheMap) {
    const std::string toMap = std::string(kStart) + presses(12, 4) + presses(40, 1, "0x2E");
    const struct {
        const char* what;
        std::string leave;
    } cases[] = {
        {"right click", click(70, "right")},
        {"X", presses(70, 1, "0x2D")},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto game = testkit::demoCopy(out);
        auto r = testkit::play(game, {.frames = 65, .input = toMap, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(word(r, 341), 1) << c.what;                          // the map is open
        EXPECT_GT(r.count(0xE8E0C8, 0, 0, 800, 32), 10000) << c.what;  // under its caption
        r = testkit::play(game, {.frames = 90, .input = toMap + c.leave, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(word(r, 341), 0) << c.what;
        EXPECT_EQ(word(r, 320), -1) << c.what;
        EXPECT_EQ(word(r, 342), 9) << c.what;                              // back on the third page
        EXPECT_GT(r.count(0xF4F0E6, 20, 460, 780, 590), 50000) << c.what;  // its panel shows
    }
}

}  // namespace

namespace {

// The close box over any screen of the demo opens the close menu where it can be seen: its
// dark frame shows over the backlog, the map and a place's page as over the page.
TEST(Demo, TheCloseMenuShowsOverEveryScreen) {
    const std::string toPage1 = std::string(kStart);
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"the page", toPage1 + "30 close\n"},
        {"the backlog", toPage1 + presses(15, 1, "0xC9") + "30 close\n"},
        {"the map", toPage1 + presses(15, 1, "0x2E") + "40 close\n"},
        {"a place's page", toPage1 + presses(15, 1, "0x2E") + "35 mouse 240 220\n" + click(40) + "50 close\n"},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto r = testkit::play(testkit::demoCopy(out),
                                     {.frames = 60, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame) << c.what;
        EXPECT_GT(r.count(0x303C60, 260, 210, 540, 390), 20000) << c.what;
    }
}

}  // namespace

namespace {

// The frame and page counter at the top right shows only when asked: F1 shows it and hides it
// again, on the title and in the story; it counts the frames all the same.
TEST(Demo, TheCounterShowsOnlyWhenAsked) {
    const std::string kSkip = "2 key down 0x1C\n3 key up 0x1C\n";
    const struct {
        const char* what;
        std::string input;
        bool shown;
    } cases[] = {
        {"the title", kSkip, false},
        {"the title, F1", kSkip + presses(20, 1, "0x3B"), true},
        {"the story", std::string(kStart), false},
        {"the story, F1", std::string(kStart) + presses(20, 1, "0x3B"), true},
        {"the story, F1 twice", std::string(kStart) + presses(20, 2, "0x3B"), false},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto r = testkit::play(testkit::demoCopy(out),
                                     {.frames = 40, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.count(0x30405A, 500, 20, 780, 50) > 500, c.shown) << c.what;
        EXPECT_EQ(word(r, 2000), 62 + 40) << c.what;
    }
}

}  // namespace

namespace {

// The backlog fills its box and scrolls no further than its newest entry at the bottom: on
// the garden's page it shows six of the seven pages, opens on the newest and ▼ leaves it
// there; ▲ goes to the oldest. The thumb is as long as the part of the history shown (six
// sevenths of the 464 rows of the track) and lies where that part lies.
TEST(Demo, TheBacklogFillsItsBoxAndStopsAtTheNewestEntry) {
    const std::string open = kToGarden + presses(80, 1, "0xC9");
    const struct {
        const char* what;
        std::string input;
        int32_t pos, thumbTop;
        bool last;  // at the last place: the newest entry ends at the bottom of the box
    } cases[] = {
        {"opened", open, 1, 100 + 464 / 7, true},
        {"down twice", open + presses(90, 2, "0xD0"), 1, 100 + 464 / 7, true},
        {"up twice", open + presses(90, 2, "0xC8"), 0, 100, false},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto r = testkit::play(testkit::demoCopy(out),
                                     {.frames = 110, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(word(r, 181), c.pos) << c.what;
        EXPECT_EQ(word(r, 1051), 6) << c.what;  // entries shown
        // The thumb: 0x6080C0 from its top for six sevenths of the track, the track's own
        // colour above and below it.
        const int32_t length = 464 * (c.pos + 6) / 7 - 464 * c.pos / 7;
        EXPECT_EQ(r.count(0x6080C0, 716, 100, 732, 564), 16 * length) << c.what;
        EXPECT_EQ(r.pixel(724, c.thumbTop), 0x6080C0u) << c.what;
        EXPECT_EQ(r.pixel(724, c.thumbTop + length - 1), 0x6080C0u) << c.what;
        // Replayed text (blue) in both halves of the box; at the last place its newest entry
        // ends at the bottom of the box (its last line within a line of it), elsewhere the first
        // entry shown starts at the top.
        EXPECT_GT(r.count(0x2040C0, 100, 140, 700, 330), 200) << c.what;
        EXPECT_GT(r.count(0x2040C0, 100, 330, 700, 560), 200) << c.what;
        if (c.last) {
            EXPECT_GT(r.count(0x2040C0, 100, 528, 700, 560), 200) << c.what;
        } else {
            EXPECT_GT(r.count(0x2040C0, 100, 100, 700, 140), 200) << c.what;
        }
    }
}

}  // namespace

namespace {

// The map by the keys alone: the arrows (and Tab) go round the pins, the park, the station and
// the garden, and Return chooses the one they went to (variable 320: its event, 0 Aki in the
// garden, 1 Mio at the station, 2 Rin in the park). The place's page then leaves the chosen
// pin's label in sight.
TEST(Demo, TheArrowsGoFromPinToPinAndReturnChooses) {
    const std::string toMap = std::string(kStart) + presses(12, 1, "0x2E");
    const struct {
        const char* what;
        std::string keys;
        int32_t event;
        int32_t labelX0, labelY0;  // the chosen pin's label plate
    } cases[] = {
        {"Right", presses(40, 1, "0xCD"), 2, 164, 240},
        {"Right twice", presses(40, 2, "0xCD"), 1, 568, 230},
        {"Down three times", presses(40, 3, "0xD0"), 0, 524, 460},
        {"Left", presses(40, 1, "0xCB"), 0, 524, 460},
        {"Tab", presses(40, 1, "0x0F"), 2, 164, 240},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto r = testkit::play(
            testkit::demoCopy(out),
            {.frames = 90, .input = toMap + c.keys + presses(60, 1), .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(word(r, 341), 1) << c.what;               // on the place's page
        EXPECT_EQ(word(r, 310) & ~0xFF, 0x2100) << c.what;  // a marker was chosen
        EXPECT_EQ(word(r, 311), c.event) << c.what;
        EXPECT_GT(r.count(0xF4F0E6, 20, 40, 780, 590), 50000) << c.what;  // the page shows
        EXPECT_GT(r.count(0xFAF6EC, c.labelX0, c.labelY0, c.labelX0 + 140, c.labelY0 + 26), 1500) << c.what;
    }
}

}  // namespace
