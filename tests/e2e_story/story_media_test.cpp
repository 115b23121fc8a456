// The story's music and voices as the build makes them: each tune is more than a minute of
// 44.1 kHz stereo peaking about -14 dB that ends where it begins, so that it loops without a
// click; the spoken lines, 22.05 kHz mono peaking about -3 dB, stand well above every tune.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kTunes = {"bgm_title",    "bgm_station", "bgm_river", "bgm_street",
                                         "bgm_festival", "bgm_night",   "bgm_hill",  "bgm_ending"};

double dB(double level) { return 20 * std::log10(level); }

double peak(const testkit::WavPcm16& w) {
    int32_t top = 0;
    for (int16_t v : w.samples) top = std::max(top, std::abs(int32_t(v)));
    return top / 32768.0;
}

// The root mean square, as a fraction of full scale, of a sound's 10 ms windows above 1% of
// its peak.
double loudness(const testkit::WavPcm16& w) {
    const double top = peak(w) * 32768;
    const size_t window = size_t(std::max(1, w.rate / 100 * w.channels));
    double sum = 0;
    size_t n = 0;
    for (size_t at = 0; at + window <= w.samples.size(); at += window) {
        double e = 0;
        for (size_t i = at; i < at + window; ++i) e += double(w.samples[i]) * double(w.samples[i]);
        e /= double(window);
        if (std::sqrt(e) > top / 100) sum += e, ++n;
    }
    return n ? std::sqrt(sum / double(n)) / 32768 : 0;
}

// The step a sound makes where it starts again, played round and round: the largest change
// of a channel from its last sample to its first, against the sound's root mean square. Where
// a tune ends as it begins the step is one of its ordinary ones from sample to sample; a tune
// cut off or ending elsewhere steps by about its whole level.
double seamStep(const testkit::WavPcm16& w) {
    const size_t ch = size_t(w.channels), frames = w.samples.size() / ch;
    double step = 0, energy = 0;
    for (size_t c = 0; c < ch; ++c)
        step = std::max(step, std::abs(double(w.samples[c]) - double(w.samples[(frames - 1) * ch + c])));
    for (int16_t v : w.samples) energy += double(v) * double(v);
    return step / std::sqrt(energy / double(w.samples.size()));
}

testkit::WavPcm16 decoded(const testkit::TempDir& dir, const fs::path& ogg) {
    const fs::path wav = dir / (ogg.stem().string() + ".wav");
    const testkit::RunResult r = testkit::run("oggdec -Q -o '" + wav.string() + "' '" + ogg.string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    return testkit::wavPcm16(testkit::readFile(wav));
}

TEST(StoryMedia, EachTuneLoopsAMinuteWithoutASeam) {
    const fs::path sound = testkit::builtGame("story") / "Sound";
    testkit::TempDir dir;
    for (const std::string& name : kTunes) {
        SCOPED_TRACE(name);
        const testkit::WavPcm16 w = decoded(dir, sound / (name + ".ogg"));
        ASSERT_EQ(w.rate, 44100);
        ASSERT_EQ(w.channels, 2);
        EXPECT_GE(w.samples.size() / 2, size_t(60 * 44100)) << "shorter than a minute";
        EXPECT_NEAR(dB(peak(w)), -14, 1);
        EXPECT_LE(seamStep(w), 0.2) << "the tune does not end where it begins";
        // The same tune started at its loudest sample of the first second has a seam the
        // check finds.
        const auto first = w.samples.begin(), second = first + 2 * 44100;
        const auto loudest =
            std::max_element(first, second, [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
        testkit::WavPcm16 cut = w;
        cut.samples.erase(cut.samples.begin(), cut.samples.begin() + ((loudest - first) & ~1));
        EXPECT_GT(seamStep(cut), 1.0);
    }
}

TEST(StoryMedia, TheVoicesStandAboveTheMusic) {
    const fs::path sound = testkit::builtGame("story") / "Sound";
    testkit::TempDir dir;
    double loudest = 0, music = 0;
    for (const std::string& name : kTunes) {
        const double l = loudness(decoded(dir, sound / (name + ".ogg")));
        loudest = std::max(loudest, l);
        music += dB(l) / double(kTunes.size());
    }
    double voices = 0;
    int lines = 0;
    for (const auto& e : fs::directory_iterator(sound)) {
        const std::string name = e.path().filename().string();
        // A spoken line: speaker and number, 01_00001.wav.
        if (name.size() != 12 || !std::isdigit(uint8_t(name[0])) || name[2] != '_' || e.path().extension() != ".wav")
            continue;
        SCOPED_TRACE(name);
        const testkit::WavPcm16 w = testkit::wavPcm16(testkit::readFile(e.path()));
        EXPECT_EQ(w.rate, 22050);
        EXPECT_EQ(w.channels, 1);
        EXPECT_NEAR(dB(peak(w)), -3, 0.5);
        const double l = loudness(w);
        EXPECT_GE(dB(l / loudest), 6.0) << "a line no louder than the loudest tune";
        voices += dB(l);
        ++lines;
    }
    ASSERT_GT(lines, 0) << "no spoken lines";
    EXPECT_GE(voices / lines - music, 10.0) << "the lines stand less than 10 dB above the music";
}

// The voices' script stops, naming the line, on one the synthesizers cannot say whole (a word
// they skip, a speaker without a voice), and says the others, typographic punctuation and all.
TEST(StoryMedia, AVoiceLineNotSpokenWholeStopsTheScript) {
    struct Case {
        const char* line;
        const char* fault;  // empty: the line is said
    } cases[] = {
        {"01_00001\tThe \xe5\xa4\x8f festival.", "01_00001 is not spoken whole: 2 words said of 3"},
        {"02_00001\tThe \xe5\xa4\x8f festival.", "02_00001 is not spoken whole: 2 words said of 3"},
        {"04_00001\tGood evening.", "04_00001 is not spoken whole: speaker 04 has no voice"},
        {"01_00002\tWon\xe2\x80\x99t you come\xe2\x80\xa6 \xe2\x80\x9cnow\xe2\x80\x9d\xe2\x80\x94please", ""},
        {"02_00002\tWell... \"Light it,\" he said \\ twice.", ""},
        {"03_00001\tThe beacon is ready, Mr. Sato's 9 lanterns too.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testkit::TempDir dir;
        testkit::writeFile(dir / "lines.txt", std::string(c.line) + "\n");
        const testkit::RunResult r =
            testkit::run("sh '" + (testkit::sourceDir() / "demo/media/voices.sh").string() + "' festival flite sox '" +
                         (dir / "lines.txt").string() + "' '" + (dir / "out").string() + "'");
        const std::string name = std::string(c.line).substr(0, 8);
        if (*c.fault) {
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.output.find(c.fault), std::string::npos) << r.output;
            EXPECT_FALSE(fs::exists(dir / "out" / (name + ".wav")));
        } else {
            ASSERT_EQ(r.status, 0) << r.output;
            const testkit::WavPcm16 w = testkit::wavPcm16(testkit::readFile(dir / "out" / (name + ".wav")));
            EXPECT_EQ(w.rate, 22050);
            EXPECT_GT(w.samples.size(), size_t(22050)) << "shorter than a second";
        }
    }
}

}  // namespace
