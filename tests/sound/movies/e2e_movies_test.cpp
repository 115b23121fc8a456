// Scripts play movies through the runtime binary on the headless host: the frame against
// ffmpeg's own decode, the sound in the dump, the slot commands, archives, display switches
// and files that are not movies.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "movie_game.h"
#include "testkit/idle_loop.h"

namespace movietest {
namespace {

// Passed to makeMovie as ffmpeg options. The low quantiser (-q:v 2) keeps compression loss small,
// which the frame comparisons with their tolerance of a few levels depend on.
const std::string kMpeg = "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg";
using testkit::kIdle;

// page() goes through script() and run() like a test does, so call it before the test's own
// script(), or the idle script is what the next run plays.
class E2eMovies : public MovieGame {
protected:
    // The game's own picture alone, for comparison.
    Picture page() {
        script(kIdle);
        GameRun r = run(5);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a Picture.
        EXPECT_EQ(r.status, 0) << r.output;
        return r.frame;
    }
    // Pixels outside the rectangle are the page's.
    static void expectPageAround(const Picture& got, const Picture& pg, int32_t l, int32_t t, int32_t r, int32_t b) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(got.width, pg.width);
        // The right and bottom edges are exclusive: a 160x120 movie at (100, 50) is 100, 50, 260,
        // 170. With 0, 0, 0, 0 the rectangle is empty, so the whole screen must equal the page.
        // Differences are counted first, to give one failure and not one per pixel.
        int32_t differ = 0;
        for (int32_t y = 0; y < got.height; ++y)
            for (int32_t x = 0; x < got.width; ++x)
                if ((x < l || x >= r || y < t || y >= b) && std::memcmp(got.at(x, y), pg.at(x, y), 3) != 0) ++differ;
        EXPECT_EQ(differ, 0);
    }
};

TEST_F(E2eMovies, PicturesMatchFfmpegAtOwnSizeAndScaledWithThePageAroundAndBackAfterTheEnd) {
    makeMovie("Movie/a.mpg", 2, kMpeg);
    const Picture pg = page();
    // The movie goes at (100, 50), and -1, -1 keeps its own size. MovieS 128 writes the slot's
    // state to @20 on each pass, while @21 counts passes to show that the script keeps running
    // beside the movie.
    script(
        "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\n"
        ":w\nMovieS 128, 0, \"\", 20\n@21 = @21 + 1\nWait 1\nJump \"w\"\n");
    GameRun own = run(40);
    ASSERT_EQ(own.status, 0) << own.output;
    const auto frames = ffmpegFrames("Movie/a.mpg", 160, 120);
    ASSERT_EQ(frames.size(), 50u);
    // 40 passes of 16 ms are 0.64 s, about frame 16 at 25 frames a second. The bounds of 5 and 45
    // leave room for the start, yet rule out a picture stuck on the first frames or already at the
    // end.
    const int32_t n = matchingFrame(own.frame, 100, 50, frames);
    EXPECT_GT(n, 5) << own.output;
    EXPECT_LT(n, 45);
    expectPageAround(own.frame, pg, 100, 50, 260, 170);
    EXPECT_EQ(own.vars[20], 1);

    script("MovieS 0, 0, \"a\", 5, 300, 200, 320, 240, 1, 0\n" + kIdle);
    GameRun scaled = run(40);
    // The reference is ffmpeg's own scaling to 320x240. The same number of passes must land on the
    // same frame as the unscaled run, so scaling may not shift the timing.
    const int32_t m = matchingFrame(scaled.frame, 300, 200, ffmpegFrames("Movie/a.mpg", 320, 240));
    EXPECT_EQ(m, n) << scaled.output;
    expectPageAround(scaled.frame, pg, 300, 200, 620, 440);

    // 2 s later the movie has ended, its slot is closed and the page shows again.
    script(
        "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\n"
        ":w\nMovieS 128, 0, \"\", 20\n@21 = @21 + 1\nWait 1\nJump \"w\"\n");
    // 220 passes are about 3.5 s, well past the 2 s movie.
    GameRun after = run(220);
    expectPageAround(after.frame, pg, 0, 0, 0, 0);
    EXPECT_EQ(after.vars[20], 0);
    EXPECT_GT(after.vars[21], 200);  // the game went on
}

TEST_F(E2eMovies, SndInitWhileAMovieShowsGivesThePageBack) {
    makeMovie("Movie/a.mpg", 2, kMpeg);
    const Picture pg = page();
    // The first loop runs until @21 reaches 15, about 0.24 s in, so SndInit comes while the movie
    // is still playing. The second loop then reads the slot and counts its own passes in @22.
    script(
        "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\n"
        ":w\n@21 = @21 + 1\nWait 1\nIf @21 < 15 \"w\"\nSndInit\n:v\nMovieS 128, 0, \"\", 20\n@22 = @22 + 1\nWait 1\nJump \"v\"\n");
    GameRun r = run(40);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[20], 0);   // the slot is closed
    EXPECT_GT(r.vars[22], 10);  // and the game went on
    expectPageAround(r.frame, pg, 0, 0, 0, 0);
}

