// What a player met in the bundled games and should not: a walk-in showing the line before,
// figures cut off under the hidden window, the settings saying another display mode than the
// one shown, the quit question in another language, auto mode that a key does not stop, the
// tour's skip running through pages never read, a note that stays, F1's counter lost after a
// load, prose that names the controls, and a map asking for a picture the game lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/keys.h"
#include "testkit/played_input.h"
#include "testkit/walkthroughs.h"

namespace fs = std::filesystem;
using testkit::click;
using testkit::keyPress;

namespace {

using testkit::keys::kDown;
using testkit::keys::kEscape;
using testkit::keys::kReturn;
using testkit::keys::kRight;

testkit::GameRun playIn(const testkit::TempDir& out, const std::string& input, int pass, bool frame = true,
                        const std::string& prefix = "") {
    return testkit::play(out / "game",
                         {.frames = pass, .input = input, .frame = frame, .prefix = prefix, .scratch = out.path()});
}

testkit::GameRun playStory(const std::string& input, int pass, const std::string& prefix = "") {
    testkit::TempDir out;
    testkit::demoCopy(out, "story");
    return playIn(out, input, pass, true, prefix);
}

// The title passed to the first page: the tour's opening movie first.
std::string startOf(const std::string& game) {
    return game == "tour" ? keyPress(2, kReturn) + keyPress(15, kReturn) : keyPress(5, kReturn);
}

// New game and Returns every 12 passes from 20 to LAST.
std::string returnsTo(int last) {
    std::string in = keyPress(5, kReturn);
    for (int p = 20; p <= last; p += 12) in += keyPress(p, kReturn);
    return in;
}

// Pixels of (nearly) black text within a rectangle.
int32_t darkIn(const testkit::GameRun& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t p = r.pixel(x, y);
            n += (p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }
    return n;
}

int32_t differing(const testkit::GameRun& a, const testkit::GameRun& b, int32_t x0, int32_t y0, int32_t x1,
                  int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Page 6 starts at pass 141 with Ren's walk-in (16 frames): meanwhile the speakers' window
// shows nothing of page 4's line, and Aki steps aside rather than jumping.
TEST(StoryFaults, RensWalkInShowsNoEarlierLineAndAkiStepsAside) {
    const std::string in = returnsTo(140);
    const auto early = playStory(in, 142), late = playStory(in, 155);
    for (const auto* r : {&early, &late}) {
        ASSERT_EQ(r->status, 0) << r->output;
        ASSERT_EQ(r->vars[1000], 6);
        EXPECT_LT(darkIn(*r, 120, 476, 770, 580), 20) << "an earlier line shows in the window";
    }
    // Aki's side of the scene (Ren walks in beyond x 450) changes as she moves.
    EXPECT_GT(differing(early, late, 130, 100, 440, 455), 2000) << "Aki does not move";
}

// Hidden by a right click, the window shows the figures down to the screen's edge: no
// straight cut across Aki (page 2, at x 290) under the panel's top.
TEST(StoryFaults, TheHiddenWindowShowsTheFiguresWhole) {
    const std::string in = returnsTo(56) + click(70, "right");
    const auto r = playStory(in, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[343], 1) << "the window is not hidden";
    int32_t cut = 0;
    for (int32_t x = 330; x < 450; ++x) cut += r.pixel(x, 484) != r.pixel(x, 500);
    EXPECT_LT(cut, 30) << "the figure ends in a straight line";
}

// Full screen set in the settings, then Alt+Return to a window: the settings say "Window",
// and the next start opens in a window.
TEST(StoryFaults, TheSettingsReadTheDisplayModeTheRuntimeKeeps) {
    testkit::TempDir out;
    testkit::demoCopy(out, "story");
    std::string toSettings;
    for (int p : {10, 16, 22}) toSettings += keyPress(p, kDown);
    toSettings += keyPress(30, kReturn);
    std::string in = toSettings;
    for (int p = 40; p <= 60; p += 5) in += keyPress(p, kDown);
    in += keyPress(70, kRight) + keyPress(80, kEscape);
    const auto full = playIn(out, in, 100, false);
    ASSERT_EQ(full.status, 0) << full.output;
    ASSERT_EQ(full.vars[398], 1) << "full screen was not set";
    const auto back = playIn(out, "6 key down 0x1C alt\n7 key up 0x1C alt\n" + toSettings, 60, false);
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(back.vars[383], 1) << "the settings did not open";
    EXPECT_EQ(back.vars[398], 0) << "the settings still say full screen";
    const auto next = playIn(out, "", 10, false);
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.vars[398], 0) << "the next start opens full screen";
}

// Quit on the title asks the story's own question, in its language: the close menu.
TEST(StoryFaults, QuitOnTheTitleAsksInTheStorysLanguage) {
    std::string in;
    for (int p : {10, 16, 22, 28}) in += keyPress(p, kDown);
    in += keyPress(40, kReturn);
    const auto r = playStory(in, 60);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("message box"), std::string::npos) << r.output;
    EXPECT_GT(r.count(0x303C60, 260, 210, 540, 390), 20000) << "the close menu does not show";
}

