// What both bundled games (the story and the tour) show around their pages, played headless:
// the hidden message window takes everything of the page with it and any key brings it back
// without acting; the backlog ends on its newest entry at the bottom of its box and its
// buttons' symbols have no rim of the colour key; centred texts are centred; the map's
// caption never shows without the map; the system's sounds stay below the voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/keys.h"
#include "testkit/played_input.h"

namespace fs = std::filesystem;
using testkit::click;
using testkit::keyPress;

namespace {

using testkit::keys::kDown;
using testkit::keys::kReturn;

// How each game is played to the places these tests look at.
struct Game {
    const char* name;
    std::string toFirstPage;  // input up to the first page, its text all shown
    int firstPage;            // a pass on the first page after that input
    std::string toChoice;     // input up to the choice, its text all shown
    int choice;               // a pass at the choice after that input
    uint32_t panel;           // the message panel's fill
    uint32_t bar;             // the lit choice bar's fill
    uint32_t mapGround;       // the map's grass
};

std::string returnsEvery(int from, int step, int to) {
    std::string in;
    for (int p = from; p <= to; p += step) in += keyPress(p, kReturn);
    return in;
}

const Game kStory{"story",  keyPress(5, kReturn) + keyPress(30, kReturn),
                  40,       keyPress(5, kReturn) + returnsEvery(20, 12, 548),
                  556,      0xF8F2EA,
                  0xF0D8A8, 0xB8CC90};
const Game kTour{"tour",   keyPress(2, kReturn) + keyPress(15, kReturn) + keyPress(40, kReturn),
                 50,       keyPress(2, kReturn) + keyPress(15, kReturn) + returnsEvery(25, 10, 140),
                 150,      0xF4F0E6,
                 0xB8C4DC, 0xB4CC8C};
const Game* const kGames[] = {&kStory, &kTour};

testkit::GameRun play(const Game& g, const std::string& input, int pass, testkit::TempDir& out) {
    testkit::demoCopy(out, g.name);
    return testkit::play(out / "game", {.frames = pass, .input = input, .frame = true, .scratch = out.path()});
}

// A right click at the choice, with an option lit, hides the panel, the text, the face and
// the lit bar alike.
TEST(BundledScreens, HidingTheWindowAtAChoiceHidesItsBarsToo) {
    for (const Game* g : kGames) {
        SCOPED_TRACE(g->name);
        const int at = g->choice;
        const std::string lit = g->toChoice + keyPress(at + 2, kDown);
        testkit::TempDir shown, hidden;
        const auto before = play(*g, lit, at + 8, shown);
        ASSERT_EQ(before.status, 0) << before.output;
        ASSERT_GT(before.count(g->bar, 0, 440, 800, 600), 3000) << "no option is lit";
        const auto r = play(*g, lit + click(at + 9, "right"), at + 14, hidden);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[343], 1);
        EXPECT_EQ(r.count(g->panel, 0, 440, 800, 600), 0);
        EXPECT_EQ(r.count(g->bar, 0, 0, 800, 600), 0);
    }
}

// While the window is hidden every key or the wheel brings it back, and does only that: no
// map, no backlog, no save, no counter, no page turned.
TEST(BundledScreens, AnyKeyBringsTheHiddenWindowBackAndDoesNothingElse) {
    const struct {
        const char* what;
        const char* code;  // a key's code, or nullptr for the wheel
    } keys[] = {{"S", "0x1F"},       {"C", "0x2E"},      {"A", "0x1E"},       {"F1", "0x3B"},
                {"Page Up", "0xC9"}, {"Escape", "0x01"}, {"Up", "0xC8"},      {"Down", "0xD0"},
                {"Left", "0xCB"},    {"Right", "0xCD"},  {"Return", kReturn}, {"the wheel", nullptr}};
    for (const Game* g : kGames) {
        {
            testkit::TempDir out;
            const auto r = play(*g, g->toFirstPage + click(g->firstPage, "right"), g->firstPage + 16, out);
            ASSERT_EQ(r.status, 0) << r.output;
            ASSERT_EQ(r.vars[343], 1) << g->name << ": the right click does not hide the window";
            ASSERT_EQ(r.count(g->panel, 0, 440, 800, 600), 0);
        }
        for (const auto& k : keys) {
            SCOPED_TRACE(std::string(g->name) + ": " + k.what);
            const int at = g->firstPage;
            const std::string press = k.code ? keyPress(at + 6, k.code) : std::to_string(at + 6) + " wheel 120\n";
            testkit::TempDir out;
            const auto r = play(*g, g->toFirstPage + click(at, "right") + press, at + 16, out);
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.vars[343], 0) << "the window is still hidden";
            EXPECT_GT(r.count(g->panel, 0, 440, 800, 600), 50000);
            EXPECT_EQ(r.vars[1000], 1) << "the page turned";
            EXPECT_EQ(r.vars[341], 0) << "the map opened";
            EXPECT_EQ(r.vars[350] & 0x3, 0) << "the backlog opened";
            EXPECT_EQ(r.vars[2003], 0) << "the counter showed";
            EXPECT_EQ(r.vars[2004], 0) << "a note showed (saved or loaded)";
            const fs::path saves = testkit::saveHome(out / "game") / "Save";
            EXPECT_TRUE(!fs::exists(saves) || fs::is_empty(saves));
        }
    }
}