TEST_F(E2eMovies, HeadlessRunsAreTheSameEveryTime) {
    makeMovie("Movie/a.mpg", 2, kMpeg);
    script("MovieS 0, 0, \"a\", 5, 100, 50, 320, 240, 1, 0\n" + kIdle);
    const GameRun a = run(90), b = run(90);
    ASSERT_EQ(a.status, 0) << a.output;
    // Two empty dumps would compare equal, so there has to be sound for the audio comparison to
    // mean anything.
    EXPECT_FALSE(a.audio.empty());
    // EXPECT_TRUE on == keeps gtest from printing the whole buffers when they differ.
    EXPECT_TRUE(a.frame.bgra == b.frame.bgra);
    EXPECT_TRUE(a.audio == b.audio);
}

TEST_F(E2eMovies, SoundPlaysAtFfmpegsLevelAndPitchWithThePictureAndEffectMastersApply) {
    makeMovie("Movie/a.mpg", 2, kMpeg);
    const auto ref = ffmpegSound("Movie/a.mpg");
    script("MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\n" + kIdle);
    GameRun r = run(200);
    ASSERT_EQ(r.status, 0) << r.output;
    const int64_t at = onset(r.audio);
    ASSERT_GE(at, 0);
    EXPECT_LT(at, 4410);  // within the first 100 ms, as the picture starts
    // Both windows skip the first half second (22,050 frames) and cover one second of the left
    // channel, which keeps the start of the sound out of the level.
    const double got = rms(r.audio, size_t(at) + 22050, 44100, 0), want = rms(ref, 22050, 44100, 0);
    EXPECT_GT(want, 1000);
    EXPECT_NEAR(got / want, 1.0, 0.03);
    int crossings = 0;
    // Samples are interleaved, so f * 2 and f * 2 + 2 are neighbours on the left channel. A sine
    // rises through zero once per cycle, and the window is 44,100 frames or one second, so the
    // count is the pitch in Hz.
    for (size_t f = size_t(at) + 22050; f < size_t(at) + 66150; ++f)
        crossings += r.audio[f * 2] < 0 && r.audio[f * 2 + 2] >= 0;
    EXPECT_NEAR(crossings, 440, 2);
    // It ends with the movie: two seconds, then silence.
    EXPECT_GT(rms(r.audio, size_t(at) + 86000, 1000, 0), 1000);
    // Two seconds are 88,200 frames: the window before this one ends at 87,000, still inside the
    // movie, and this one starts at 89,000, just after it.
    EXPECT_EQ(rms(r.audio, size_t(at) + 89000, 20000, 0), 0);

    // An "ef" movie follows the sound-effect masters: left 50, right 100 puts the left 50 dB down.
    shell("cp Movie/a.mpg Movie/efa.mpg");
    // BgmMVol stays at 100 on both sides, so a difference between left and right can only come
    // from SeMVol.
    script("SeMVol 50, 100\nBgmMVol 100, 100\nMovieS 0, 0, \"efa\", 5, 100, 50, -1, -1, 1, 0\n" + kIdle);
    GameRun ef = run(80);
    const int64_t e = onset(ef.audio);
    ASSERT_GE(e, 0);
    const double l = rms(ef.audio, size_t(e) + 4410, 22050, 0), rr = rms(ef.audio, size_t(e) + 4410, 22050, 1);
    // A volume of 50 is 50 * 100 - 10000 = -5000 hundredths of a decibel, or -50 dB. The right
    // side should therefore be about 316 times as strong as the left.
    EXPECT_NEAR(20 * std::log10(rr / l), 50, 1.0);
}

