// The bundled demo's opening movie, played headless: a title sequence made of the demo's own
// background with its title card, over the whole window, that Return, a click or Escape
// skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "testkit/game_run.h"

namespace {

// The movie is the window's size; its title card lies where the title's own card does.
constexpr int32_t kMovieW = 800, kMovieH = 600;
constexpr int32_t kCardX0 = 150, kCardY0 = 150, kCardX1 = 650, kCardY1 = 310;

int32_t channelGap(uint32_t a, uint32_t b) {
    int32_t worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF)));
    return worst;
}

// Late in the movie (the card has faded in) its picture is the title screen's background with
// the cream title card over it: away from the card each pixel is close to the background's,
// and the card's cream fills most of the card.
TEST(DemoMovie, IsTheDemosOwnBackgroundWithItsTitleCard) {
    const testkit::Frame bg =
        testkit::readFrame(testkit::sourceDir() / "demo" / "tour" / "game" / "Graph" / "demo_bg.png");
    ASSERT_TRUE(bg);
    testkit::TempDir out;
    const auto r = testkit::play(testkit::demoCopy(out), {.frames = 160, .frame = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    int64_t gap = 0, far = 0, n = 0;
    for (int32_t y = 0; y < kMovieH; ++y)
        for (int32_t x = 0; x < kMovieW; ++x) {
            if (x >= kCardX0 - 4 && x < kCardX1 + 4 && y >= kCardY0 - 4 && y < kCardY1 + 4) continue;
            const int32_t g = channelGap(r.pixel(x, y), bg.pixel(x, y));
            gap += g;
            far += g > 16 ? 1 : 0;
            ++n;
        }
    // The coding's own error stays a few levels but for the edges of the hills and the moon.
    EXPECT_LT(gap, 8 * n) << "mean gap " << double(gap) / double(n);
    EXPECT_LT(far, n * 3 / 100) << "pixels far from the background's";
    const int32_t cream =
        r.frame.countIf([](uint32_t c) { return channelGap(c, 0xF4F0E6) <= 12; }, kCardX0, kCardY0, kCardX1, kCardY1);
    EXPECT_GT(cream, (kCardX1 - kCardX0) * (kCardY1 - kCardY0) * 3 / 4);
}

// Return, a click and Escape each end the movie at once, and the game draws again: the title's
// options show, Start lit. Without a key the movie still plays then.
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
        const int32_t lit = r.count(0xFFF2C0, 300, 330, 500, 370);
        if (c.skipped) {
            EXPECT_GT(lit, 5000) << c.what;
        } else {
            EXPECT_EQ(lit, 0) << c.what;
        }
    }
}

}  // namespace
