// The story's save and load screen: six slots, each with the thumbnail of the screen as it
// showed when it was saved, the page and the time; reached by S and A or the Save and Load buttons; a save into slot 4
// and a load from it later bring that page back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using testkit::pointer;

namespace {

using testkit::keys::kReturn;

using testkit::story::slotsByKeys;
using testkit::story::slotsByMouse;

testkit::GameRun playStory(const std::string& input, int pass, testkit::TempDir& out) {
    testkit::demoCopy(out, "story");
    return testkit::play(out / "game", {.frames = pass, .input = input, .frame = true, .scratch = out.path()});
}

// The 100 x 75 thumbnail of a whole frame: each pixel the mean of the four pixels 4 apart
// at its corner of the 8 x 8 block it stands for, the channels rounded down.
uint32_t thumbPixel(const testkit::Frame& f, int32_t i, int32_t j) {
    uint32_t sum[3] = {};
    for (const int32_t dy : {0, 4})
        for (const int32_t dx : {0, 4}) {
            const uint32_t p = f.pixel(8 * i + dx, 8 * j + dy);
            sum[0] += p >> 16 & 0xFF, sum[1] += p >> 8 & 0xFF, sum[2] += p & 0xFF;
        }
    return (sum[0] / 4) << 16 | (sum[1] / 4) << 8 | sum[2] / 4;
}

// How many of the thumbnail's pixels at (x, y) of SCREEN stand within a step of each
// channel of the thumbnail of PAGE.
int32_t thumbMatches(const testkit::Frame& screen, int32_t x, int32_t y, const testkit::Frame& page) {
    int32_t n = 0;
    for (int32_t j = 0; j < 75; ++j)
        for (int32_t i = 0; i < 100; ++i) {
            const uint32_t a = screen.pixel(x + i, y + j), b = thumbPixel(page, i, j);
            bool near = true;
            for (const int shift : {16, 8, 0})
                near = near && std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF)) <= 1;
            n += near;
        }
    return n;
}

TEST(StorySaves, ASaveIntoSlot4AndALoadFromItBringBackThePage) {
    // LAST: the last frame of the page before the save screen covers it (S goes down at pass
    // 150; the Save button acts when the click is released, at 151).
    const struct {
        const char* how;
        std::string input;
        int last;
    } cases[] = {{"keys", slotsByKeys(), 149}, {"mouse", slotsByMouse(), 151}};
    for (const auto& [how, input, last] : cases) {
        SCOPED_TRACE(how);
        testkit::TempDir before, after, saved, covered;
        const auto page = playStory(input, last, saved);
        ASSERT_EQ(page.status, 0) << page.output;
        ASSERT_EQ(page.vars[1000], 6);
        ASSERT_GT(page.count(0xF8F2EA, 20, 460, 780, 590), 50000) << "the page's window does not show";
        const auto next = playStory(input, last + 1, covered);
        ASSERT_EQ(next.status, 0) << next.output;
        ASSERT_EQ(next.vars[370], 1);
        ASSERT_GT(next.count(0x282430, 0, 0, 800, 600), 100000) << "the save screen does not show";
        // Three pages on from the save, the load screen open.
        const auto screen = playStory(input, 226, before);
        ASSERT_EQ(screen.status, 0) << screen.output;
        ASSERT_EQ(screen.vars[1000], 8);
        EXPECT_TRUE(fs::exists(testkit::saveHome(before / "game") / "Save")) << "nothing saved";
        // Slot 4's thumbnail (100 x 75 at 426, 273) is that page, its window and text with
        // it, drawn small: every pixel as the page's own thumbnail has it; the other slots
        // are empty.
        EXPECT_EQ(thumbMatches(screen.frame, 426, 273, page.frame), 7500);
        for (const auto& [x, y] :
             {std::pair{36, 117}, std::pair{426, 117}, std::pair{36, 273}, std::pair{36, 429}, std::pair{426, 429}})
            EXPECT_EQ(screen.count(0xD8D0C8, x, y, x + 100, y + 75), 7500) << "a slot that was never saved at " << x;
        // The load brings back the saved page: page 6, by the river, in the story.
        const auto r = playStory(input, 260, after);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[1002], 1);
        EXPECT_EQ(r.vars[1000], 6);
        EXPECT_EQ(r.vars[1101], 2);
        EXPECT_EQ(r.vars[342], 12);
        EXPECT_EQ(r.vars[2004], 2) << "no note says Loaded";
    }
}

