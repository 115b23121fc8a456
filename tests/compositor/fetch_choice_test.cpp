// The way the palette and grid warp kernels read looked-up pixels: timed once a run, forced
// by GSX_FETCH, pinned by the tests, and shown on the debug output.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "compositor/blt_fast.h"
#include "compositor/blt_fetch.h"

namespace {

std::atomic<int> gTrials{0};
void countedTrial(blt::Fetch) { ++gTrials; }

// Each death-test child starts the program again, so that its choice is made afresh.
class FetchChoice : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FetchChoice, TimedOnceAtFirstUseAndShown) {
    const bool avx2 = blt::bestIsa() >= blt::Isa::Avx2;
    // Two warm-up runs and five rounds of both, once; the later calls keep the first answer.
    EXPECT_EXIT(
        {
            setenv("GSX_DEBUG_OUT", "1", 1);
            unsetenv("GSX_FETCH");
            const blt::Fetch first = blt::fetchFor(blt::FetchUser::Palette, &countedTrial);
            for (int i = 0; i < 3; ++i)
                if (blt::fetchFor(blt::FetchUser::Palette, &countedTrial) != first) std::exit(99);
            std::exit(gTrials.load());
        },
        ::testing::ExitedWithCode(avx2 ? 12 : 0),
        avx2 ? "palette reads by (loads|gather) \\(a trial tile: loads [0-9.]+ us, gather [0-9.]+ us\\)" : "");
}

TEST_F(FetchChoice, TheEnvironmentForcesAWayWithoutTiming) {
    if (blt::bestIsa() < blt::Isa::Avx2) GTEST_SKIP() << "no gather without AVX2";
    for (const char* way : {"loads", "gather"}) {
        const int want = way[0] == 'g' ? 1 : 0;
        EXPECT_EXIT(
            {
                setenv("GSX_DEBUG_OUT", "1", 1);
                setenv("GSX_FETCH", way, 1);
                const blt::Fetch f = blt::fetchFor(blt::FetchUser::Warp, &countedTrial);
                std::exit(gTrials.load() * 10 + int(f));
            },
            ::testing::ExitedWithCode(want), std::string("grid warp reads by ") + way + " \\(GSX_FETCH\\)");
    }
}

TEST_F(FetchChoice, APinnedWayHoldsForEveryKernelUntilLetGo) {
    blt::useFetch(blt::Fetch::Gather);
    EXPECT_EQ(blt::fetchFor(blt::FetchUser::Palette, &countedTrial), blt::Fetch::Gather);
    EXPECT_EQ(blt::fetchFor(blt::FetchUser::Warp, &countedTrial), blt::Fetch::Gather);
    blt::useFetch(blt::Fetch::Loads);
    EXPECT_EQ(blt::fetchFor(blt::FetchUser::Warp, &countedTrial), blt::Fetch::Loads);
    EXPECT_EQ(gTrials.load(), 0);  // nothing timed while pinned
    blt::useFetch(std::nullopt);
    const blt::Fetch own = blt::fetchFor(blt::FetchUser::Warp, &countedTrial);
    EXPECT_EQ(blt::fetchFor(blt::FetchUser::Warp, &countedTrial), own);
    if (blt::bestIsa() < blt::Isa::Avx2) {
        EXPECT_EQ(own, blt::Fetch::Loads);
    }
}

}  // namespace

// GSX_ISA holds a whole run, read as the program starts, to the set it names or below.
TEST(IsaChoice, TheEnvironmentHoldsTheRunToANamedSet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* value;
        blt::Isa cap;
    } cases[] = {
        {"sse2", blt::Isa::Sse2}, {"avx2", blt::Isa::Avx2}, {"avx512", blt::Isa::Avx512}, {"", blt::Isa::Avx512}};
    for (const auto& k : cases) {
        const blt::Isa want = k.cap < blt::bestIsa() ? k.cap : blt::bestIsa();
        setenv("GSX_ISA", k.value, 1);
        EXPECT_EXIT(std::exit(int(blt::currentIsa())), ::testing::ExitedWithCode(int(want)), "") << k.value;
    }
    unsetenv("GSX_ISA");
}

TEST(IsaChoice, APinNeverGoesAboveTheProcessor) {
    blt::useIsa(blt::Isa::Avx512);
    EXPECT_EQ(blt::currentIsa(), blt::bestIsa());
    blt::useIsa(blt::Isa::Sse2);
    EXPECT_EQ(blt::currentIsa(), blt::Isa::Sse2);
    blt::useIsa(blt::bestIsa());
}
