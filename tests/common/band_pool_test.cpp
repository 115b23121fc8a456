// Bands of a large job: every row exactly once, in bands that tile the rows, whatever the
// thread setting; jobs back to back and from two callers never mix; a band's own job runs inline.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/band_pool.h"

namespace {

// Puts the thread setting back to 0 when a test ends, also when an ASSERT returns early, so a
// pinned count does not leak into the next test.
struct ThreadsGuard {
    ~ThreadsGuard() { gsx::setBandThreads(0); }
};

// Holds this thread to the first `count` CPUs of its set while it lives.
struct CpuSetGuard {
    cpu_set_t saved;
    // CPUs really held: fewer than asked when the set is smaller, and 0 when reading or setting it
    // failed. Tests check this before they rely on the limit.
    int32_t have = 0;
    explicit CpuSetGuard(int32_t count) {
        CPU_ZERO(&saved);
        if (sched_getaffinity(0, sizeof saved, &saved) != 0) return;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int32_t c = 0; c < CPU_SETSIZE && have < count; ++c)
            if (CPU_ISSET(c, &saved)) CPU_SET(c, &some), ++have;
        if (sched_setaffinity(0, sizeof some, &some) != 0) have = 0;
    }
    ~CpuSetGuard() { sched_setaffinity(0, sizeof saved, &saved); }
};

// Records which rows a job drew and in which bands. One object serves one job and is written by
// several threads at once; eachOnce() and bands are read after forBands has returned.
struct Seen {
    explicit Seen(int32_t rows) : hits(size_t(rows)) {}
    // Atomic, so that two bands wrongly sharing a row add up to 2 instead of losing a count.
    std::vector<std::atomic<int32_t>> hits;
    std::mutex m;
    std::vector<std::pair<int32_t, int32_t>> bands;
    void band(int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) ++hits[size_t(y)];
        std::lock_guard lk(m);
        bands.emplace_back(y0, y1);
    }
    bool eachOnce() const {
        for (const auto& h : hits)
            if (h != 1) return false;
        return true;
    }
};

TEST(BandPool, EveryRowOnceInBandsThatTileTheRows) {
    ThreadsGuard guard;
    struct Case {
        int32_t rows;
        int64_t pixels;
        int32_t threads;
        bool banded;
    };
    constexpr int64_t big = gsx::kBandMinPixels;
    // Each unbanded case fails one condition: a single thread, too few pixels (big - 1 is just
    // under the limit), or too few rows (7 and 1, while 16 are enough). 601 rows over 3 threads do
    // not divide evenly, so the remainder must still be drawn.
    const Case cases[] = {
        {600, big, 4, true},      {600, 3 * big, 2, true}, {600, big, 1, false},
        {600, big - 1, 4, false}, {600, 1000, 4, false},   {7, 8 * big, 4, false},
        {16, 8 * big, 4, true},   {1, 1 << 30, 4, false},  {601, big, 3, true},
    };
    for (const Case& c : cases) {
        gsx::setBandThreads(c.threads);
        Seen seen(c.rows);
        gsx::forBands(c.rows, c.pixels, [&](int32_t y0, int32_t y1) { seen.band(y0, y1); });
        EXPECT_TRUE(seen.eachOnce()) << c.rows << " rows, " << c.threads << " threads";
        EXPECT_EQ(seen.bands.size() > 1, c.banded) << c.rows << " rows, " << c.threads << " threads";
        // An empty band would leave the row counts right, so it is looked for separately.
        for (const auto& [y0, y1] : seen.bands) EXPECT_LT(y0, y1);
    }
    gsx::forBands(0, 1 << 30, [](int32_t, int32_t) { ADD_FAILURE() << "a job without rows runs nothing"; });
}

