// The mixer's notifications: each offset, every time the cursor passes it, on every lap,
// called with the cursor just past it.
#include <gtest/gtest.h>

#include <vector>

#include "host/mixer.h"

namespace {

struct Seen {
    host::Mixer* m;
    int32_t id;
    std::vector<std::pair<int32_t, int64_t>> calls;  // index, cursor in frames
};

void record(void* user, int32_t index) {
    auto* s = static_cast<Seen*>(user);
    if (index == host::kAudioSettle) return;
    s->calls.push_back({index, s->m->cursor(s->id) / 4});
}

TEST(MixerNotify, EveryPassOnEveryLapWithTheCursorJustPast) {
    host::Mixer m;
    const int32_t id = m.createBuffer({2, 16, 44100}, 1000 * 4);
    ASSERT_NE(id, 0);
    Seen seen{&m, id, {}};
    const uint32_t offsets[] = {399 * 4, 0, 999 * 4 + 2};
    ASSERT_TRUE(m.setNotifications(id, offsets, &record, &seen));
    ASSERT_TRUE(m.play(id, true));
    std::vector<int16_t> out(2 * 3500);
    m.render(out.data(), 3500, false);  // three and a half laps
    std::vector<std::pair<int32_t, int64_t>> want;
    for (int lap = 0; lap < 4; ++lap) {
        want.push_back({1, 1});
        want.push_back({0, 400});
        if (lap < 3) want.push_back({2, 0});  // the last frame: the cursor has wrapped to 0
    }
    EXPECT_EQ(seen.calls, want);
    // Removing them waits for none and stops them.
    ASSERT_TRUE(m.setNotifications(id, {}, nullptr, nullptr));
    m.render(out.data(), 2000, false);
    EXPECT_EQ(seen.calls.size(), want.size());
}

TEST(MixerNotify, RefusesWhatItCannotPlay) {
    host::Mixer m;
    EXPECT_EQ(m.createBuffer({2, 24, 44100}, 4000), 0);
    EXPECT_EQ(m.createBuffer({9, 16, 44100}, 4000), 0);
    EXPECT_EQ(m.createBuffer({2, 16, 99}, 4000), 0);
    EXPECT_EQ(m.createBuffer({2, 16, 200001}, 4000), 0);
    EXPECT_EQ(m.createBuffer({2, 16, 0}, 4000), 0);
    EXPECT_EQ(m.createBuffer({2, 16, -44100}, 4000), 0);
    EXPECT_NE(m.createBuffer({2, 16, 100}, 4000), 0);
    EXPECT_NE(m.createBuffer({2, 16, 200000}, 4000), 0);
    EXPECT_EQ(m.createBuffer({2, 16, 44100}, 3), 0);
    EXPECT_EQ(m.cursor(5), -1);
    EXPECT_FALSE(m.play(0, false));
    EXPECT_EQ(host::Mixer::gainQ16(0), 65536);
    EXPECT_EQ(host::Mixer::gainQ16(-10000), 0);
    EXPECT_EQ(host::Mixer::gainQ16(-600), 32846);  // 10^(-0.3) x 65536 = 32845.8
}

}  // namespace