bool greenish(uint32_t p) {
    const int32_t r = int32_t(p >> 16 & 0xFF), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
    return g > r + 40 && g > b + 40;
}

// The backlog opened late in each game: its newest entry ends at the bottom of the box (the
// last ink within a line's height of it, where 558 is the bottom), and nothing of the frame
// is tinted by the green colour key (the buttons' symbols are drawn on their own faces).
TEST(BundledScreens, TheBacklogEndsAtTheBottomOfItsBoxWithCleanButtons) {
    const struct {
        const Game* g;
        std::string input;
        int pass;
    } cases[] = {
        {&kStory, kStory.toChoice + keyPress(kStory.choice, "0xC9"), kStory.choice + 12},
        {&kTour, kTour.toChoice + keyPress(kTour.choice, "0xC9"), kTour.choice + 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.g->name);
        testkit::TempDir out;
        const auto r = play(*c.g, c.input, c.pass, out);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_NE(r.vars[350] & 0x3, 0) << "the backlog is not open";
        ASSERT_GT(r.vars[1050], 4);
        int32_t last = -1;
        for (int32_t y = 100; y < 572; ++y)
            for (int32_t x = 110; x < 700; ++x)
                if (r.pixel(x, y) != 0xF4F0E6) last = y;
        EXPECT_GE(last, 558 - 30) << "a blank band under the newest entry";
        EXPECT_LE(last, 572);
        int32_t green = 0;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) green += greenish(r.pixel(x, y));
        EXPECT_EQ(green, 0);
    }
}

// The story's backlog on page 6 shows its spoken lines whole: Aki's "Tonight is the lantern
// festival. You will come, won't you? The" (62 characters of 9 pixels from x 110) reaches
// past x 655, where a window of the entries narrower than the speakers' own cut it off at 640.
TEST(BundledScreens, TheBacklogShowsASpokenLineWhole) {
    std::string in = keyPress(5, kReturn) + returnsEvery(20, 12, 140) + keyPress(160, "0xC9");
    testkit::TempDir out;
    const auto r = play(kStory, in, 175, out);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1000], 6);
    ASSERT_NE(r.vars[350] & 0x3, 0) << "the backlog is not open";
    int32_t right = -1;
    for (int32_t y = 362; y < 392; ++y)
        for (int32_t x = 110; x < 712; ++x) {
            const uint32_t p = r.pixel(x, y);
            if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 128) right = std::max(right, x);
        }
    ASSERT_GT(right, 0) << "no entry there";
    EXPECT_GE(right, 655) << "the line is cut";
}

// The middle of the ink in a box: halfway between the leftmost and the rightmost pixel in
// (x0, y0)-(x1, y1) darker than mid grey; -1 without any.
double inkMiddle(const testkit::GameRun& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t left = x1, right = -1;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t p = r.pixel(x, y);
            if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 128)
                left = std::min(left, x), right = std::max(right, x);
        }
    return right < 0 ? -1 : (left + right + 1) / 2.0;
}