// Masters far above 100 play as the full level, never wrapped into silence.
TEST_F(E2eMovies, HugeMastersPlayAtTheFullLevel) {
    makeMovie("Movie/a.mpg", 2, kMpeg);
    // Gives the left level of a run under the given masters. A silent run gives 0 and so fails the
    // ratio below, instead of measuring from an onset of -1.
    const auto level = [&](const std::string& masters) {
        script(masters + "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\n" + kIdle);
        GameRun r = run(60);
        EXPECT_EQ(r.status, 0) << r.output;
        const int64_t at = onset(r.audio);
        return at < 0 ? 0.0 : rms(r.audio, size_t(at) + 4410, 22050, 0);
    };
    const double full = level("BgmMVol 100, 100\n");
    ASSERT_GT(full, 1000);
    // Scaled by 100 in 32 bits, 30,000,000 would become 3,000,000,000 and wrap to a negative
    // number, which reads as silence. The second value is the largest int32_t.
    for (const char* masters : {"BgmMVol 30000000, 30000000\n", "BgmMVol 2147483647, 2147483647\n"})
        EXPECT_NEAR(level(masters) / full, 1.0, 0.01) << masters;
}

TEST_F(E2eMovies, PauseHoldsPictureAndSoundAndTheStateReads) {
    makeMovie("Movie/a.mpg", 2, kMpeg);
    // About 0.6 s in (a pass is a 16 ms frame), the movie is paused.
    script(
        "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\nWait 40\nMovieS 4, 0, \"\", 1\n"
        "MovieS 128, 0, \"\", 20\nMovieS 129, 0, \"\", 21\nMovieS 130, 0, \"\", 22\n" +
        kIdle);
    const auto frames = ffmpegFrames("Movie/a.mpg", 160, 120);
    // Both runs end after the pause at pass 40, one soon after and one much later, so they must
    // show the same frame.
    GameRun early = run(60), late = run(200);
    ASSERT_EQ(late.status, 0) << late.output;
    const int32_t n = matchingFrame(late.frame, 100, 50, frames);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 45);
    EXPECT_EQ(matchingFrame(early.frame, 100, 50, frames), n);
    EXPECT_EQ(late.vars[20], 1);
    // While paused, 128 still reads 1 because the slot is open, 129 reads 0 and 130 reads 1.
    EXPECT_EQ(late.vars[21], 0);
    EXPECT_EQ(late.vars[22], 1);
    const int64_t at = onset(late.audio);
    ASSERT_GE(at, 0);
    EXPECT_GT(rms(late.audio, size_t(at) + 2000, 4000, 0), 1000);
    // The dump holds two samples per frame, so size() / 2 is its length in frames and this window
    // is its last second.
    EXPECT_EQ(rms(late.audio, late.audio.size() / 2 - 44100, 44100, 0), 0);
}

