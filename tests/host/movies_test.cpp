// The FFmpeg movie sources on the headless host: pictures against ffmpeg's own decode at the
// same time, sound through the mixer, exact seeks, the end, and files that are not movies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/movies.h"
#include "testkit/testkit.h"

namespace {

// Makes short movies with the ffmpeg command line in a temporary directory, opens them through a
// headless host and holds their pictures, sound, position and end against what ffmpeg decodes from
// the same files. A test moves the host's clock with advance(), then calls update() before it
// compares a picture; position() and completed() are read straight after the clock moves. Sound is
// found in the in-memory capture by noting framesMixed() just before run() and counting from
// there. The tests of library loading do their checks in child processes, because a library stays
// loaded for later tests.
class MoviesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = host::makeHeadlessHost();
        // Capture is on before the device opens, because the tests index captured() by
        // framesMixed(): the left sample of frame f is at f * 2.
        host_->audioOut->captureInMemory();
        ASSERT_TRUE(host_->audio->open());
    }
    // A test's sources are locals and are gone when its body returns, so the host goes after them.
    // dir_ is declared after host_ and would be destroyed first if the host were left to the
    // destructor.
    void TearDown() override { host_.reset(); }
    void shell(const std::string& cmd) {
        const auto r = testkit::run("cd '" + dir_.path().string() + "' && " + cmd, 120);
        // A failure here leaves only shell(); the helper that called it, and the test, go on.
        ASSERT_EQ(r.status, 0) << cmd << "\n" << r.output;
    }
    // testsrc pictures and a sine, made by the ffmpeg command line.
    void make(const std::string& name, const std::string& size, double seconds, const std::string& codecs,
              bool video = true, bool sound = true) {
        std::string in;
        if (video) in += " -f lavfi -i testsrc=size=" + size + ":rate=25";
        if (sound) in += " -f lavfi -i sine=frequency=440:sample_rate=44100";
        // testsrc and sine run without end, so -t, placed after the inputs as an output option, is
        // what ends the file.
        shell("ffmpeg -nostdin -hide_banner -loglevel error -y" + in + " -t " + std::to_string(seconds) + " " + codecs +
              " " + name);
    }
    // Frame n of a file as ffmpeg decodes it, converted to w x h BGRA.
    std::vector<uint8_t> ffmpegFrame(const std::string& name, int n, int w, int h) {
        // select counts frames from 0. The backslash reaches ffmpeg, where it keeps the comma from
        // ending the filter.
        shell("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + name + " -vf \"select=eq(n\\," +
              std::to_string(n) + "),scale=" + std::to_string(w) + ":" + std::to_string(h) +
              "\" -frames:v 1 -pix_fmt bgra -f rawvideo ref.raw");
        const std::string b = testkit::readFile(dir_ / "ref.raw");
        return {b.begin(), b.end()};
    }
    // Interleaved stereo at 44,100 Hz whatever the file holds, so one second is 88,200 samples.
    // The bytes are copied as they are, which needs a little-endian machine.
    std::vector<int16_t> ffmpegSound(const std::string& name) {
        shell("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + name + " -ar 44100 -ac 2 -f s16le ref.pcm");
        const std::string b = testkit::readFile(dir_ / "ref.pcm");
        std::vector<int16_t> s(b.size() / 2);
        std::memcpy(s.data(), b.data(), s.size() * 2);
        return s;
    }
    // Null when the movie cannot be opened; the reason goes to the caller only if it passes a
    // string.
    std::unique_ptr<host::MovieSource> open(const std::string& name, std::string* error = nullptr) {
        std::string e;
        auto s = host_->movies->open((dir_ / name).string(), e);
        if (error) *error = e;
        return s;
    }
    // The largest difference in any blue, green or red byte; alpha, byte 3 of each pixel, is left
    // out. The length is b's, so a must hold at least as many bytes.
    static int maxDiff(const uint8_t* a, const std::vector<uint8_t>& b) {
        int m = 0;
        for (size_t i = 0; i < b.size(); ++i)
            if (i % 4 != 3) m = std::max(m, std::abs(int(a[i]) - int(b[i])));
        return m;
    }
    void advance(double ms) { host_->vclock->advance(ms); }

    std::unique_ptr<host::HeadlessHost> host_;
    testkit::TempDir dir_;
};