// Auto mode on (D), then a key or a click the page does not take itself: Down and Return at
// the choice, a save by the mouse. The pages stop turning after it. The choice's keys come well
// after auto mode has reached it (the spoken lines set its pace), since auto never chooses.
TEST(StoryFaults, AutoModeStopsForAKeyOrAClick) {
    const std::string on = keyPress(5, kReturn) + keyPress(30, "0x20");
    const struct {
        const char* how;
        std::string input;
        int pass;
        int32_t least, most;  // pages shown by then: the input's page, and no more
    } cases[] = {
        {"Down and Return at the choice", keyPress(9600, kDown) + keyPress(9620, kReturn), 10800, 23, 23},
        {"a save by the mouse",
         testkit::pointer(98, 154, 29) + click(100) + testkit::pointer(108, 595, 310) + click(112) +
             testkit::pointer(120, 400, 300),
         1500, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto r = playStory(on + c.input, c.pass);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[1002], 1) << "the story ended";
        EXPECT_GE(r.vars[1000], c.least) << "auto mode did not reach the input's page";
        EXPECT_LE(r.vars[1000], c.most) << "auto mode went on";
    }
}

// The tour's skip, let go at its choice and "No, stay here" taken (never read before),
// stops on that page rather than running on to the ending.
TEST(StoryFaults, TheToursSkipStopsAtAPageNeverRead) {
    testkit::TempDir out;
    testkit::demoCopy(out, "tour");
    // The movie passed, a first play to the first option's ending and back to the title,
    // then New game.
    std::string in = keyPress(2, kReturn) + keyPress(15, kReturn);
    for (int p = 25; p <= 135; p += 10) in += keyPress(p, kReturn);
    in += keyPress(150, kDown) + keyPress(160, kReturn);
    for (int p = 175; p <= 205; p += 10) in += keyPress(p, kReturn);
    in += keyPress(230, kReturn);
    const auto second = playIn(out, in, 245, false);
    ASSERT_EQ(second.status, 0) << second.output;
    ASSERT_EQ(second.vars[1001], 1) << "the first play did not end";
    ASSERT_EQ(second.vars[1002], 1) << "the second play did not start";
    ASSERT_EQ(second.vars[1000], 1);
    const std::string skip = in + "250 key down 0x1D\n330 key up 0x1D\n" + keyPress(340, kDown) + keyPress(346, kDown) +
                             keyPress(360, kReturn);
    const auto r = playIn(out, skip, 450, false);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1002], 1) << "the skip ran on to the title";
    EXPECT_EQ(r.vars[1004], 2) << "the second option was not taken";
    EXPECT_EQ(r.vars[1000], 7) << "the skip did not stop on the room's page";
}

// Saved twice, the second time within seconds of the first: each note goes after 2 s.
TEST(StoryFaults, ASecondNoteGoesAfterTwoSecondsToo) {
    for (const char* game : {"story", "tour"}) {
        SCOPED_TRACE(game);
        testkit::TempDir out;
        testkit::demoCopy(out, game);
        const auto save = [](int at) { return keyPress(at, "0x1F") + keyPress(at + 10, kReturn); };
        const std::string in = startOf(game) + save(40) + save(200);
        const auto during = playIn(out, in, 280, false), after = playIn(out, in, 350, false);
        ASSERT_EQ(during.status, 0) << during.output;
        ASSERT_EQ(during.vars[2004], 1) << "the second note does not show";
        EXPECT_EQ(after.vars[2004], 0) << "the second note stays";
    }
}