TEST_F(E2eMovies, ALoopingMovieRestartsAndAClickClosesIt) {
    makeMovie("Movie/b.avi", 1, "-c:v mpeg4 -q:v 2 -c:a pcm_s16le");
    const Picture pg = page();
    // The last argument, 1, makes the movie loop. The script polls for the click on each pass,
    // then closes the slot with sub-command 1 and reads its state into @22.
    script(
        "MovieS 0, 0, \"b\", 5, 100, 50, -1, -1, 1, 1\n"
        ":w\nMovieS 128, 0, \"\", 20\nMovieS 129, 0, \"\", 21\nKeyJump 0x10 0 \"close\"\nWait 1\nJump \"w\"\n"
        ":close\nMovieS 1, 0\nMovieS 128, 0, \"\", 22\n@23 = 1\n" +
        kIdle);
    GameRun looped = run(200);
    ASSERT_EQ(looped.status, 0) << looped.output;
    EXPECT_EQ(looped.vars[20], 1);
    EXPECT_EQ(looped.vars[21], 1);
    const int64_t at = onset(looped.audio);
    ASSERT_GE(at, 0);
    // Sound in the second and the third lap.
    EXPECT_GT(rms(looped.audio, size_t(at) + 55000, 10000, 0), 1000);
    // A lap is 44,100 frames, so 100,000 to 110,000 lies inside the third lap, which runs from
    // 88,200 to 132,300.
    EXPECT_GT(rms(looped.audio, size_t(at) + 100000, 10000, 0), 1000);
    EXPECT_GE(matchingFrame(looped.frame, 100, 50, ffmpegFrames("Movie/b.avi", 160, 120)), 0);

    // The click comes at pass 100, 1.6 s in, so the movie is already in its second lap when it is
    // closed.
    GameRun clicked = run(120, "100 button left down\n101 button left up\n");
    EXPECT_EQ(clicked.vars[23], 1) << clicked.output;
    EXPECT_EQ(clicked.vars[22], 0);
    expectPageAround(clicked.frame, pg, 0, 0, 0, 0);
}

TEST_F(E2eMovies, TwoSourcesInOneSlotTheSecondAtOneOverG) {
    makeMovie("Movie/a.wmv", 2, "-c:v wmv2 -q:v 2 -c:a wmav2");
    makeMovie("Movie/c.mpg", 2, kMpeg, "160x120", false, "color=c=red");
    const auto frames = ffmpegFrames("Movie/a.wmv", 320, 240);
    // The colour source makes every frame alike, so red[0] can stand for whichever frame is
    // showing.
    const auto red = ffmpegFrames("Movie/c.mpg", 160, 120);
    // g 2 is alpha 0.5; g 0 and g below 0 are kept to 1 and 0.
    const struct {
        int g;
        int weight;  // of the second source, in 256ths
    } cases[] = {{2, 128}, {0, 256}, {-2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.g);
        // Sub-command 16 adds a source without starting the slot, and 32 starts it. The second
        // source's position counts from the first one's corner: (160, 0) inside a movie at (100,
        // 50) is (260, 50) on screen.
        script(
            "MovieS 16, 3, \"a\", 5, 100, 50, 320, 240, 1, 0\n"
            "MovieS 16, 3, \"c\", 0, 160, 0, 160, 120, 1, " +
            std::to_string(c.g) +
            "\n"
            "MovieS 128, 3, \"\", 20\nMovieS 32, 3\nMovieS 128, 3, \"\", 21\n" +
            kIdle);
        GameRun r = run(40);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[20], 0);  // waits for sub-command 32
        EXPECT_EQ(r.vars[21], 1);
        // The first source's lower half is its own picture.
        int32_t n = -1;
        for (size_t k = 0; k < frames.size() && n < 0; ++k) {
            // Skips 120 rows of 320 four-byte pixels. The red source covers only the upper right
            // quarter, so the lower half, from screen row 50 + 120 = 170, identifies the first
            // source's frame without any blending.
            Picture lower{320, 120, {frames[k].bgra.begin() + 320 * 120 * 4, frames[k].bgra.end()}};
            if (maxDiffAt(r.frame, 100, 170, lower) <= 3) n = int32_t(k);
        }
        // Must stop the test here: n indexes frames below.
        ASSERT_GE(n, 0);
        int32_t worst = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 160; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int32_t under = frames[size_t(n)].at(160 + x, y)[k], over = red[0].at(x, y)[k];
                    // With under 40, over 240 and weight 128, this is 40 + ((200 * 128) >> 8) =
                    // 140. Weight 256 gives exactly over, and 0 gives exactly under.
                    const int32_t want = under + (((over - under) * c.weight) >> 8);
                    worst = std::max(worst, std::abs(int32_t(r.frame.at(260 + x, 50 + y)[k]) - want));
                }
        EXPECT_LE(worst, 3);
    }
}

