// The headless mixer's output, through the sound-buffer layer.
#include <algorithm>
#include <cstdlib>

#include "sound_fixture.h"

namespace soundtest {
namespace {

class MixerTest : public SoundTest {};

TEST_F(MixerTest, WavPlayedOnceIsInTheOutputExactly) {
    const auto s = noise(30000, 1, 32767);
    put("a.wav", makeWav(16, 2, 44100, s));
    ASSERT_EQ(DSLloadTable(0, "a.wav"), 1);
    ASSERT_EQ(DSLsetVolume(0, 100), 1);
    ASSERT_EQ(DSLsetPan(0, 0), 1);
    advanceMs(100);
    const uint64_t start = nowFrame();
    ASSERT_EQ(start, 4410u);
    ASSERT_EQ(DSLplay(0, 0), 1);
    advanceMs(1000);
    ASSERT_GE(out().size(), (start + 30000 + 100) * 2);
    for (size_t i = 0; i < start * 2; ++i) ASSERT_EQ(out()[i], 0) << i;
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(out()[start * 2 + i], s[i]) << i;
    for (size_t i = (start + 30000) * 2; i < out().size(); ++i) ASSERT_EQ(out()[i], 0) << i;
    // A one-shot stops itself at its end.
    uint32_t st = 1;
    EXPECT_EQ(DSLgetStatus(0, &st), 1);
    EXPECT_EQ(st, 0u);
    EXPECT_EQ(DSLgetPosition(0), -1);
}

TEST_F(MixerTest, VolumeAndPanFollowTheDecibelFormula) {
    const auto s = noise(2000, 2, 30000);
    put("a.wav", makeWav(16, 2, 44100, s));
    struct Case {
        int32_t volume, pan;
    } cases[] = {{100, 0},   {90, 0},   {50, 0},    {1, 0},     {0, 0}, {100, 30},
                 {100, -45}, {70, 100}, {70, -100}, {150, 250}, {-5, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(DSLloadTable(0, "a.wav"), 1);
        DSLsetVolume(0, c.volume);
        DSLsetPan(0, c.pan);
        const uint64_t start = nowFrame();
        DSLplay(0, 0);
        advanceMs(100);
        const int32_t mB = std::clamp(c.volume, 0, 100) * 100 - 10000;
        const int32_t pan = std::clamp(c.pan, -100, 100) * 100;
        const double gl = gainOf(mB) * (pan > 0 ? gainOf(-pan) : 1.0);
        const double gr = gainOf(mB) * (pan < 0 ? gainOf(pan) : 1.0);
        for (size_t i = 0; i < s.size(); i += 2) {
            ASSERT_NEAR(out()[start * 2 + i], s[i] * gl, 1.0) << c.volume << " " << c.pan << " at " << i;
            ASSERT_NEAR(out()[start * 2 + i + 1], s[i + 1] * gr, 1.0) << c.volume << " " << c.pan << " at " << i;
        }
    }
}

TEST_F(MixerTest, LoopPointsRepeatExactlyTheLoopedRegion) {
    const auto s = noise(5000, 3);
    put("a.wav", makeWav(16, 2, 44100, s));
    struct Case {
        int32_t start, end;
        uint32_t flags;
        int32_t played;
    } cases[] = {
        {1000, 3000, 1, 1},  // a region inside the sound
        {1, 2500, 1, 1},     // from the second frame
        {1, 777, 0, 1},      // a region loops without the looping flag too
        {4000, 4001, 1, 1},  // one frame
        {1, 5000, 1, 1},     // the loop end at the sound's end
        {0, 2500, 1, 1},     // a loop start of 0: the jump would land before the sound, so it
        {0, 777, 0, 1},      // wraps at its own end when looping, else plays once
        {-5, 1200, 0, 1},    // a loop start below 0: no loop, the sound plays once
        {0, 5001, 1, 0},     // past the end: the play fails
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DSLloadTable(0, "a.wav"), 1);
        DslChannel* ch = DSLchannel(0);
        ch->loopStart = c.start;
        ch->loopEnd = c.end;
        const uint64_t at = nowFrame();
        ASSERT_EQ(DSLplay(0, c.flags), c.played);
        advanceMs(500);
        for (int64_t f = 0; f < 20000; ++f) {
            int64_t src = -1;  // silence
            if (c.played && c.start < 1) src = c.flags & 1 ? f % 5000 : f < 5000 ? f : -1;
            else if (c.played) src = f < c.end ? f : c.start + (f - c.end) % (c.end - c.start);
            const int16_t l = src < 0 ? 0 : s[size_t(src) * 2], r = src < 0 ? 0 : s[size_t(src) * 2 + 1];
            ASSERT_EQ(out()[(at + f) * 2], l) << c.start << "-" << c.end << " frame " << f;
            ASSERT_EQ(out()[(at + f) * 2 + 1], r);
        }
        DSLstop(0);
        advanceMs(10);
    }
}

TEST_F(MixerTest, StopAllKeepsThePositionAndStopRewinds) {
    const auto s = noise(44100, 4);
    put("a.wav", makeWav(16, 2, 44100, s));
    ASSERT_EQ(DSLloadTable(0, "a.wav"), 1);
    const uint64_t a = nowFrame();
    DSLplay(0, 0);
    advanceMs(100);  // 4410 frames
    EXPECT_EQ(DSLgetPosition(0), 4410);
    DSLstopAll();
    advanceMs(50);
    const uint64_t b = nowFrame();
    // The cut sound dies away over the mixer's short tail (never above the level it was cut
    // at), and is silent after it.
    const int32_t cut = std::abs(int32_t(s[4410 * 2]));
    for (uint64_t f = a + 4410; f < a + 4410 + 256; ++f) ASSERT_LE(std::abs(int32_t(out()[f * 2])), cut + 1);
    for (uint64_t f = a + 4410 + 256; f < b; ++f) ASSERT_EQ(out()[f * 2], 0);
    DSLplay(0, 0);
    advanceMs(100);
    for (uint64_t f = 0; f < 4410; ++f) {
        ASSERT_EQ(out()[(a + f) * 2], s[f * 2]);
        ASSERT_EQ(out()[(b + f) * 2], s[(4410 + f) * 2]) << f;
    }
    DSLstop(0);
    const uint64_t c = nowFrame();
    DSLplay(0, 0);
    advanceMs(50);
    // Started again from the beginning, under the stopped sound's short tail at first (the
    // difference never above the level it was cut at, frame 8,820), then exactly.
    const int32_t cutAgain = std::abs(int32_t(s[8820 * 2 + 1]));
    for (uint64_t f = 0; f < 256; ++f)
        ASSERT_LE(std::abs(int32_t(out()[(c + f) * 2 + 1]) - int32_t(s[f * 2 + 1])), cutAgain + 1) << f;
    for (uint64_t f = 256; f < 2205; ++f) ASSERT_EQ(out()[(c + f) * 2 + 1], s[f * 2 + 1]);
}

TEST_F(MixerTest, ThirtyTwoChannelsSumWithSaturation) {
    // Channel i holds a constant level; the sum saturates, partial sums stay exact.
    const int32_t frames = 1000;
    for (int32_t ch = 0; ch < 32; ++ch) {
        std::vector<int16_t> s(size_t(frames) * 2);
        for (int32_t f = 0; f < frames; ++f) {
            s[size_t(f) * 2] = int16_t(1500 + ch);                      // left: 32 x ~1500 clips high
            s[size_t(f) * 2 + 1] = int16_t(f < 500 ? -1000 : ch * 10);  // right: -32000 exact, then small
        }
        put("c" + std::to_string(ch) + ".wav", makeWav(16, 2, 44100, s));
        ASSERT_EQ(DSLloadTable(ch, "c" + std::to_string(ch) + ".wav"), 1);
    }
    ASSERT_EQ(DSLloadTable(32, "c0.wav"), 0);
    ASSERT_EQ(DSLloadTable(-1, "c0.wav"), 0);
    const uint64_t at = nowFrame();
    for (int32_t ch = 0; ch < 32; ++ch) ASSERT_EQ(DSLplay(ch, 0), 1);
    advanceMs(100);
    for (int32_t f = 0; f < frames; ++f) {
        ASSERT_EQ(out()[(at + uint64_t(f)) * 2], 32767);
        ASSERT_EQ(out()[(at + uint64_t(f)) * 2 + 1], f < 500 ? -32000 : 4960) << f;
    }
    // Every channel has ended.
    EXPECT_EQ(out()[(at + frames) * 2], 0);
}

TEST_F(MixerTest, OtherRatesAreResampledToTheDeviceRate) {
    // A 22,050 Hz ramp: each source frame lasts two output frames, halfway values between.
    std::vector<int16_t> s;
    for (int32_t f = 0; f < 1000; ++f) s.push_back(int16_t(f * 20));
    put("m.wav", makeWav(16, 1, 22050, s));
    ASSERT_EQ(DSLloadTable(5, "m.wav"), 1);
    const uint64_t at = nowFrame();
    DSLplay(5, 0);
    advanceMs(100);
    for (int32_t o = 0; o < 1998; ++o) {
        const int32_t want = (o / 2) * 20 + (o % 2) * 10;
        ASSERT_EQ(out()[(at + uint64_t(o)) * 2], want) << o;
        ASSERT_EQ(out()[(at + uint64_t(o)) * 2 + 1], want);
    }
    EXPECT_EQ(out()[(at + 2000) * 2], 0);
}

TEST_F(MixerTest, ChannelOperationsFailOutsideTheTableAndWithoutDevice) {
    for (int32_t ch : {-1, 32, 1000, INT32_MIN}) {
        EXPECT_EQ(DSLplay(ch, 0), 0);
        EXPECT_EQ(DSLstop(ch), 0);
        EXPECT_EQ(DSLgetStatus(ch), 0);
        EXPECT_EQ(DSLsetVolume(ch, 50), 0);
        EXPECT_EQ(DSLsetPan(ch, 50), 0);
        EXPECT_EQ(DSLgetPosition(ch), -1);
        EXPECT_EQ(DSLcreateBuffer(ch), 0);
        EXPECT_EQ(DSLwriteBuffer(ch, 0, {}), 0u);
        EXPECT_EQ(DSLchannel(ch), nullptr);
    }
    DSLrelease();
    put("a.wav", makeWav(16, 2, 44100, noise(100, 5)));
    EXPECT_EQ(DSLloadTable(0, "a.wav"), 0);
    EXPECT_EQ(DSLplay(0, 0), 0);
    EXPECT_EQ(DSLstop(0), 0);
    EXPECT_EQ(DSLstopAll(), 0);
    EXPECT_EQ(DSLcreate(nullptr, 0x800), 0);
    EXPECT_EQ(DSLcreate(host_->display.get(), 0x801), 0);
    ASSERT_EQ(DSLcreate(host_->display.get(), 0x800), 1);
    EXPECT_EQ(DSLprimaryFormat().blockAlign, 4);
    EXPECT_EQ(DSLprimaryFormat().avgBytesPerSec, 176400u);
}

}  // namespace
}  // namespace soundtest