TEST_F(MoviesTest, PicturesFollowTheClockAndMatchFfmpeg) {
    const std::string kinds[][2] = {
        {"a.mpg", "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg"},
        {"b.avi", "-c:v mpeg4 -q:v 2 -c:a pcm_s16le"},
        {"c.wmv", "-c:v wmv2 -q:v 2 -c:a wmav2"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k[0]);
        make(k[0], "160x120", 2, k[1]);
        auto m = open(k[0]);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->width(), 160);
        EXPECT_EQ(m->height(), 120);
        EXPECT_TRUE(m->hasVideo());
        EXPECT_TRUE(m->hasAudio());
        m->run();
        // The clock has not moved since run(), so frame 0 is the one due.
        m->update();
        ASSERT_TRUE(m->picture(160, 120));
        EXPECT_LE(maxDiff(m->picture(160, 120), ffmpegFrame(k[0], 0, 160, 120)), 2);
        // 1,010 ms after the start: frame 25 (at 1,000 ms) shows, at own size and scaled.
        advance(1010);
        const int64_t pos = m->position();
        // Positions count 100 ns units: 1,010 ms is 10,100,000. The tolerance of 10,000 is one
        // millisecond.
        EXPECT_NEAR(double(pos), 1.01e7, 1e4);
        m->update();
        EXPECT_LE(maxDiff(m->picture(160, 120), ffmpegFrame(k[0], 25, 160, 120)), 2);
        EXPECT_LE(maxDiff(m->picture(320, 200), ffmpegFrame(k[0], 25, 320, 200)), 2);
        EXPECT_FALSE(m->completed());
        // Paused, the clock moves and the movie does not.
        m->pause();
        advance(500);
        EXPECT_EQ(m->position(), pos);
        m->run();
        // The 500 ms of the pause do not count: 1,010 + 1,200 = 2,210 ms, past the two seconds of
        // the movie.
        advance(1200);
        EXPECT_TRUE(m->completed());
    }
}

TEST_F(MoviesTest, SeeksAreExactAndStopKeepsThePosition) {
    make("a.mpg", "160x120", 3, "-c:v mpeg1video -g 12 -q:v 2 -c:a mp2 -f mpeg");
    auto m = open("a.mpg");
    ASSERT_TRUE(m);
    // Forward, back, to the very start and far forward again. With key frames at most 12 apart (-g
    // 12), most targets lie between two of them, so the source must decode on from an earlier one.
    for (int n : {40, 7, 0, 61}) {
        SCOPED_TRACE(n);
        // At 25 frames a second a frame lasts 400,000 units, and the target is 10 ms into it,
        // clear of the edge. For n = 40 it is 16,100,000, or 1,610 ms, while frame 40 shows from
        // 1,600 to 1,640.
        m->seek(int64_t(n) * 400000 + 100000);
        m->update();
        EXPECT_LE(maxDiff(m->picture(160, 120), ffmpegFrame("a.mpg", n, 160, 120)), 2);
    }
    m->run();
    advance(200);
    m->stop();
    const int64_t at = m->position();
    // The last seek left 24,500,000 and 200 ms of running add 2,000,000, so stop() must hold about
    // 26,500,000 and not go back to the start.
    EXPECT_NEAR(double(at), 61 * 400000 + 100000 + 2e6, 1e4);
    advance(300);
    EXPECT_EQ(m->position(), at);
}

