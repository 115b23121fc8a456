#include "common/band_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gsx {
namespace {

constexpr int32_t kMaxThreads = 4;
// Bands a thread on average, so that a thread that starts late or runs slow holds up little.
constexpr int32_t kBandsPerThread = 4;
constexpr int32_t kMinBandRows = 8;

// The CPUs this process may run on (its affinity or cgroup cpuset), not the machine's count:
// under a one-CPU set, workers beside the caller would only take turns with it.
int32_t cpuSetThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int32_t n = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    else n = int32_t(std::thread::hardware_concurrency());
    return std::clamp(n, 1, kMaxThreads);
}

// 0: follow the CPU set, read again at each large job, so a set changed while running counts.
std::atomic<int32_t> gThreads{0};
thread_local bool tInBand = false;

// One job at a time; its bands are claimed under the lock together with the job's fields, so a
// worker that wakes late can only ever draw bands of the job it read.
class Pool {
public:
    Pool() {
        try {
            for (int32_t k = 1; k < kMaxThreads; ++k) workers_.emplace_back([this, k] { loop(k); });
        } catch (const std::system_error&) {
            // Without threads every band runs on the caller.
        }
    }
    ~Pool() {
        {
            std::lock_guard lk(m_);
            stop_ = true;
            ++gen_;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    int32_t workers() const { return int32_t(workers_.size()); }

    void run(int32_t rows, int32_t bands, int32_t threads, BandFn fn, void* ctx) {
        std::lock_guard serial(caller_);
        bool sleepers = false;
        {
            std::lock_guard lk(m_);
            fn_ = fn, ctx_ = ctx, rows_ = rows, bands_ = bands, threads_ = threads;
            next_ = 0;
            left_ = bands;
            ++gen_;
            sleepers = sleepers_ > 0;
        }
        if (sleepers) wake_.notify_all();
        std::unique_lock lk(m_);
        drawBands(lk, false);
        done_.wait(lk, [this] { return left_ == 0; });
    }

    int64_t workerBands() {
        std::lock_guard lk(m_);
        return workerBands_;
    }

private:
    void drawBands(std::unique_lock<std::mutex>& lk, bool worker) {
        while (next_ < bands_) {
            const int32_t k = next_++;
            const BandFn fn = fn_;
            void* const ctx = ctx_;
            const int32_t rows = rows_, bands = bands_;
            lk.unlock();
            tInBand = true;
            fn(ctx, int32_t(int64_t(rows) * k / bands), int32_t(int64_t(rows) * (k + 1) / bands));
            tInBand = false;
            lk.lock();
            workerBands_ += worker;
            if (--left_ == 0) done_.notify_one();
        }
    }

    // Worker k (the caller is 0) takes bands only if the job's thread count lets it.
    void loop(int32_t k) {
        uint64_t seen = 0;
        for (;;) {
            // Workers sleep between jobs: watching for the next one costs more processor time
            // than the wake-up saves, and the caller starts on the bands meanwhile.
            std::unique_lock lk(m_);
            if (gen_ == seen) {
                ++sleepers_;
                wake_.wait(lk, [&] { return gen_ != seen; });
                --sleepers_;
            }
            if (stop_) return;
            seen = gen_;
            if (k < threads_) drawBands(lk, true);
        }
    }

    std::mutex caller_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    uint64_t gen_ = 0;
    int64_t workerBands_ = 0;
    BandFn fn_ = nullptr;
    void* ctx_ = nullptr;
    int32_t rows_ = 0, bands_ = 0, threads_ = 1, left_ = 0, next_ = 0, sleepers_ = 0;
    bool stop_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

int32_t bandThreads() {
    const int32_t n = gThreads.load();
    return n > 0 ? n : cpuSetThreads();
}
void setBandThreads(int32_t n) { gThreads = n <= 0 ? 0 : std::min(n, kMaxThreads); }
int64_t bandsDrawnByWorkers() { return pool().workerBands(); }

void runBands(int32_t rows, int64_t pixels, BandFn fn, void* ctx) {
    if (rows <= 0) return;
    int32_t bands = 1, threads = 1;
    if (pixels >= kBandMinPixels && !tInBand) {
        threads = bandThreads();
        if (threads > 1) bands = std::min(kBandsPerThread * threads, rows / kMinBandRows);
    }
    if (bands > 1 && pool().workers() == 0) bands = 1;
    if (bands <= 1) {
        fn(ctx, 0, rows);
        return;
    }
    pool().run(rows, bands, threads, fn, ctx);
}

}  // namespace gsx
