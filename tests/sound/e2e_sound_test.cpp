// Scripts play sound through the runtime binary; --dump-audio keeps what was heard.
#include <algorithm>
#include <cmath>

#include "sound_fixture.h"
#include "testkit/game_run.h"

namespace soundtest {
namespace {

// Frame where the first frames of want begin in got, or -1.
int64_t findRun(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
    for (size_t i = 0; i + want.size() <= got.size(); i += 2)
        if (got[i] == want[0] && got[i + 1] == want[1] && got[i + 2] == want[2] && got[i + 3] == want[3])
            return int64_t(i / 2);
    return -1;
}

TEST(E2eSound, ScriptsPlayWavAndLoopingOggIntoTheDump) {
    testkit::TempDir dir;
    std::filesystem::create_directories(dir / "Sound");
    const auto beep = noise(4410, 21, 12000);
    testkit::writeFile(dir / "Sound" / "SEbeep.wav", makeWav(16, 2, 44100, beep));
    const auto sh = testkit::run("cd '" + dir.path().string() +
                                 "' && sox -D -n -r 44100 -b 16 -c 2 l.wav synth 0.4 sine 500 vol 0.3 && "
                                 "oggenc -Q -q 2 -o Sound/loop.ogg l.wav && oggdec -Q -o ref.wav Sound/loop.ogg");
    ASSERT_EQ(sh.status, 0) << sh.output;
    const auto ref = readWav16(testkit::readFile(dir / "ref.wav"));
    ASSERT_FALSE(ref.empty());
    testkit::writeFile(dir / "_system.gks",
                       ":start\n"
                       "PcmPlay 2, \"SEbeep\", -1, -1, 100, 100\n"
                       "PcmPlay 40, \"SEbeep\", -1, -1, 100, 100\n"
                       "PcmPlay 3, \"loop\", 0, -1, 100, 100\n"
                       "PcmGetPos 2, 5\n"
                       ":idle\nWait 1\nPcmGetPos 2, 6\nJump \"idle\"\n");
    const auto r = testkit::play(dir.path(), {.frames = 120, .audio = true});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto got = readWav16(r.audio);
    ASSERT_GT(got.size(), 44100u);
    // The beep and the first lap of the voice play together from the same frame; the voice
    // (not "SE") goes on looping alone without a gap.
    std::vector<int16_t> mixed(beep.size());
    for (size_t i = 0; i < beep.size(); ++i) mixed[i] = int16_t(std::clamp(beep[i] + ref[i], -32768, 32767));
    const int64_t at = findRun(got, mixed);
    ASSERT_GE(at, 0);
    for (size_t i = 0; i < beep.size(); ++i) ASSERT_EQ(got[size_t(at) * 2 + i], mixed[i]) << i;
    const size_t frames = ref.size() / 2;
    for (size_t f = beep.size() / 2; f < 3 * frames && size_t(at) + f < got.size() / 2; ++f) {
        ASSERT_EQ(got[(size_t(at) + f) * 2], ref[(f % frames) * 2]) << f;
        ASSERT_EQ(got[(size_t(at) + f) * 2 + 1], ref[(f % frames) * 2 + 1]) << f;
    }
    // PcmGetPos: 0 right after the play, -1 once the one-shot has ended.
    ASSERT_EQ(r.varsBytes, 20000u);
    auto var = [&](size_t i) { return r.vars[i]; };
    EXPECT_EQ(var(5), 0);
    EXPECT_EQ(var(6), -1);
}

TEST(E2eSound, ALoopEndPastTheSoundFailsThePlayAndSaysSo) {
    testkit::TempDir dir;
    std::filesystem::create_directories(dir / "Sound");
    testkit::writeFile(dir / "Sound" / "SEbeep.wav", makeWav(16, 2, 44100, noise(4410, 21, 12000)));
    testkit::writeFile(dir / "_system.gks",
                       ":start\n"
                       "PcmPlay 2, \"SEbeep\", 0, 4411, 100, 100\n"
                       "PcmGetPos 2, 5\n"
                       ":idle\nWait 1\nJump \"idle\"\n");
    const auto r = testkit::play(dir.path(), {.frames = 30, .audio = true, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("DSLplay : loop end 4411 past the end of [Sound\\SEbeep.WAV]"), std::string::npos)
        << r.output;
    const auto got = readWav16(r.audio);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](int16_t x) { return x == 0; }));
    ASSERT_EQ(r.varsBytes, 20000u);
    EXPECT_EQ(r.vars[5], -1);
}

// Sounds of rates far from the device's (an 8 kHz voice as older games have, WAV and Ogg, and
// a 192 kHz effect) are heard for their whole length at their own pitch.
TEST(E2eSound, SoundsOfAnyRateAreHeardAtTheirPitchForTheirLength) {
    struct Case {
        const char* name;
        int32_t rate;
        bool ogg;
    } cases[] = {{"voice8k", 8000, false}, {"oggvoice8k", 8000, true}, {"SEhigh", 192000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        std::filesystem::create_directories(dir / "Sound");
        // Half a second of a 400 Hz tone.
        const int32_t frames = c.rate / 2;
        std::vector<int16_t> tone;
        for (int32_t f = 0; f < frames; ++f)
            tone.push_back(int16_t(std::lround(12000 * std::sin(2 * M_PI * 400.0 * f / c.rate))));
        const std::string wav = makeWav(16, 1, c.rate, tone);
        if (c.ogg) {
            testkit::writeFile(dir / "t.wav", wav);
            const auto sh =
                testkit::run("cd '" + dir.path().string() + "' && oggenc -Q -q 4 -o Sound/" + c.name + ".ogg t.wav");
            ASSERT_EQ(sh.status, 0) << sh.output;
        } else {
            testkit::writeFile(dir / "Sound" / (std::string(c.name) + ".wav"), wav);
        }
        testkit::writeFile(dir / "_system.gks", std::string(":start\nPcmPlay 2, \"") + c.name +
                                                    "\", -1, -1, 100, 100\n:idle\nWait 1\nJump \"idle\"\n");
        const auto r = testkit::play(dir.path(), {.frames = 120, .audio = true, .prefix = "GSX_DEBUG_OUT=1 "});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("CreateSoundBuffer"), std::string::npos) << r.output;
        const auto got = readWav16(r.audio);
        // Where the tone is heard (above a small floor), and how often it rises through zero.
        int64_t first = -1, last = -1, rises = 0;
        for (size_t f = 0; f < got.size() / 2; ++f) {
            if (std::abs(got[2 * f]) > 600) {
                if (first < 0) first = int64_t(f);
                last = int64_t(f);
            }
            if (f > 0 && got[2 * (f - 1)] < 0 && got[2 * f] >= 0) ++rises;
            ASSERT_EQ(got[2 * f], got[2 * f + 1]) << f;  // mono: both sides alike
        }
        ASSERT_GE(first, 0) << "silent";
        EXPECT_NEAR(double(last - first), 22050.0, 50.0);
        EXPECT_NEAR(double(rises), 200.0, 3.0);
    }
}

}  // namespace
}  // namespace soundtest
