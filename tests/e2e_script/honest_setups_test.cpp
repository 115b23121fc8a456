// A set-up done in a loop, as games do before a scene (pictures loaded, surfaces made, voices
// loaded, tables built, variables and characters set), ends in the frame it starts: a pass is
// never cut. Beside it a character task counts the frames and draws ten bands of its surface
// each frame; the main task reads the count once its set-up is done, and the task never shows
// a frame with fewer bands drawn.
#include <gtest/gtest.h>

#include <string>

#include "../graphics/picture_files.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"
#include "../sound/wav_files.h"

namespace {

// A mono 16-bit WAV of this many seconds of a low hum.
std::string humWav(int seconds) {
    return testwavs::monoWav(seconds, 44100, [](uint32_t i) { return (i % 200) * 40; });
}

// `body` run `times` times in a loop of the main task, with @500 the turn.
std::string loop(int times, const std::string& body) {
    return "@500 = 0\n:setup\n" + body + "\n@500 = @500 + 1\nIf @500 < " + std::to_string(times) + " \"setup\"\n";
}

TEST(HonestSetUps, EachEndsInTheFrameItStartsAndTheFrameCountersBandsAreNeverHalfDrawn) {
    const struct {
        const char* name;
        std::string setup;
    } rows[] = {
        {"16 full-screen picture loads", loop(16, "LoadPic 10 + @500, \"pic\"")},
        {"40 full-screen picture loads", loop(40, "LoadPic 10 + @500, \"pic\"")},
        {"400 surfaces made and filled",
         loop(400, "SMake 100 + @500, 256, 256\nSFillR 100 + @500, 0, 0, -1, -1, 0xFF102030")},
        {"10 one-minute voices loaded", loop(10, "PcmLoad @500, \"hum\"")},
        {"20,000 variable sets and 300 character set-ups",
         loop(20000, "@1000 = @500") +
             loop(300, "CMake 200 + @500, 50, 0, 0, 8, 8, @500, @500, 0, 1\nCShow 200 + @500, 1")},
        {"the tables at their largest",
         "RstExAlloc 1, 4194304\nRstExAuto 1, 0x222222, 0, 4194304, 100, 0, 64, 0, 0, 0\n"
         "PDiv16Alloc 2, 2048, 2048\nPDiv16Auto 2, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
         "AxisMapCtrl 0, 6, 2048, 2048, 1000, 256\nPrmMapCtrl 0, 7, 8, 8, 8, 1\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testkit::Game g;
        g.file("Graph/pic.png", testpics::busyPng800x600());
        g.file("Sound/hum.wav", humWav(60));
        // Character 900's task: @199 frames counted, ten bands of surface 50 drawn each frame,
        // @196 the fewest drawn in one frame.
        g.source(
            ":start\nSMake 50, 800, 600\nCMake 900, 50, 0, 0, 800, 600, 0, 0, 0, 1\nCShow 900, 1\n@196 = 99\n"
            "CAnime 900, \"count\"\nWait 2\n@199 = 0\n" +
            row.setup +
            "@300 = @199\n@301 = 1\n:idle\nWait 1\nJump \"idle\"\n"
            ":count\n@199 = @199 + 1\n@198 = 0\n:band\nSFillR 50, 0, @198 * 60, 800, 60, 0xFF000000 + @199\n"
            "@198 = @198 + 1\nIf @198 < 10 \"band\"\nIf @198 >= @196 \"shown\"\n@196 = @198\n:shown\nWait 1\n"
            "Jump \"count\"\n");
        const auto r = g.play({.frames = 12, .timeoutSeconds = 300});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[301], 1);  // the set-up ended
        EXPECT_EQ(r.vars[300], 0);  // in the frame it started
        EXPECT_EQ(r.vars[196], 10);
        EXPECT_GT(r.vars[199], 0);
    }
}

}  // namespace