// The screen shows each saved slot's page and time: the golden of the load screen of the
// keyboard run, but for the saved time (it is the clock's).
TEST(StorySaves, TheLoadScreenShowsTheSlots) {
    testkit::TempDir out;
    const auto r = playStory(slotsByKeys(), 226, out);
    ASSERT_EQ(r.status, 0) << r.output;
    int32_t ink = 0;  // the page and the place in slot 4
    for (int32_t y = 280; y < 336; ++y)
        for (int32_t x = 540; x < 770; ++x) ink += (r.pixel(x, y) & 0xFF) < 96;
    EXPECT_GT(ink, 100) << "no page and place in slot 4";
    const fs::path golden = testkit::sourceDir() / "tests" / "data" / "story" / "s01_load_screen.png";
    // Everything but the saved time of slot 4 (540-770, 338-370).
    for (const testkit::Rect part : {testkit::Rect{0, 0, 800, 338}, testkit::Rect{0, 370, 800, 600},
                                     testkit::Rect{0, 338, 540, 370}, testkit::Rect{770, 338, 800, 370}})
        testkit::expectGolden(r.frame, r.png, golden, part);
}

// A slot saved on the last place shows its whole name, "the river at night" (18 characters
// of 10 pixels: the line's ink spans at least 170 of them), not the first 15 that a text of
// four variables holds.
TEST(StorySaves, ALongPlaceNameShowsWhole) {
    std::string in = keyPress(5, kReturn);
    for (int p = 20; p <= 548; p += 12) in += keyPress(p, kReturn);
    in += keyPress(558, "0xD0") + keyPress(568, kReturn) + keyPress(583, kReturn) + keyPress(595, kReturn);
    in += keyPress(608, "0x1F") + keyPress(614, kReturn) + keyPress(628, "0x1E");
    testkit::TempDir out;
    const auto r = playStory(in, 638, out);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[370], 2) << "the load screen is not open";
    int32_t left = 800, right = -1;  // the place's line in slot 1 (box at 20, 84)
    for (int32_t y = 154; y < 176; ++y)
        for (int32_t x = 150; x < 385; ++x)
            if ((r.pixel(x, y) & 0xFF) < 96) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, 0) << "no place shown in slot 1";
    EXPECT_GE(right - left, 170);
}

// A slot saved on the first page at a new place names that place, not the one before: page
// 5, the first by the river, saved into slot 1, says "the river" (9 characters of 10 pixels),
// not "the station" (11).
TEST(StorySaves, ASlotNamesThePlaceOfItsOwnPage) {
    std::string in = keyPress(5, kReturn);
    for (int p = 20; p <= 128; p += 12) in += keyPress(p, kReturn);
    in += keyPress(132, "0x1F") + keyPress(138, kReturn) + keyPress(150, "0x1E");
    testkit::TempDir out;
    const auto r = playStory(in, 160, out);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[370], 2) << "the load screen is not open";
    ASSERT_EQ(r.vars[1000], 5);
    ASSERT_EQ(r.vars[1101], 2);
    int32_t left = 800, right = -1;  // the place's line in slot 1 (box at 20, 84)
    for (int32_t y = 154; y < 176; ++y)
        for (int32_t x = 150; x < 385; ++x)
            if ((r.pixel(x, y) & 0xFF) < 96) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, 0) << "no place shown in slot 1";
    EXPECT_LT(right - left, 100) << "the slot names the place before";
    EXPECT_GE(right - left, 75);
}

// Escape (or a right click) leaves the save screen without saving.
TEST(StorySaves, BackSavesNothing) {
    for (const char* leave : {"0x01", "right"}) {
        SCOPED_TRACE(leave);
        std::string in = keyPress(5, kReturn) + keyPress(30, "0x1F");
        in += std::string(leave) == "right" ? click(40, "right") : keyPress(40, leave);
        testkit::TempDir out;
        const auto r = playStory(in, 60, out);
        ASSERT_EQ(r.status, 0) << r.output;
        const fs::path saves = testkit::saveHome(out / "game") / "Save";
        EXPECT_TRUE(!fs::exists(saves) || fs::is_empty(saves));
        EXPECT_EQ(r.vars[1000], 1);
        EXPECT_EQ(r.vars[2004], 0);
        EXPECT_GT(r.count(0xF8F2EA, 20, 460, 780, 590), 50000) << "the page does not show again";
    }
}

}  // namespace
