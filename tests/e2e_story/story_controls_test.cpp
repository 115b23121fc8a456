// The story's controls from inside a page: the settings open by Escape or the Config button and
// close back onto the page as it was; Tab puts the keys on the button row, where Left and
// Right move between the buttons (the one the keys are on lights up) and Return presses it,
// so the keyboard alone reaches the save and load screens, the map and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/keys.h"
#include "testkit/played_input.h"

using testkit::click;
using testkit::keyPress;
using testkit::pointer;

namespace {

using testkit::keys::kEscape;
using testkit::keys::kLeft;
using testkit::keys::kReturn;
using testkit::keys::kRight;
using testkit::keys::kTab;

// New game, and the rest of the first page's text: at pass 40 the first page shows whole.
const std::string kToFirstPage = keyPress(5, kReturn) + keyPress(30, kReturn);
constexpr int kFirstPage = 40;

testkit::GameRun playStory(const std::string& input, int pass) {
    testkit::TempDir out;
    testkit::demoCopy(out, "story");
    return testkit::play(out / "game", {.frames = pass, .input = input, .frame = true, .scratch = out.path()});
}

// The first page as it shows: in the story, on page 1, its message panel drawn.
void expectFirstPage(const testkit::GameRun& r) {
    EXPECT_EQ(r.vars[1002], 1);
    EXPECT_EQ(r.vars[1000], 1) << "the page turned";
    EXPECT_GT(r.count(0xF8F2EA, 20, 460, 780, 590), 50000) << "the page does not show";
}

// The settings screen's own ground covers the frame.
bool settingsShow(const testkit::GameRun& r) { return r.vars[383] == 1 && r.count(0x282430, 0, 0, 800, 600) > 100000; }

TEST(StoryControls, TheSettingsOpenFromAPageAndCloseBackOntoIt) {
    const int at = kFirstPage;
    const struct {
        const char* how;
        std::string open;    // from the first page to the settings, the text speed's row picked
        std::string faster;  // the text speed one step up, then leaving
    } cases[] = {
        {"Escape", keyPress(at, kEscape), keyPress(at + 10, kRight) + keyPress(at + 20, kEscape)},
        {"the Config button", pointer(at - 2, 614, 29) + click(at) + pointer(at + 4, 760, 300),
         pointer(at + 6, 655, 110) + click(at + 10) + pointer(at + 14, 400, 492) + click(at + 20) +
             pointer(at + 24, 760, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto open = playStory(kToFirstPage + c.open, at + 8);
        ASSERT_EQ(open.status, 0) << open.output;
        EXPECT_TRUE(settingsShow(open)) << "the settings did not open";
        EXPECT_EQ(open.vars[1000], 1);
        const std::string closed = kToFirstPage + c.open + c.faster;
        const auto back = playStory(closed, at + 32);
        ASSERT_EQ(back.status, 0) << back.output;
        EXPECT_EQ(back.vars[383], 0) << "the settings did not close";
        expectFirstPage(back);
        EXPECT_EQ(back.vars[15], 20) << "the text speed did not change";
        // And the story goes on from there.
        const std::string next = std::string(c.how) == "Escape" ? keyPress(at + 40, kReturn) : click(at + 40);
        const auto on = playStory(closed + next, at + 60);
        ASSERT_EQ(on.status, 0) << on.output;
        EXPECT_EQ(on.vars[1000], 2) << "the story does not go on";
    }
}

// Pixels of the lit buttons' orange in the row's button I (84 x 30 at 20 + 92 I, 14).
int32_t litIn(const testkit::GameRun& r, int i) {
    int32_t n = 0;
    for (int32_t y = 14; y < 44; ++y)
        for (int32_t x = 20 + 92 * i; x < 104 + 92 * i; ++x) {
            const uint32_t p = r.pixel(x, y);
            n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 110 && (p & 0xFF) < 140;
        }
    return n;
}

TEST(StoryControls, TheKeysMoveAlongTheButtonRow) {
    const int at = kFirstPage;
    const std::string tab = keyPress(at, kTab);
    // Tab, Right twice: the keys are on Load, which lights alone; the page holds.
    {
        const auto r = playStory(kToFirstPage + tab + keyPress(at + 4, kRight) + keyPress(at + 8, kRight), at + 12);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[355], 1);
        EXPECT_EQ(r.vars[354], 2);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            if (i == 2) EXPECT_GT(litIn(r, i), 800) << "the button the keys are on is not lit";
            else EXPECT_EQ(litIn(r, i), 0);
        }
        expectFirstPage(r);
    }
    // Tab, the moves, Return: each screen the row leads to opens, and the page stays where it was.
    const struct {
        const char* what;
        std::string moves;
        bool (*open)(const testkit::GameRun&);
    } cases[] = {
        {"save", keyPress(at + 4, kRight),
         [](const testkit::GameRun& r) { return r.vars[370] == 1 && r.count(0x282430, 0, 0, 800, 600) > 100000; }},
        {"load", keyPress(at + 4, kRight) + keyPress(at + 8, kRight),
         [](const testkit::GameRun& r) { return r.vars[370] == 2 && r.count(0x282430, 0, 0, 800, 600) > 100000; }},
        {"the map", keyPress(at + 4, kRight) + keyPress(at + 8, kRight) + keyPress(at + 12, kRight),
         [](const testkit::GameRun& r) { return r.vars[341] == 1; }},
        {"the settings, to the left", keyPress(at + 4, kLeft), settingsShow},
        {"the settings, to the right",
         keyPress(at + 4, kRight) + keyPress(at + 8, kRight) + keyPress(at + 12, kRight) + keyPress(at + 16, kRight) +
             keyPress(at + 20, kRight) + keyPress(at + 24, kRight),
         settingsShow},
        {"the backlog", "", [](const testkit::GameRun& r) { return (r.vars[350] & 0x3) != 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = playStory(kToFirstPage + tab + c.moves + keyPress(at + 30, kReturn), at + 40);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(c.open(r)) << "it did not open";
        EXPECT_EQ(r.vars[355], 0) << "the keys are still on the row";
        EXPECT_EQ(r.vars[1000], 1) << "the page turned";
    }
    // Escape (or Tab again) takes the keys back to the page, and Return goes on as before.
    for (const char* leave : {kEscape, kTab}) {
        SCOPED_TRACE(leave);
        const std::string in = kToFirstPage + tab + keyPress(at + 4, kRight) + keyPress(at + 8, leave);
        const auto r = playStory(in, at + 16);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[355], 0);
        expectFirstPage(r);
        const auto on = playStory(in + keyPress(at + 20, kReturn), at + 40);
        ASSERT_EQ(on.status, 0) << on.output;
        EXPECT_EQ(on.vars[1000], 2) << "Return does not go on";
    }
}

// The root mean square of A - B over samples [from, to), as a fraction of full scale.
double differenceLoudness(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return to > from ? std::sqrt(sum / double(to - from)) / 32768 : 0;
}

// Return in the backlog plays the voice of the first spoken entry shown, as its voice button
// does: long after the page's own line has ended, two runs that differ only by a Return at
// pass 400 sound the same up to it and still differ by a voice's loudness over the last 0.8 s
// (from pass 432 on), when a menu sound (0.15 s) would have ended.
TEST(StoryControls, ReturnInTheBacklogReplaysTheVoice) {
    std::string open = keyPress(5, kReturn);
    for (int p = 20; p <= 140; p += 12) open += keyPress(p, kReturn);
    open += keyPress(160, "0xC9");
    std::vector<int16_t> sound[2];
    size_t perSecond = 0;  // samples a second, all channels
    for (int withReturn = 0; withReturn < 2; ++withReturn) {
        SCOPED_TRACE(withReturn ? "Return" : "no key");
        testkit::TempDir out;
        testkit::demoCopy(out, "story");
        const std::string in = open + (withReturn ? keyPress(400, kReturn) : "");
        const auto r = testkit::play(out / "game", {.frames = 480, .input = in, .audio = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_NE(r.vars[350] & 0x3, 0) << "the backlog is not open";
        ASSERT_GE(r.vars[1020], 0) << "no spoken entry shown";
        const testkit::WavPcm16 w = testkit::wavPcm16(r.audio);
        perSecond = size_t(std::max(0, w.rate * w.channels));
        sound[withReturn] = w.samples;
    }
    ASSERT_EQ(sound[0].size(), sound[1].size());
    const size_t n = sound[0].size(), tail = std::min(n, size_t(0.8 * double(perSecond)));
    ASSERT_GT(tail, 0u);
    // Up to the last two seconds (the Return falls within them) the runs sound alike.
    EXPECT_EQ(differenceLoudness(sound[1], sound[0], 0, n - std::min(n, 2 * perSecond)), 0);
    EXPECT_GT(differenceLoudness(sound[1], sound[0], n - tail, n), 0.03) << "Return plays no voice";
}

}  // namespace
