// The bundled demo's tune and spoken line sound like a game's: the tune, as a headless run
// hears it, is notes that start again and again, and the line is a second or more of
// syllables, neither a steady tone; the line stands well above the tune, and the menus'
// sounds die away instead of stopping on a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
    const std::string wav = testkit::readFile(testkit::builtGame("tour") / "Sound" / "01_00001.wav");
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

int16_t sampleAt(const std::string& pcm, size_t i) {
    int16_t s;
    std::memcpy(&s, pcm.data() + 2 * i, 2);
    return s;
}

// The menus' system sounds as the demo ships them: each starts and ends on silence (its first
// and last frame within 1% of its peak: no step, no click) and dies away towards its end (its
// last tenth below half its peak) rather than being cut off.
TEST(DemoSound, ItsMenuSoundsDieAwayWithoutAClick) {
    for (const char* name : {"SEok", "SEcancel", "SEcmove"}) {
        SCOPED_TRACE(name);
        const std::string wav = testkit::readFile(testkit::builtGame("tour") / "Sound" / (std::string(name) + ".wav"));
        ASSERT_GE(wav.size(), 44u);
        int16_t channels;
        std::memcpy(&channels, wav.data() + 22, 2);
        ASSERT_GT(channels, 0);
        const std::string pcm = testkit::wavSamples(wav);
        const size_t n = pcm.size() / 2, frame = size_t(channels);
        ASSERT_GT(n, 20 * frame);
        int peak = 0, ends = 0, last = 0;
        for (size_t i = 0; i < n; ++i) {
            const int a = std::abs(int(sampleAt(pcm, i)));
            peak = std::max(peak, a);
            if (i < frame || i >= n - frame) ends = std::max(ends, a);
            if (i >= n - n / 10) last = std::max(last, a);
        }
        EXPECT_GT(peak, 3000);
        EXPECT_LE(ends * 100, peak);
        EXPECT_LE(last * 2, peak);
    }
}

// Aki's line against the tune: the line's loudness (root mean square of its voiced 10 ms
// windows, both played at level 100) is at least twice the tune's as a headless run of the
// title hears it (four seconds of the left channel, past the chime): 6 dB or more above it.
TEST(DemoSound, ItsVoiceStandsWellAboveTheTune) {
    testkit::TempDir out;
    const auto r = testkit::play(testkit::demoCopy(out), {.frames = 320, .audio = true, .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string tune = testkit::wavSamples(r.audio);
    const size_t from = 44100 / 2 * 4, length = 4 * 44100 * 4;
    ASSERT_GE(tune.size(), from + length);
    const auto music = envelope(tune.substr(from, length), 2, 441);
    double sum = 0;
    for (double e : music) sum += e * e;
    const double musicRms = std::sqrt(sum / double(music.size()));

    const std::string wav = testkit::readFile(testkit::builtGame("tour") / "Sound" / "01_00001.wav");
    const auto voice = envelope(testkit::wavSamples(wav), 1, 220);
    ASSERT_FALSE(voice.empty());
    double peak = 0;
    for (double e : voice) peak = std::max(peak, e);
    sum = 0;
    size_t voiced = 0;
    for (double e : voice)
        if (e * e > peak * peak / 1000) sum += e * e, ++voiced;
    ASSERT_GT(voiced, 0u);
    const double voiceRms = std::sqrt(sum / double(voiced));
    EXPECT_GT(musicRms, 300) << "the tune is heard";
    EXPECT_GE(voiceRms, 2 * musicRms) << "voice " << voiceRms << ", tune " << musicRms;
}

}  // namespace
