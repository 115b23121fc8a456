// A sound cut while it sounds dies away instead of stepping to silence: stopped mid-wave, or
// started again from its beginning before it ended (a menu's note played twice in quick
// succession), the output never jumps by more than the wave itself does from one sample to
// the next.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/mixer.h"

namespace {

constexpr int32_t kRate = 44100;

// A buffer of a loud 660 Hz tone, stereo 16-bit, a second long, its first and last 4 ms faded
// so that it starts and ends on silence itself; the largest step between two of its samples.
int32_t makeTone(host::Mixer& m, int32_t* largestStep) {
    const uint32_t frames = kRate;
    std::vector<uint8_t> data(frames * 4);
    int32_t prev = 0, step = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const double fade = std::min({1.0, i / 176.0, (frames - 1 - i) / 176.0});
        const auto s = int16_t(std::lround(24000 * fade * std::sin(2 * M_PI * 660 * i / kRate)));
        step = std::max(step, std::abs(s - prev));
        prev = s;
        for (int c = 0; c < 2; ++c) {
            data[4 * i + 2 * c] = uint8_t(uint16_t(s) & 0xFF);
            data[4 * i + 2 * c + 1] = uint8_t(uint16_t(s) >> 8);
        }
    }
    const int32_t id = m.createBuffer({2, 16, kRate}, uint32_t(data.size()));
    EXPECT_NE(id, 0);
    m.write(id, 0, data);
    *largestStep = step;
    return id;
}

int32_t largestStep(const std::vector<int16_t>& out) {
    int32_t step = 0;
    for (size_t i = 2; i < out.size(); ++i) step = std::max(step, std::abs(out[i] - out[i - 2]));
    return step;
}

TEST(MixerCut, AStoppedOrRestartedSoundDiesAwayWithoutAStep) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "started again" : "stopped");
        host::Mixer m;
        int32_t toneStep = 0;
        const int32_t id = makeTone(m, &toneStep);
        std::vector<int16_t> out(2 * 4096);
        ASSERT_TRUE(m.play(id, false));
        // 1,017 frames in: 660 Hz is then near a crest (15.22 cycles).
        m.render(out.data(), 1017, false);
        std::vector<int16_t> whole(out.begin(), out.begin() + 2034);
        if (restart) {
            ASSERT_TRUE(m.setCursor(id, 0));
        } else {
            ASSERT_TRUE(m.stop(id));
        }
        m.render(out.data(), 4096, false);
        whole.insert(whole.end(), out.begin(), out.end());
        ASSERT_GT(std::abs(whole[2032]), 16000) << "the cut is not mid-wave";
        EXPECT_LE(largestStep(whole), toneStep + toneStep / 2);
        if (!restart) {
            // And it is silent once the tail has died away.
            EXPECT_EQ(whole.back(), 0);
            EXPECT_EQ(whole[whole.size() - 2], 0);
        }
    }
}

}  // namespace