// The title card's lines and the notes "Saved" and "Loaded" are centred on their boxes
// (within a pixel and a half of the middle: the ink of a line is not quite symmetric).
TEST(BundledScreens, CentredTextsAreCentred) {
    const struct {
        const char* what;
        const Game* g;
        std::string input;
        int pass;
        int32_t x0, y0, x1, y1;  // the line's band inside its box, whose middle is (x0 + x1) / 2
    } cases[] = {
        {"the story's title", &kStory, "", 4, 153, 130, 647, 180},
        {"the story's subtitle", &kStory, "", 4, 153, 200, 647, 226},
        {"the tour's title", &kTour, "", 12, 153, 175, 647, 225},
        {"the tour's subtitle", &kTour, "", 12, 153, 250, 647, 278},
        {"Saved", &kStory,
         kStory.toFirstPage + keyPress(kStory.firstPage, "0x1F") + keyPress(kStory.firstPage + 8, kReturn),
         kStory.firstPage + 14, 332, 54, 468, 80},
        {"Loaded", &kTour,
         kTour.toFirstPage + keyPress(kTour.firstPage, "0x1F") + keyPress(kTour.firstPage + 10, "0x1E"),
         kTour.firstPage + 14, 302, 27, 438, 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir out;
        const auto r = play(*c.g, c.input, c.pass, out);
        ASSERT_EQ(r.status, 0) << r.output;
        if (std::string(c.what) == "Saved") {
            EXPECT_EQ(r.vars[2004], 1) << "no note says Saved";
        }
        if (std::string(c.what) == "Loaded") {
            EXPECT_EQ(r.vars[2004], 2) << "no note says Loaded";
        }
        const double middle = inkMiddle(r, c.x0, c.y0, c.x1, c.y1);
        ASSERT_GT(middle, 0) << "no text";
        EXPECT_NEAR(middle, (c.x0 + c.x1) / 2.0, 1.5);
    }
}

// Frame by frame from the one before the press that opens the map (C, or the story's Map
// button, which acts on the release) on: every frame that shows the map's caption shows the
// map under it, so the caption never stands alone over the page, not even on the frame of
// the press; and the map does open.
TEST(BundledScreens, TheMapsCaptionComesWithTheMap) {
    const struct {
        const Game* g;
        const char* how;
        std::string press;  // at the game's first page, after its input up to there
    } cases[] = {
        {&kStory, "C", keyPress(kStory.firstPage, "0x2E")},
        {&kStory, "the Map button", testkit::pointer(kStory.firstPage - 4, 338, 29) + click(kStory.firstPage)},
        {&kTour, "C", keyPress(kTour.firstPage, "0x2E")},
    };
    for (const auto& c : cases) {
        const int at = c.g->firstPage;
        int withMap = 0;
        for (int pass = at - 1; pass <= at + 8; ++pass) {
            SCOPED_TRACE(std::string(c.g->name) + ", " + c.how + ", pass " + std::to_string(pass));
            testkit::TempDir out;
            const auto r = play(*c.g, c.g->toFirstPage + c.press, pass, out);
            ASSERT_EQ(r.status, 0) << r.output;
            const bool caption = r.count(0xE8E0C8, 0, 0, 800, 32) > 10000;
            const bool map = r.count(c.g->mapGround, 0, 40, 800, 600) > 50000;
            EXPECT_TRUE(!caption || map) << "the caption shows over the page";
            withMap += caption && map;
        }
        EXPECT_GT(withMap, 0) << c.g->name << ", " << c.how << ": the map never opened";
    }
}

// Loudness of a WAV file's sounding part: the root mean square, as a fraction of full scale,
// of its 10 ms windows above 1% of its peak; *last gets its last sample, *peak its peak.
double loudness(const fs::path& file, double* last = nullptr, double* peak = nullptr) {
    const testkit::WavPcm16 w = testkit::wavPcm16(testkit::readFile(file));
    const std::vector<int16_t>& s = w.samples;
    const int32_t rate = w.rate;
    const int16_t channels = w.channels;
    double top = 0;
    for (int16_t v : s) top = std::max(top, std::abs(double(v)));
    const size_t window = size_t(std::max(1, rate / 100 * channels));
    double sum = 0;
    size_t n = 0;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double e = 0;
        for (size_t i = at; i < at + window; ++i) e += double(s[i]) * double(s[i]);
        e /= double(window);
        if (std::sqrt(e) > top / 100) sum += e, ++n;
    }
    if (last) *last = s.empty() ? 1 : std::abs(double(s.back())) / 32768;
    if (peak) *peak = top / 32768;
    return n ? std::sqrt(sum / double(n)) / 32768 : 0;
}

// The menus' sounds (and the tour's chime) stand at least 3 dB below the quietest spoken line
// of the game, and every line ends on silence, not on a cut.
TEST(BundledScreens, TheSystemSoundsStayBelowTheVoices) {
    for (const char* game : {"story", "tour"}) {
        SCOPED_TRACE(game);
        const fs::path sound = testkit::builtGame(game) / "Sound";
        double quietest = 1;
        int lines = 0;
        for (const auto& e : fs::directory_iterator(sound)) {
            const std::string name = e.path().filename().string();
            if (name.size() != 12 || name[2] != '_' || e.path().extension() != ".wav") continue;
            SCOPED_TRACE(name);
            double last = 1, peak = 0;
            const double l = loudness(e.path(), &last, &peak);
            ASSERT_GT(l, 0.01);
            EXPECT_LE(last, peak / 100) << "the line ends on a cut";
            quietest = std::min(quietest, l);
            ++lines;
        }
        ASSERT_GT(lines, 0) << "no spoken lines";
        std::vector<std::string> system = {"SEok", "SEcancel", "SEcmove"};
        if (std::string(game) == "tour") system.push_back("SEdemo");
        for (const std::string& name : system) {
            SCOPED_TRACE(name);
            const double l = loudness(sound / (name + ".wav"));
            ASSERT_GT(l, 0.001);
            EXPECT_LE(20 * std::log10(l / quietest), -3.0);
        }
    }
}

}  // namespace
