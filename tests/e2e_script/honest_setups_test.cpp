// Each honest set-up ends in the frame it starts and no frame shows the frame counter's bands
// half drawn, headless, and again with every handler slowed as on a slower machine: the two runs
// leave the same variables and the same last frame.
#include "honest_setups.h"

#include <gtest/gtest.h>

namespace {

class HonestSetUps : public ::testing::TestWithParam<honest::SetUp> {};

TEST_P(HonestSetUps, EachEndsInTheFrameItStartsAndTheFrameCountersBandsAreNeverHalfDrawn) {
    const honest::SetUp& row = GetParam();
    testkit::Game g;
    honest::make(g, row);
    const testkit::PlayOptions plain{.frames = honest::kPasses, .frame = true, .timeoutSeconds = 300};
    const auto r = g.play(plain);
    ASSERT_EQ(r.status, 0) << r.output;
    honest::expectHonest(row, r);

    testkit::PlayOptions slowed = plain;
    slowed.program = "gsx_slowed";
    const auto s = g.play(slowed);
    ASSERT_EQ(s.status, 0) << s.output;
    honest::expectHonest(row, s);
    EXPECT_EQ(s.vars, r.vars) << "the variables with every handler slowed";
    EXPECT_EQ(s.frame.differences(r.frame), 0) << "the last frame with every handler slowed";
}

INSTANTIATE_TEST_SUITE_P(Rows, HonestSetUps, ::testing::ValuesIn(honest::setUps()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