// Bytes the caller reads (an archive's entry) play as the file does: the same pictures after
// each seek and the same sound; a device error while opening is a reason, not a crash.
TEST_F(MoviesTest, BytesTheCallerReadsPlayAsTheFileDoes) {
    struct Bytes final : host::MovieBytes {
        std::string data;
        bool broken = false;
        int64_t size() const override { return int64_t(data.size()); }
        // Returns the count read, which is short near the end, 0 at or past the end and -1 for a
        // device error. With 1,000 bytes, a read of 64 at 990 gives 10.
        int64_t readAt(int64_t pos, uint8_t* out, size_t n) override {
            if (broken) return -1;
            // Must come before the subtraction below, which would go negative past the end and
            // wrap to a huge size_t.
            if (pos >= size()) return 0;
            const size_t k = std::min(n, size_t(size() - pos));
            std::memcpy(out, data.data() + pos, k);
            return int64_t(k);
        }
    };
    make("a.mpg", "160x120", 3, "-c:v mpeg1video -g 12 -q:v 2 -c:a mp2 -f mpeg");
    // Shared, so the test can still set broken after the first source is gone.
    auto bytes = std::make_shared<Bytes>();
    bytes->data = testkit::readFile(dir_ / "a.mpg");
    std::string error;
    auto fromBytes = host_->movies->open(bytes, "Movie\\a.mpg", error);
    ASSERT_TRUE(fromBytes) << error;
    auto fromFile = open("a.mpg");
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(fromBytes->hasAudio());
    for (int n : {40, 7, 0, 61}) {
        SCOPED_TRACE(n);
        for (auto* m : {fromBytes.get(), fromFile.get()}) {
            m->seek(int64_t(n) * 400000 + 100000);
            m->update();
        }
        const uint8_t* a = fromBytes->picture(160, 120);
        ASSERT_TRUE(a);
        // Both sources decode the same bytes, so the pictures must be equal to the byte, with no
        // tolerance as against ffmpeg's own.
        EXPECT_EQ(std::memcmp(a, fromFile->picture(160, 120), 160 * 120 * 4), 0);
    }
    fromFile.reset();
    fromBytes->seek(0);
    const uint64_t start = host_->audioOut->framesMixed();
    fromBytes->run();
    advance(1000);
    const auto& got = host_->audioOut->captured();
    int crossings = 0;
    // Counts from a quarter of a second (11,025 frames) after the start, over 22,050 frames, on
    // the left channel alone. The size check keeps a short capture from being read past its end.
    for (size_t i = 1; i < 22050 && (start + 11025 + i) * 2 < got.size(); ++i)
        crossings += got[(start + 11025 + i - 1) * 2] < 0 && got[(start + 11025 + i) * 2] >= 0;
    EXPECT_NEAR(crossings, 220, 2);  // half a second of 440 Hz
    fromBytes.reset();

    // From here each readAt() returns -1, so the open must fail and fill the cleared error.
    bytes->broken = true;
    error.clear();
    EXPECT_FALSE(host_->movies->open(bytes, "Movie\\a.mpg", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host_->movies->open(nullptr, "Movie\\a.mpg", error));
}

TEST_F(MoviesTest, SoundPlaysIntoTheMixerAtFfmpegsLevelAndPitch) {
    make("a.mpg", "160x120", 2, "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg");
    const auto ref = ffmpegSound("a.mpg");
    // The level check below reads the reference up to sample 44,100 + 44,100 = 88,200.
    ASSERT_GT(ref.size(), 44100u * 2);
    auto m = open("a.mpg");
    ASSERT_TRUE(m);
    // Gives the capture 4,410 frames before the movie runs; the silence check at the end looks at
    // the last 2,000 of them.
    advance(100);
    const uint64_t start = host_->audioOut->framesMixed();
    m->run();
    // Half a second longer than the movie, so that the capture ends in silence.
    advance(2500);
    EXPECT_TRUE(m->completed());
    const auto& got = host_->audioOut->captured();
    // Same level: the RMS of a second of the middle agrees within 2%.
    auto rms = [](const int16_t* s, size_t n) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(n));
    };
    // An offset in samples: 22,050 frames of two channels, which skips the first half second.
    const size_t mid = 22050 * 2;
    ASSERT_GT(got.size(), start * 2 + mid + 44100 * 2);
    const double a = rms(got.data() + start * 2 + mid, 44100), b = rms(ref.data() + mid, 44100);
    // Guards the ratio below: a silent reference would make it meaningless.
    EXPECT_GT(b, 1000);
    EXPECT_NEAR(a / b, 1.0, 0.02);
    // Same pitch: 440 Hz, counted by rising zero crossings over one second.
    int crossings = 0;
    // A sine rises through zero once a cycle, so the count over 44,100 frames is the frequency in
    // Hz.
    for (size_t i = 1; i < 44100; ++i)
        crossings += got[(start + 22050 + i - 1) * 2] < 0 && got[(start + 22050 + i) * 2] >= 0;
    EXPECT_NEAR(crossings, 440, 2);
    // Silence before the run, and after the end.
    EXPECT_EQ(rms(got.data() + (start - 2000) * 2, 4000), 0);
    EXPECT_EQ(rms(got.data() + got.size() - 8000, 8000), 0);
}

