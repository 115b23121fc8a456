#include "common/band_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// How long a thread watches for what it waits on before it sleeps: a sleeping thread takes tens
// of microseconds to wake, a real share of a frame's pass, so workers between a frame's jobs
// (and the caller at a job's last bands) stay awake that long; an idle game sleeps.
constexpr auto kWatch = std::chrono::microseconds(60);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Watches until done() or the watch is over; true when done.
template <class Done>
bool watch(Done done) {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    for (;;) {
        for (int32_t i = 0; i < 16; ++i) {
            if (done()) return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
    }
}

struct Job {
    BandFn fn = nullptr;
    void* ctx = nullptr;
    int32_t rows = 0, bands = 0, threads = 1;
    bool watch = false;  // as many CPUs as threads: waiting threads may stay awake a while
};

// One job at a time. Bands are claimed from a counter that carries its job's number, so a
// worker that read one job can never claim a band of the next; the job's fields are read under
// the lock they are written under.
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
            gen_.fetch_add(1);
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    int32_t workers() const { return int32_t(workers_.size()); }

    void run(const Job& job) {
        std::lock_guard serial(caller_);
        bool sleepers = false;
        uint64_t g = 0;
        {
            std::lock_guard lk(m_);
            job_ = job;
            g = gen_.load(std::memory_order_relaxed) + 1;
            left_.store(job.bands, std::memory_order_relaxed);
            claim_.store(g << 32, std::memory_order_relaxed);
            gen_.store(g, std::memory_order_release);
            sleepers = sleepers_ > 0;
        }
        if (sleepers) wake_.notify_all();
        drawBands(job, g, false);
        auto done = [this] { return left_.load(std::memory_order_acquire) == 0; };
        if (done() || (job.watch && watch(done))) return;
        std::unique_lock lk(m_);
        callerWaits_ = true;
        done_.wait(lk, done);
        callerWaits_ = false;
    }

    int64_t workerBands() const { return workerBands_.load(); }
    int32_t awake() {
        std::lock_guard lk(m_);
        return workers() - sleepers_;
    }

private:
    void drawBands(const Job& job, uint64_t g, bool worker) {
        for (;;) {
            uint64_t c = claim_.load(std::memory_order_relaxed);
            do {
                if (uint32_t(c >> 32) != uint32_t(g) || int32_t(c & 0xFFFFFFFFu) >= job.bands) return;
            } while (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_relaxed));
            const int64_t k = int64_t(c & 0xFFFFFFFFu);
            tInBand = true;
            job.fn(job.ctx, int32_t(job.rows * k / job.bands), int32_t(job.rows * (k + 1) / job.bands));
            tInBand = false;
            if (!worker) {
                left_.fetch_sub(1, std::memory_order_acq_rel);
                continue;
            }
            workerBands_.fetch_add(1, std::memory_order_relaxed);
            if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard lk(m_);
                if (callerWaits_) done_.notify_one();
            }
        }
    }

    // Worker k (the caller is 0) takes bands only if the job's thread count lets it.
    void loop(int32_t k) {
        uint64_t seen = 0;
        bool watching = false;
        for (;;) {
            if (watching) watch([&] { return gen_.load(std::memory_order_acquire) != seen; });
            Job job;
            {
                std::unique_lock lk(m_);
                if (gen_.load(std::memory_order_relaxed) == seen) {
                    ++sleepers_;
                    wake_.wait(lk, [&] { return gen_.load(std::memory_order_relaxed) != seen; });
                    --sleepers_;
                }
                if (stop_) return;
                seen = gen_.load(std::memory_order_relaxed);
                job = job_;
            }
            watching = k < job.threads && job.watch;
            if (k < job.threads) drawBands(job, seen, true);
        }
    }

    std::mutex caller_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    Job job_;
    std::atomic<uint64_t> gen_{0};
    // The job's number in the high half, the next band to claim in the low half.
    std::atomic<uint64_t> claim_{0};
    std::atomic<int32_t> left_{0};
    std::atomic<int64_t> workerBands_{0};
    int32_t sleepers_ = 0;
    bool callerWaits_ = false, stop_ = false;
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
bool bandThreadsPinned() { return gThreads.load() > 0; }
int64_t bandsDrawnByWorkers() { return pool().workerBands(); }
int32_t bandWorkersAwake() { return pool().awake(); }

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
    // A pinned setting above the CPU set: waiting threads would only hold up the one drawing.
    const bool watch = gThreads.load() <= 0 || threads <= cpuSetThreads();
    pool().run(Job{fn, ctx, rows, bands, threads, watch});
}

}  // namespace gsx