TEST_F(E2eMovies, ArchivedMoviesPlayFromTheArchiveWithNoCopyMade) {
    makeMovie("arc.mpg", 2, kMpeg);
    // The loose file is removed after packing, so the archive is the only place the movie can come
    // from.
    shell("'" + testkit::builtProgram("gsxpack").string() +
          "' create ZN4P_Sys.fpk --prefix 'Movie\\' arc.mpg && rm arc.mpg");
    // The movie is opened, closed after 20 passes and opened again, so the dumped frame belongs to
    // the second play and shows that the archive entry can be used twice.
    script(
        "MovieS 0, 2, \"arc\", 5, 100, 50, -1, -1, 0x20001, 0\n"
        "MovieS 128, 2, \"\", 20\nWait 20\nMovieS 1, 2\n@21 = 1\n"
        "MovieS 0, 2, \"arc\", 5, 100, 50, -1, -1, 0x20001, 0\n" +
        kIdle);
    GameRun r = run(40);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[20], 1);
    EXPECT_EQ(r.vars[21], 1);
    // The reference is made with the same settings, and only after the run, so the game cannot
    // have played it.
    makeMovie("ref.mpg", 2, kMpeg);
    EXPECT_GE(matchingFrame(r.frame, 100, 50, ffmpegFrames("ref.mpg", 160, 120)), 0);
    EXPECT_TRUE(leftInTemp().empty());
    // Without 0x20000 the archived movie is not played and the slot stays empty.
    const Picture pg = page();
    script("MovieS 0, 2, \"arc\", 5, 100, 50, -1, -1, 1, 0\nMovieS 128, 2, \"\", 20\n" + kIdle);
    GameRun none = run(20);
    EXPECT_EQ(none.vars[20], 0);
    expectPageAround(none.frame, pg, 0, 0, 0, 0);
    EXPECT_TRUE(leftInTemp().empty());
}

TEST_F(E2eMovies, ADisplaySwitchResumesWherePlayingAndPausedStaysPaused) {
    makeMovie("Movie/a.mpg", 3, kMpeg);
    const auto frames = ffmpegFrames("Movie/a.mpg", 160, 120);
    // Scan code 0x1C is Return; with Alt held it switches the display at pass 40.
    const std::string altReturn = "40 key down 0x1C alt\n41 key up 0x1C alt\n";
    script(
        "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\n"
        ":w\nMovieS 128, 0, \"\", 20\nMovieS 130, 0, \"\", 21\nWait 1\nJump \"w\"\n");
    GameRun plain = run(80), switched = run(80, altReturn);
    ASSERT_EQ(switched.status, 0) << switched.output;
    EXPECT_EQ(switched.vars[20], 1);
    EXPECT_EQ(switched.vars[21], 0);
    // It goes on from where it was: the same picture as a run without the switch, give or take a frame.
    const int32_t a = matchingFrame(plain.frame, 100, 50, frames), b = matchingFrame(switched.frame, 100, 50, frames);
    // The switch comes at about frame 16 and the dump at about frame 32. Being past 20 means that
    // the picture moved on after the switch, so a movie that restarted or froze there would miss
    // the next check.
    EXPECT_GT(a, 20);
    EXPECT_NEAR(b, a, 1) << switched.output;

    script(
        "MovieS 0, 0, \"a\", 5, 100, 50, -1, -1, 1, 0\nWait 30\nMovieS 4, 0, \"\", 1\n"
        ":w\nMovieS 128, 0, \"\", 20\nMovieS 130, 0, \"\", 21\nWait 1\nJump \"w\"\n");
    // The pause at pass 30 comes before the switch at pass 40. The first run has no switch and
    // gives the held frame; the second must show exactly that one, with no leeway.
    GameRun paused = run(50), pausedSwitched = run(80, altReturn);
    EXPECT_EQ(pausedSwitched.vars[20], 1);
    EXPECT_EQ(pausedSwitched.vars[21], 1);
    const int32_t p = matchingFrame(paused.frame, 100, 50, frames);
    EXPECT_GT(p, 0);
    EXPECT_EQ(matchingFrame(pausedSwitched.frame, 100, 50, frames), p);
}