TEST_F(MoviesTest, VolumeAndPanReachTheMixer) {
    make("a.avi", "160x120", 1, "-c:v mpeg4 -c:a pcm_s16le");
    auto m = open("a.avi");
    ASSERT_TRUE(m);
    // Volume 0 is full level and pan counts hundredths of a decibel, so -5000 takes 50 dB off the
    // right.
    m->setVolume(0);
    m->setPan(-5000);  // the right side 50 dB down
    const uint64_t start = host_->audioOut->framesMixed();
    m->run();
    advance(600);
    const auto& got = host_->audioOut->captured();
    double l = 0, r = 0;
    // From 0.1 to 0.5 seconds after the start, inside the 600 ms played. The step of 2 keeps i on
    // left samples.
    for (size_t i = (start + 4410) * 2; i < (start + 22050) * 2; i += 2) {
        l += double(got[i]) * got[i];
        r += double(got[i + 1]) * got[i + 1];
    }
    // l and r are sums of squares, hence 10 and not 20 times the logarithm; 50 dB is a ratio of
    // 100,000.
    EXPECT_NEAR(10 * std::log10(l / r), 50, 0.5);
}

TEST_F(MoviesTest, FilesWithOnlyPicturesOrOnlySoundPlayToTheirEnd) {
    make("v.mpg", "96x64", 1, "-c:v mpeg1video -f mpeg", true, false);
    make("s.mpa", "", 1, "-c:a mp2 -f mp2", false, true);
    auto v = open("v.mpg");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->hasVideo());
    EXPECT_FALSE(v->hasAudio());
    auto s = open("s.mpa");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->hasVideo());
    EXPECT_TRUE(s->hasAudio());
    EXPECT_EQ(s->width(), 0);
    v->run();
    s->run();
    advance(500);
    // With no sound track to go by, the position still follows the clock.
    EXPECT_NEAR(double(v->position()), 5e6, 1e4);
    EXPECT_FALSE(v->completed());
    EXPECT_FALSE(s->completed());
    advance(700);
    EXPECT_TRUE(v->completed());
    EXPECT_TRUE(s->completed());
}