// After a load, F1 shows the frame and page counter as before.
TEST(StoryFaults, F1ShowsTheCounterAfterALoad) {
    const std::string in = keyPress(5, kReturn) + keyPress(30, "0x1F") + keyPress(40, kReturn) + keyPress(60, "0x1E") +
                           keyPress(70, kReturn) + keyPress(100, "0x3B");
    const auto r = playStory(in, 120);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[2003], 1);
    EXPECT_GT(r.count(0x30405A, 500, 52, 780, 82), 100) << "the counter does not show";
}

// The story's prose (the lines of its text blocks) speaks of the town, not of the controls.
TEST(StoryFaults, TheProseNamesNoControls) {
    const std::string source = testkit::readFile(testkit::sourceDir() / "demo/game/Script/story.gks");
    std::string prose;
    bool inText = false;
    for (size_t at = 0; at < source.size();) {
        const size_t end = std::min(source.find('\n', at), source.size());
        const std::string line = source.substr(at, end - at);
        at = end + 1;
        if (line.rfind('{', 0) == 0) inText = true;
        else if (line.rfind('}', 0) == 0) inText = false;
        else if (inText) prose += line + "\n";
    }
    ASSERT_GT(prose.size(), 1000u);
    for (const char* word : {"button", "click", "Return", "key", "Esc", "Map", "Ctrl"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(prose.find(word), std::string::npos);
    }
}

// Opening the map finds every picture it asks for.
TEST(StoryFaults, TheMapFindsEveryPicture) {
    for (const char* game : {"story", "tour"}) {
        SCOPED_TRACE(game);
        testkit::TempDir out;
        testkit::demoCopy(out, game);
        const auto r = playIn(out, startOf(game) + keyPress(40, "0x2E"), 90, false, "GSX_DEBUG_OUT=1 ");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[341], 1) << "the map did not open";
        EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
    }
}

// The map has a pin for each of the story's six places, the shrine among them: the keys go
// round them in turn, and Return on the n-th chooses the n-th place (variable 320).
TEST(StoryFaults, TheMapHasAPinForEachPlace) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const auto r = playStory(testkit::story::mapPin(n), 130);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[341], 1) << "the map did not open";
        EXPECT_EQ(r.vars[320], n - 1) << "the keys did not reach the place";
    }
}

// Saved at the first choice, then Continue on the next start: back at the choice its first
// option is lit, as on the title, and the first Down moves from it to the second, which
// Return takes.
TEST(StoryFaults, ContinueAtTheChoiceLightsTheFirstOption) {
    testkit::TempDir out;
    testkit::demoCopy(out, "story");
    const auto saved = playIn(out, returnsTo(548) + keyPress(560, "0x1F") + keyPress(570, kReturn), 600, false);
    ASSERT_EQ(saved.status, 0) << saved.output;
    ASSERT_EQ(saved.vars[1000], 22) << "not at the choice";
    const std::string back = keyPress(10, kDown) + keyPress(20, kReturn) + keyPress(60, kReturn);
    const auto barLit = [](const testkit::GameRun& r, int32_t y) { return r.count(0xF0D8A8, 124, y, 424, y + 30); };
    const auto lit = playIn(out, back, 85);
    ASSERT_EQ(lit.status, 0) << lit.output;
    ASSERT_EQ(lit.vars[1000], 22) << "Continue did not bring back the choice";
    EXPECT_GT(barLit(lit, 513), 3000) << "the first option is not lit";
    EXPECT_EQ(barLit(lit, 545), 0);
    const auto moved = playIn(out, back + keyPress(90, kDown), 100);
    EXPECT_EQ(barLit(moved, 513), 0);
    EXPECT_GT(barLit(moved, 545), 3000) << "Down did not move to the second option";
    const auto taken = playIn(out, back + keyPress(90, kDown) + keyPress(100, kReturn), 120, false);
    EXPECT_EQ(taken.vars[1004], 2);
}

}  // namespace
