// The hand-off of a large job to the band threads: what a job of empty bands costs, how long a
// worker takes to join after the job is handed out, and a page copied in bands against the same
// copy on the caller alone (the work of a frame's pass, about a page's worth).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common/band_pool.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr int64_t kBig = int64_t(1) << 30;  // work enough for bands whatever the threshold

struct Threads {
    explicit Threads(int32_t n) { gsx::setBandThreads(n); }
    ~Threads() { gsx::setBandThreads(0); }
};

// A job of bands that do nothing: the hand-off and the wait for the last band alone.
void BM_BandEmptyJob(benchmark::State& st) {
    Threads t(int32_t(st.range(0)));
    for (auto _ : st) gsx::forBands(kH, kBig, [](int32_t y0, int32_t y1) { benchmark::DoNotOptimize(y0 + y1); });
}

// From the job's start to the first band a worker draws, while the caller holds its own first
// band open until then (a worker that never comes is given up after 20 ms).
void BM_BandWorkerJoins(benchmark::State& st) {
    Threads t(int32_t(st.range(0)));
    double total = 0;
    int64_t late = 0;
    for (auto _ : st) {
        std::atomic<int64_t> joined{0};
        const auto caller = std::this_thread::get_id();
        const auto t0 = std::chrono::steady_clock::now();
        gsx::forBands(kH, kBig, [&](int32_t, int32_t) {
            if (std::this_thread::get_id() != caller) {
                int64_t none = 0;
                joined.compare_exchange_strong(none, (std::chrono::steady_clock::now() - t0).count());
                return;
            }
            const auto give = t0 + std::chrono::milliseconds(20);
            while (joined.load() == 0 && std::chrono::steady_clock::now() < give) {}
        });
        const int64_t ns = joined.load();
        if (ns == 0) ++late;
        total += double(ns) * 1e-9;
        // Between frames: the workers go back to what they do when no job comes.
        st.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        st.ResumeTiming();
    }
    st.counters["join_us"] = total / double(st.iterations()) * 1e6;
    st.counters["never"] = double(late);
}

// A page copied row by row, in bands on the threads given or on the caller alone.
void BM_BandPageCopy(benchmark::State& st) {
    Threads t(int32_t(st.range(0)));
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size(), 2);
    for (auto _ : st) {
        gsx::forBands(kH, kBig, [&](int32_t y0, int32_t y1) {
            std::memcpy(b.data() + size_t(y0) * kW * 4, a.data() + size_t(y0) * kW * 4, size_t(y1 - y0) * kW * 4);
        });
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(a.size()));
}

BENCHMARK(BM_BandEmptyJob)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandWorkerJoins)->Arg(2)->Arg(4)->UseRealTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandPageCopy)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
