// Frame pacing: the lateness ring, catch-up counts, the cap, the guard and the sleep.
#include <gtest/gtest.h>

#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"

namespace {

class Pacer : public ::testing::Test {
protected:
    void SetUp() override { PLTresetState(); }
};

TEST_F(Pacer, SteadyLatenessAccumulatesUntilACatchUpFrame) {
    // 20 ms passes at a 16 ms period: 4 ms late each time.
    const int expected[] = {1, 1, 1, 2, 1, 1, 1, 2};
    int32_t now = 0;
    for (int i = 0; i < 8; ++i) {
        now += 20;
        const PaceDecision d = SYSpaceTurn(now, false);
        ASSERT_TRUE(d.due);
        EXPECT_EQ(d.frames, expected[i]) << "pass " << i + 1;
        if (i == 3) {
            EXPECT_EQ(gPlatform.paceRingSum, 16);
            // The ring was cleared and the slot of this pass holds 16 - 16 = 0.
            for (int32_t v : gPlatform.paceRing) EXPECT_EQ(v, 0);
        }
    }
}

TEST_F(Pacer, LatePassCatchesUpWithinTheCap) {
    struct Case {
        int32_t cap;
        int32_t frames;
    } cases[] = {{8, 7}, {16, 7}, {4, 4}, {1, 1}};
    for (const auto& c : cases) {
        PLTresetState();
        gPlatform.frameCap = c.cap;
        const PaceDecision d = SYSpaceTurn(116, false);  // 100 ms late
        ASSERT_TRUE(d.due);
        EXPECT_EQ(d.frames, c.frames) << "cap " << c.cap;
        // n = (100 + 8) / 16 = 6: the remainder 100 - 96 stays in the ring.
        EXPECT_EQ(gPlatform.paceRing[0], 4);
        EXPECT_EQ(gPlatform.waitVBlank, 1);
    }
}

TEST_F(Pacer, FastModeHalvesThePeriodAndKeepsTheAddedEight) {
    const PaceDecision d = SYSpaceTurn(28, true);  // P = 8, lateness 20
    ASSERT_TRUE(d.due);
    EXPECT_EQ(d.frames, 4);  // n = (20 + 8) / 8 = 3
    EXPECT_EQ(gPlatform.paceRing[0], 20 - 24);
    EXPECT_EQ(gPlatform.waitVBlank, 0);
    PLTresetState();
    const PaceDecision big = SYSpaceTurn(8 + 500, true);
    EXPECT_EQ(big.frames, 32);  // four times the default cap of 8
}

TEST_F(Pacer, EarlyPassesOnlyDrawUnlessTheGuardHolds) {
    gPlatform.paceRing = {-8, -8, 0, 0, 0, 0, 0, 0};
    gPlatform.paceRingIndex = 2;
    PaceDecision d = SYSpaceTurn(16, false);
    ASSERT_TRUE(d.due);
    EXPECT_EQ(d.frames, 0);
    // The last pass spent 10 ms a logic frame and 5 ms drawing: exactly one frame.
    gPlatform.paceRing = {-8, -8, 0, 0, 0, 0, 0, 0};
    gPlatform.paceRingIndex = 2;
    gPlatform.logicFramesRun = 4;
    gPlatform.logicMs = 40;
    gPlatform.renderMs = 5;
    d = SYSpaceTurn(32, false);
    EXPECT_EQ(d.frames, 1);
    d = SYSpaceTurn(32 + 116, false);
    EXPECT_EQ(d.frames, 1);
}

TEST_F(Pacer, SleepsTheRestOfThePeriodLessOneMillisecond) {
    struct Case {
        int32_t now;
        bool due;
        int32_t sleep;
    } cases[] = {{0, false, 15}, {5, false, 10}, {14, false, 1}, {15, false, 0}, {16, true, 0}};
    for (const auto& c : cases) {
        PLTresetState();
        const PaceDecision d = SYSpaceTurn(c.now, false);
        EXPECT_EQ(d.due, c.due) << c.now;
        EXPECT_EQ(d.sleepMs, c.sleep) << c.now;
    }
    // The clock's 32-bit wrap does not stall the loop.
    PLTresetState();
    gPlatform.paceLastTick = INT32_MAX - 4;
    EXPECT_TRUE(SYSpaceTurn(INT32_MIN + 20, false).due);
}

}  // namespace
