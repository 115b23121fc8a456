// The music a save records plays again after a load: in the run that saved and in a new one,
// whatever the running game has registered by the time it loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"

namespace {

// The pitch of the last half second of a run's sound, from its upward zero crossings (the
// first channel); 0 when the run was silent then.
double pitchOfTheEnd(const std::string& wav) {
    const testkit::WavPcm16 w = testkit::wavPcm16(wav);
    const size_t step = size_t(w.channels), n = w.samples.size() / step;
    const size_t span = size_t(w.rate / 2);
    if (w.rate <= 0 || n < span) return 0;
    int32_t crossings = 0, peak = 0;
    for (size_t i = n - span + 1; i < n; ++i) {
        const int16_t a = w.samples[(i - 1) * step], b = w.samples[i * step];
        crossings += a < 0 && b >= 0;
        peak = std::max(peak, std::abs(int32_t(b)));
    }
    return peak < 1000 ? 0.0 : crossings * 2.0;
}

// Page 1 registers "hi" as info file 0 and plays it, page 2 registers "lo" the same way and
// plays it. A run with no save saves on page 2; a run that finds the save loads it from page
// 1 (the load comes back to page 2's start, past its music). The page's music is "lo" in
// both runs, whether the save was made by this run or by the one before.
const char* kScript =
    "IFileChk 0, 1030\n"
    "IFileSet 0, \"Sound\\\\hi\"\n"
    "MPlay 3, \"hi\", 0, -1, 100, 100\n"
    "IPageStart 1\n"
    "Wait 20\n"
    "If @1031 != 0 \"load\"\n"
    "IFileSet 0, \"Sound\\\\lo\"\n"
    "MPlay 3, \"lo\", 0, -1, 100, 100\n"
    "IPageStart 2\n"
    "@2001 = @2001 + 1\n"  // variables from 2000 on are not saved: they count across a load
    "Wait 20\n"
    "If @2002 != 0 \"idle\"\n"
    "ISave 0\n"
    "@2002 = 1\n"
    "If @2000 == 0 \"idle\"\n"
    // The run that saved goes back to page 1's music and loads.
    "IFileSet 0, \"Sound\\\\hi\"\n"
    "MPlay 3, \"hi\", 0, -1, 100, 100\n"
    "Wait 20\n"
    ":load\n"
    "ILoad 0\n"
    ":idle\n"
    "Wait 1\n"
    "Jump \"idle\"\n";

TEST(E2eMusicLoad, TheSavedPagesMusicPlaysAgainAfterALoad) {
    for (const bool sameRun : {false, true}) {
        SCOPED_TRACE(sameRun ? "a load in the run that saved" : "a load in a new run");
        testkit::Game g;
        std::filesystem::create_directories(g.dir / "Sound");
        const auto sh = testkit::run("cd '" + g.dir.path().string() +
                                     "' && sox -D -n -r 44100 -b 16 -c 2 Sound/hi.wav synth 8 sine 523 vol 0.3"
                                     " && sox -D -n -r 44100 -b 16 -c 2 Sound/lo.wav synth 8 sine 330 vol 0.3");
        ASSERT_EQ(sh.status, 0) << sh.output;
        g.source(std::string(":start\n") + (sameRun ? "@2000 = 1\n" : "") + kScript);
        auto r = g.play({.frames = 120, .audio = true});
        ASSERT_EQ(r.status, 0) << r.output;
        if (!sameRun) {
            EXPECT_EQ(r.vars[2001], 1);
            EXPECT_NEAR(pitchOfTheEnd(r.audio), 330, 12) << "the first run's page 2";
            r = g.play({.frames = 120, .audio = true});
            ASSERT_EQ(r.status, 0) << r.output;
        }
        EXPECT_EQ(r.vars[2001], sameRun ? 2 : 1) << "the load did not come back to page 2";
        EXPECT_NEAR(pitchOfTheEnd(r.audio), 330, 12) << "the music after the load";
    }
}

}  // namespace
