// The bundled demo's tune and spoken line sound like a game's: the tune, as a headless run
// hears it, is notes that start again and again, and the line is a second or more of
// syllables, neither a steady tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace {

// Loudness (root mean square) of each run of `window` samples of one channel of interleaved
// 16-bit samples.
std::vector<double> envelope(const std::string& data, int channels, size_t window) {
    const size_t frames = data.size() / 2 / size_t(channels);
    std::vector<double> out;
    for (size_t at = 0; at + window <= frames; at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) {
            int16_t s;
            std::memcpy(&s, data.data() + (i * size_t(channels)) * 2, 2);
            sum += double(s) * double(s);
        }
        out.push_back(std::sqrt(sum / double(window)));
    }
    return out;
}

// Onsets: windows at least twice as loud as the one before and above the floor.
int onsets(const std::vector<double>& env, double floor) {
    int n = 0;
    for (size_t i = 1; i < env.size(); ++i) n += env[i] > floor && env[i] > 2 * env[i - 1] ? 1 : 0;
    return n;
}

// Four seconds of the title's tune (from half a second in, past the chime), in windows of
// 10 ms: a note starts at least every half second, and the quiet between the notes is well
// below their attacks.
TEST(DemoSound, ItsTuneIsNotesNotASteadyTone) {
    testkit::TempDir out;
    const auto r = testkit::play(testkit::demoCopy(out), {.frames = 320, .audio = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string pcm = testkit::wavSamples(r.audio);
    const size_t from = 44100 / 2 * 4, length = 4 * 44100 * 4;
    ASSERT_GE(pcm.size(), from + length);
    const auto env = envelope(pcm.substr(from, length), 2, 441);
    ASSERT_EQ(env.size(), 400u);
    double loud = 0, quiet = 1e9;
    for (double e : env) loud = std::max(loud, e), quiet = std::min(quiet, e);
    EXPECT_GT(loud, 1000) << "the tune is heard";
    EXPECT_LT(quiet * 4, loud);
    EXPECT_GE(onsets(env, loud / 8), 8);
}

// The spoken page's line (voice slot 0, speaker 1, line 1) as the build made it: a second or
// more, of syllables that start one after another (20 ms windows), between a start and an end
// of quiet.
TEST(DemoSound, ItsSpokenLineIsSyllables) {
    const std::string wav = testkit::readFile(testkit::builtProgram("demo") / "Sound" / "01_00001.wav");
    const std::string pcm = testkit::wavSamples(wav);
    ASSERT_GE(wav.size(), 44u);
    int16_t channels;
    int32_t rate;
    std::memcpy(&channels, wav.data() + 22, 2);
    std::memcpy(&rate, wav.data() + 24, 4);
    ASSERT_EQ(channels, 1);
    ASSERT_GT(rate, 0);
    EXPECT_GE(pcm.size() / 2, size_t(rate)) << "at least a second";
    const auto env = envelope(pcm, 1, size_t(rate) / 50);
    ASSERT_FALSE(env.empty());
    double loud = 0;
    for (double e : env) loud = std::max(loud, e);
    EXPECT_GT(loud, 1000);
    EXPECT_GE(onsets(env, loud / 8), 4);
}

}  // namespace