TEST(BandPool, TheThreadsFollowTheCpusTheProcessMayUse) {
    ThreadsGuard guard;
    // With 0 the count is not pinned: bandThreads() follows the CPU set, which changes below
    // without another call here.
    gsx::setBandThreads(0);
    {
        CpuSetGuard one(1);
        ASSERT_EQ(one.have, 1);
        EXPECT_EQ(gsx::bandThreads(), 1);
        // The counter runs on across tests, so only its change since this point means something.
        const int64_t before = gsx::bandsDrawnByWorkers();
        const auto self = std::this_thread::get_id();
        Seen seen(600);
        std::atomic<int32_t> elsewhere{0};
        gsx::forBands(600, 8 * gsx::kBandMinPixels, [&](int32_t y0, int32_t y1) {
            if (std::this_thread::get_id() != self) ++elsewhere;
            seen.band(y0, y1);
        });
        EXPECT_TRUE(seen.eachOnce());
        EXPECT_EQ(seen.bands.size(), 1u) << "one CPU: the job runs whole on the caller";
        EXPECT_EQ(elsewhere, 0);
        EXPECT_EQ(gsx::bandsDrawnByWorkers(), before);
    }
    // The one-CPU guard has ended with its block and restored the full set, so this one can find
    // two CPUs.
    CpuSetGuard two(2);
    if (two.have < 2) GTEST_SKIP() << "one CPU only";
    EXPECT_EQ(gsx::bandThreads(), 2);
    Seen seen(600);
    gsx::forBands(600, 8 * gsx::kBandMinPixels, [&](int32_t y0, int32_t y1) { seen.band(y0, y1); });
    EXPECT_TRUE(seen.eachOnce());
    EXPECT_GT(seen.bands.size(), 1u);
    // A pinned setting holds whatever the set.
    gsx::setBandThreads(3);
    EXPECT_EQ(gsx::bandThreads(), 3);
}

TEST(BandPool, AfterItsJobsTheWorkersGoToSleep) {
    ThreadsGuard guard;
    gsx::setBandThreads(4);
    const int64_t before = gsx::bandsDrawnByWorkers();
    const auto self = std::this_thread::get_id();
    // Bounds the waits below: if no worker ever gets a band, the test fails at an assertion
    // instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int32_t job = 0; job < 50; ++job) {
        Seen seen(600);
        // Only the first job normally waits. Once a worker's band is counted, the total differs
        // from before and the caller passes straight through in the later jobs.
        gsx::forBands(600, 1 << 30, [&](int32_t y0, int32_t y1) {
            // The caller holds its first band until a worker has drawn one.
            while (std::this_thread::get_id() == self && gsx::bandsDrawnByWorkers() == before &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            seen.band(y0, y1);
        });
        ASSERT_TRUE(seen.eachOnce()) << "job " << job;
    }
    ASSERT_GT(gsx::bandsDrawnByWorkers(), before);
    // An idle game draws nothing: every worker comes to sleep, however busy the machine.
    while (gsx::bandWorkersAwake() > 0 && std::chrono::steady_clock::now() < giveUp + std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(gsx::bandWorkersAwake(), 0);
}

TEST(BandPool, JobsBackToBackEachDrawOnlyTheirOwnRows) {
    ThreadsGuard guard;
    gsx::setBandThreads(4);
    // A worker that wakes late must draw the job it then reads, with that job's context.
    for (int32_t job = 0; job < 2000; ++job) {
        // Row counts run from 16 to 65 and then drop back to 16, so neighbouring jobs differ in
        // size. Seen lives for one iteration only; a worker still using the previous job's context
        // would miss rows here or touch an object that is gone.
        const int32_t rows = 16 + job % 50;
        Seen seen(rows);
        gsx::forBands(rows, 1 << 30, [&](int32_t y0, int32_t y1) { seen.band(y0, y1); });
        ASSERT_TRUE(seen.eachOnce()) << "job " << job;
    }
}

TEST(BandPool, TwoCallersAtOnceAndABandsOwnJob) {
    ThreadsGuard guard;
    gsx::setBandThreads(4);
    // Shared by both callers and by the bands they run on workers, hence atomic.
    std::atomic<int32_t> bad{0};
    auto caller = [&] {
        for (int32_t job = 0; job < 300; ++job) {
            Seen outer(64);
            gsx::forBands(64, 1 << 30, [&](int32_t y0, int32_t y1) {
                // Inside a band another large job runs inline, on this thread.
                const auto self = std::this_thread::get_id();
                // Belongs to this one outer band. The inner job must arrive as a single band on
                // the same thread, which the check after it confirms.
                Seen inner(32);
                gsx::forBands(32, 1 << 30, [&](int32_t a, int32_t b) {
                    if (std::this_thread::get_id() != self) ++bad;
                    inner.band(a, b);
                });
                if (!inner.eachOnce() || inner.bands.size() != 1) ++bad;
                outer.band(y0, y1);
            });
            if (!outer.eachOnce()) ++bad;
        }
    };
    // Both threads run the same 300 jobs, each with its own Seen objects, so a row drawn for the
    // wrong caller shows up as a count other than one.
    std::thread other(caller);
    caller();
    // The join comes before bad is read, so the other caller's failures are all counted.
    other.join();
    EXPECT_EQ(bad, 0);
}

}  // namespace