TEST_F(MoviesTest, FilesThatAreNotMoviesGiveAReasonOrPlayWhatDecodes) {
    make("good.mpg", "160x120", 1, "-c:v mpeg1video -c:a mp2 -f mpeg");
    std::string good = testkit::readFile(dir_ / "good.mpg");
    std::string noise(20000, '\0');
    // Computed, not random, so each run tests the same bytes.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    testkit::writeFile(dir_ / "noise.mpg", noise);
    testkit::writeFile(dir_ / "empty.mpg", "");
    testkit::writeFile(dir_ / "cut.mpg", good.substr(0, good.size() / 3));
    // A still picture that ffmpeg can decode, under a movie's name: it must be refused all the
    // same.
    shell("convert -size 32x32 xc:red pic.png && cp pic.png pic.mpg");
    make("huge.avi", "4200x16", 0.2, "-c:v mpeg4", true, false);  // wider than pictures may be
    for (const char* name : {"noise.mpg", "empty.mpg", "pic.mpg", "missing.mpg", "huge.avi"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(open(name, &error));
        EXPECT_FALSE(error.empty());
    }
    auto cut = open("cut.mpg");
    ASSERT_TRUE(cut);
    cut->run();
    // At most 100 steps of 16 ms, 1.6 seconds, longer than the uncut movie; the bound ends the
    // test if the cut file never completes.
    for (int i = 0; i < 100 && !cut->completed(); ++i) {
        advance(16);
        cut->update();
    }
    EXPECT_TRUE(cut->completed());
}

TEST_F(MoviesTest, WindowsComposeSourcesOverBlackByRectangleAndAlpha) {
    make("a.mpg", "160x120", 1, "-c:v mpeg1video -q:v 2 -f mpeg", true, false);
    auto m = open("a.mpg");
    ASSERT_TRUE(m);
    m->update();
    // The whole picture at the layer's full size: half of 200 wide and half of 100 high. Clipping
    // must cut this picture, not squeeze it into the visible part.
    const auto ref = ffmpegFrame("a.mpg", 0, 100, 50);
    // Grey everywhere, so that pixels drawn black and pixels left alone can be told apart.
    std::vector<uint8_t> screen(800 * 600 * 4, 0x80);
    // Window 2 at (650, 10) 200 x 100, clipped by the page's right edge; the source fills
    // its right half's middle at alpha 0.5 over black.
    host::MovieLayer layer{m.get(), 0.5f, 0.25f, 1.0f, 0.75f, 0.5f};
    host_->movies->setWindow(2, host::Rect{650, 10, 850, 110}, {&layer, 1});
    EXPECT_TRUE(host_->movies->anyWindow());
    host_->movies->drawOver(screen.data(), 800, 600);
    auto px = [&](int x, int y, int k) { return int(screen[(size_t(y) * 800 + size_t(x)) * 4 + size_t(k)]); };
    // Probes around the edges: just left of the window, its first corner, its last row at the
    // page's edge, the row above the source, and the row below the window, which is outside it.
    EXPECT_EQ(px(649, 50, 0), 0x80);
    EXPECT_EQ(px(650, 10, 0), 0);
    EXPECT_EQ(px(799, 109, 1), 0);
    EXPECT_EQ(px(760, 34, 1), 0);
    EXPECT_EQ(px(700, 110, 2), 0x80);
    // The source covers x from 650 + 100 = 750 to 850, cut at 800, and y from 10 + 25 = 35 to 85.
    // Alpha 0.5 over black halves each colour, within 1 for rounding.
    for (int y = 35; y < 85; ++y)
        for (int x = 750; x < 800; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(px(x, y, k), ref[(size_t(y - 35) * 100 + size_t(x - 750)) * 4 + size_t(k)] / 2, 1)
                    << x << "," << y;
    host_->movies->hideWindow(2);
    EXPECT_FALSE(host_->movies->anyWindow());
}

// FFmpeg's libraries are opened by the first movie, not at start; without them that movie
// fails with the reason. Each runs in a fresh process of its own, so no earlier test has
// loaded them.
class MoviesLoadTest : public MoviesTest {
protected:
    static bool anyLoaded() {
        // RTLD_NOLOAD gives a handle only if the library is already loaded and never loads it. The
        // handle counts as a reference, so it is closed again.
        for (const char* so : host::ffmpegSonames())
            if (void* h = dlopen(so, RTLD_NOW | RTLD_NOLOAD)) {
                dlclose(h);
                return true;
            }
        return false;
    }
};

TEST_F(MoviesLoadTest, FfmpegIsOpenedByTheFirstMovieAlone) {
    // In this style the child starts the test program anew and runs this test up to the statement,
    // so SetUp() and make() happen in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    make("a.mpg", "160x120", 1, "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg");
    // The child's exit code is the verdict: 0 only if nothing was loaded before the open, the
    // movie opened, and a library is loaded after it.
    EXPECT_EXIT(
        {
            const bool atStart = anyLoaded();
            auto m = open("a.mpg");
            std::fprintf(stderr, "at start %d, movie %d, after %d\n", atStart, m != nullptr, anyLoaded());
            std::exit(!atStart && m && anyLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MoviesLoadTest, WithoutFfmpegTheFirstMovieFailsWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    make("a.mpg", "160x120", 1, "-c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg");
    // The replaced names stay in the child, so other tests keep the real ones. The reason is
    // printed because the pattern is matched against the child's stderr.
    EXPECT_EXIT(
        {
            const char* missing[] = {"libavutil-missing.so.0"};
            host::setFfmpegSonamesForTest(missing);
            std::string error;
            auto m = open("a.mpg", &error);
            std::fprintf(stderr, "[%s]\n", error.c_str());
            // The next movie gives the same reason; nothing else is tried.
            std::string again;
            auto n = open("a.mpg", &again);
            std::exit(!m && !n && again == error ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "FFmpeg's libraries cannot be loaded: libavutil-missing.so.0");
}

}  // namespace