TEST_F(E2eMovies, BrokenFilesGiveADebugLineAndTheNextMoviePlays) {
    makeMovie("Movie/good.mpg", 2, kMpeg);
    const std::string good = testkit::readFile(path("Movie/good.mpg"));
    std::string noise(30000, '\0');
    // A multiplicative hash of the index gives bytes that look random but are the same in each
    // run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 11);
    testkit::writeFile(path("Movie/noise.mpg"), noise);
    testkit::writeFile(path("Movie/empty.mpg"), "");
    testkit::writeFile(path("Movie/cut.mpg"), good.substr(0, good.size() / 4));
    // A valid PNG under a movie's name: content that can be recognised as a picture but is no
    // movie.
    shell("convert -size 64x64 xc:red Movie/pic.png && mv Movie/pic.png Movie/pic.mpg");
    const auto frames = ffmpegFrames("Movie/good.mpg", 160, 120);
    for (const char* bad : {"noise", "empty", "pic", "missing"}) {
        SCOPED_TRACE(bad);
        // The bad file goes in slot 0 and a good one in slot 1 straight after, so a failed load
        // must leave the next one working.
        script(std::string("MovieS 0, 0, \"") + bad +
               "\", 5, 300, 300, -1, -1, 1, 0\n"
               "MovieS 128, 0, \"\", 20\nMovieS 0, 1, \"good\", 5, 100, 50, -1, -1, 1, 0\n"
               ":w\n@21 = @21 + 1\nWait 1\nJump \"w\"\n");
        GameRun r = run(40);
        ASSERT_EQ(r.status, 0) << r.output;
        // A missing file is reported by the name the script gave, the others by their file name
        // with its extension.
        const std::string named =
            std::string(bad) == "missing" ? "Movie Load Error:[missing]" : std::string(bad) + ".mpg]";
        EXPECT_NE(r.output.find(named), std::string::npos) << r.output;
        EXPECT_EQ(r.vars[20], 0);
        EXPECT_GT(r.vars[21], 30);
        EXPECT_GE(matchingFrame(r.frame, 100, 50, frames), 0);
    }
    // A file cut short plays what decodes, ends, and its slot closes.
    script(
        "MovieS 0, 0, \"cut\", 5, 300, 300, -1, -1, 1, 0\n:w\nMovieS 128, 0, \"\", 20\n@21 = @21 + 1\nWait 1\nJump \"w\"\n");
    // 150 passes are 2.4 s, longer than even the uncut movie, so the slot has to have closed by
    // then.
    GameRun cut = run(150);
    ASSERT_EQ(cut.status, 0) << cut.output;
    EXPECT_EQ(cut.vars[20], 0);
    EXPECT_GT(cut.vars[21], 140);
}

}  // namespace
}  // namespace movietest
