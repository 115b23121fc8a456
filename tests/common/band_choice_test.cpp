// The way of a large job: the workers first, the caller alone once, then the quicker, the other
// tried again every so often; a way that slows down is left, and one try brings a way back.
#include <gtest/gtest.h>

#include <vector>

#include "common/band_choice.h"

namespace {

// Runs jobs whose time a pixel is cost(workers, job) and returns the ways chosen.
template <class Cost>
std::vector<bool> run(gsx::BandChoice& choice, int32_t jobs, Cost cost) {
    std::vector<bool> ways;
    for (int32_t j = 0; j < jobs; ++j) {
        const bool w = choice.workers();
        ways.push_back(w);
        choice.took(w, 1000, 1000 * cost(w, j));
    }
    return ways;
}

int32_t count(const std::vector<bool>& ways, bool w, size_t from = 0) {
    int32_t n = 0;
    for (size_t i = from; i < ways.size(); ++i) n += ways[i] == w;
    return n;
}

TEST(BandChoice, TakesTheQuickerWayAndTriesTheOtherEverySoOften) {
    constexpr int32_t kJobs = 20 * int32_t(gsx::BandChoice::kRetry);
    struct Case {
        double workers, alone;
        bool quicker;
    };
    for (const Case c : {Case{1.0, 2.0, true}, Case{2.0, 1.0, false}}) {
        gsx::BandChoice choice;
        const auto ways = run(choice, kJobs, [&](bool w, int32_t) { return w ? c.workers : c.alone; });
        EXPECT_TRUE(ways[0]);   // the workers first
        EXPECT_FALSE(ways[1]);  // then the caller alone, once
        EXPECT_EQ(ways[2], c.quicker);
        // Afterwards the slower way only on its tries.
        EXPECT_EQ(count(ways, !c.quicker, 2), kJobs / int32_t(gsx::BandChoice::kRetry)) << c.workers;
    }
}

TEST(BandChoice, LeavesAWayThatSlowsAndComesBackWhenItIsQuickAgain) {
    constexpr int32_t kRetry = int32_t(gsx::BandChoice::kRetry);
    gsx::BandChoice choice;
    // The workers quick, then slowed by a busy machine from job 100, then quick again from 300.
    const auto ways = run(choice, 500, [](bool w, int32_t j) {
        if (!w) return 2.0;
        return j >= 100 && j < 300 ? 8.0 : 1.0;
    });
    EXPECT_EQ(count(ways, false, 2) - count(ways, false, 100), 3);  // before the load: tries alone
    // Within a few jobs of the load the caller takes them, the workers only on their tries.
    EXPECT_FALSE(ways[103]);
    EXPECT_LE(count(ways, true, 103) - count(ways, true, 300), 200 / kRetry + 1);
    // The first try after the load brings the workers back.
    EXPECT_GE(count(ways, true, 300 + kRetry), 500 - 300 - 2 * kRetry);
    EXPECT_TRUE(ways.back());
}

TEST(BandChoice, ATimeOfNothingIsNotTakenAsATime) {
    gsx::BandChoice choice;
    EXPECT_TRUE(choice.workers());
    choice.took(true, 0, 1.0);      // no pixels
    choice.took(true, 10, -1.0);    // a clock that went back
    EXPECT_TRUE(choice.workers());  // still untimed: the workers again
}

}  // namespace
