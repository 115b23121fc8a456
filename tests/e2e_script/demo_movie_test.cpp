// The bundled demo's opening movie, played headless: a title sequence made of the demo's own
// background with its title card, shown in the middle of the window, that Return, a click or
// Escape skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "testkit/game_run.h"

namespace {

// Where the movie shows (its own size, 480 x 270) and where its title card lies in it.
constexpr int32_t kMovieX = 160, kMovieY = 165, kMovieW = 480, kMovieH = 270;
constexpr int32_t kCardX0 = 90, kCardY0 = 70, kCardX1 = 390, kCardY1 = 166;
// Rows of the sky above the movie's place that nothing of the title draws black on (the
// score line's text lies above them).
constexpr int32_t kSkyY = 40;

int32_t channelGap(uint32_t a, uint32_t b) {
    int32_t worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF)));
    return worst;
}

// Late in the movie (the card has faded in) its picture is the title screen's background at
// 0.6 of its size, the middle 270 rows, with the cream title card over it: away from the card
// each pixel is close to the background's, and the card's cream fills most of the card.
TEST(DemoMovie, IsTheDemosOwnBackgroundWithItsTitleCard) {
    const testkit::Frame bg = testkit::readFrame(testkit::sourceDir() / "demo" / "game" / "Graph" / "demo_bg.png");
    ASSERT_TRUE(bg);
    testkit::TempDir out;
    const auto r = testkit::play(testkit::demoCopy(out), {.frames = 160, .frame = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    int64_t gap = 0, far = 0, n = 0;
    for (int32_t y = 0; y < kMovieH; ++y)
        for (int32_t x = 0; x < kMovieW; ++x) {
            if (x >= kCardX0 - 4 && x < kCardX1 + 4 && y >= kCardY0 - 4 && y < kCardY1 + 4) continue;
            const uint32_t want = bg.pixel(int32_t((x + 0.5) / 0.6), int32_t((y + 45 + 0.5) / 0.6));
            const int32_t g = channelGap(r.pixel(kMovieX + x, kMovieY + y), want);
            gap += g;
            far += g > 16 ? 1 : 0;
            ++n;
        }
    // The coding's own error stays a few levels but for the edges of the hills and the moon.
    EXPECT_LT(gap, 8 * n) << "mean gap " << double(gap) / double(n);
    EXPECT_LT(far, n * 3 / 100) << "pixels far from the background's";
    const int32_t cream = r.frame.countIf([](uint32_t c) { return channelGap(c, 0xF4F0E6) <= 12; }, kMovieX + kCardX0,
                                          kMovieY + kCardY0, kMovieX + kCardX1, kMovieY + kCardY1);
    EXPECT_GT(cream, (kCardX1 - kCardX0) * (kCardY1 - kCardY0) * 3 / 4);
    // Around the movie the game's drawing waits for it: black.
    EXPECT_EQ(r.count(0x000000, 0, 0, 800, kMovieY), 800 * kMovieY);
}

// Return, a click and Escape each end the movie at once, and the game draws again: the sky
// above the movie's place shows. Without a key the movie still plays then.
TEST(DemoMovie, ReturnAClickOrEscapeSkipsIt) {
    const struct {
        const char* what;
        std::string input;
        bool skipped;
    } cases[] = {
        {"no key", "", false},
        {"Return", "2 key down 0x1C\n3 key up 0x1C\n", true},
        {"a click", "2 mouse 400 300\n2 button left down\n3 button left up\n", true},
        {"Escape", "2 key down 0x01\n3 key up 0x01\n", true},
    };
    for (const auto& c : cases) {
        testkit::TempDir out;
        const auto r = testkit::play(testkit::demoCopy(out),
                                     {.frames = 20, .input = c.input, .frame = true, .scratch = out.path()});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame) << c.what;
        const int32_t black = r.count(0x000000, 0, kSkyY, 800, kMovieY);
        if (c.skipped) {
            EXPECT_EQ(black, 0) << c.what;
        } else {
            EXPECT_EQ(black, 800 * (kMovieY - kSkyY)) << c.what;
        }
    }
}

}  // namespace
