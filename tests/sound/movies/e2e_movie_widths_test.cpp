// Movies of widths the scaler's vector code does not divide evenly, played by the runtime at
// their own size and scaled, three times each: no heap damage, and every column shown,
// the last one included, is the movie's own.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "movie_game.h"
#include "testkit/idle_loop.h"

namespace movietest {
namespace {

using testkit::kIdle;

// Largest channel difference between got and the part of want at (x, y) that lies on it.
int32_t maxDiffClipped(const Picture& got, int32_t x, int32_t y, const Picture& want) {
    int32_t m = 0;
    for (int32_t j = std::max(0, -y); j < want.height && y + j < got.height; ++j)
        for (int32_t i = std::max(0, -x); i < want.width && x + i < got.width; ++i)
            for (int k = 0; k < 3; ++k)
                m = std::max(m, std::abs(int32_t(got.at(x + i, y + j)[k]) - int32_t(want.at(i, j)[k])));
    return m;
}

// The frame of frames that the (clipped) rectangle at (x, y) shows, or -1.
int32_t shownFrame(const Picture& got, int32_t x, int32_t y, const std::vector<Picture>& frames) {
    for (size_t n = 0; n < frames.size(); ++n)
        if (maxDiffClipped(got, x, y, frames[n]) <= 3) return int32_t(n);
    return -1;
}

class E2eMovieWidths : public MovieGame {};

TEST_F(E2eMovieWidths, EveryWidthPlaysThreeTimesAtItsOwnSizeAndScaledWithItsLastColumn) {
    const int32_t widths[] = {24, 88, 120, 184, 200, 426, 641, 642, 646, 658, 854};
    const int32_t h = 30, scaledH = 41;
    for (const int32_t w : widths) {
        SCOPED_TRACE(w);
        makeMovie("Movie/m.mpg", 0.2, "-c:v mpeg1video -q:v 2 -f mpeg", std::to_string(w) + "x" + std::to_string(h),
                  false, "testsrc");
        // The own-size window ends 6 columns short of the screen's edge when it cannot
        // start at 17; the scaled one is about three quarters as wide.
        const int32_t x = std::min(17, 794 - w), scaledW = w * 3 / 4 + 1;
        const std::string own = "5, " + std::to_string(x) + ", 23, -1, -1, 1, ";
        const std::string scaled = "6, 17, 300, " + std::to_string(scaledW) + ", " + std::to_string(scaledH) + ", 1, ";
        // Two plays to their end, then a third that loops on to the dumped frame.
        script(
            "@30 = 0\n"
            ":again\n"
            "If @30 == 2 \"last\"\n"
            "MovieS 0, 0, \"m\", " +
            own +
            "0\n"
            "MovieS 0, 1, \"m\", " +
            scaled +
            "0\n"
            ":w\nWait 1\nMovieS 128, 0, \"\", 20\nMovieS 128, 1, \"\", 21\n"
            "If @20 == 1 \"w\"\nIf @21 == 1 \"w\"\n"
            "@30 = @30 + 1\nJump \"again\"\n"
            ":last\n"
            "MovieS 0, 0, \"m\", " +
            own +
            "1\n"
            "MovieS 0, 1, \"m\", " +
            scaled +
            "1\n"
            "@31 = 1\n" +
            kIdle);
        GameRun r = run(200);
        EXPECT_EQ(r.status, 0) << r.output;
        if (r.status != 0) continue;  // the next width still tells its own story
        ASSERT_EQ(r.vars[30], 2) << r.output;
        ASSERT_EQ(r.vars[31], 1) << r.output;
        // ffmpeg's pictures have light pixels in their last column: a black stripe cannot match.
        const auto frames = ffmpegFrames("Movie/m.mpg", w, h);
        ASSERT_FALSE(frames.empty());
        int32_t lightest = 0;
        for (int32_t y = 0; y < h; ++y) lightest = std::max<int32_t>(lightest, frames[0].at(w - 1, y)[1]);
        ASSERT_GT(lightest, 128);
        EXPECT_GE(shownFrame(r.frame, x, 23, frames), 0) << r.output;
        EXPECT_GE(shownFrame(r.frame, 17, 300, ffmpegFrames("Movie/m.mpg", scaledW, scaledH)), 0) << r.output;
    }
}

}  // namespace
}  // namespace movietest
