/*
 * Settles, once per kernel and run, whether its pixels are read by plain loads or by gathers.
 * fetchFor looks at the pin first, then at that kernel's stored choice, which the first unpinned
 * call fills from the processor's abilities, GSX_FETCH or a timed trial.
 */
#include "compositor/blt_fetch.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "compositor/blt_fast.h"
#include "platform/system/environment.h"

namespace blt {
namespace {

constexpr int kNoPin = -1;
std::atomic<int> gPinned{kNoPin};

struct Choice {
    std::once_flag once;
    Fetch way = Fetch::Loads;
};
std::array<Choice, kFetchUsers> gChoices;

const char* userName(FetchUser who) { return who == FetchUser::Palette ? "palette" : "grid warp"; }

// GSX_FETCH's way, if it names one.
std::optional<Fetch> forced() {
    const char* v = std::getenv("GSX_FETCH");
    if (!v) return std::nullopt;
    if (std::strcmp(v, "loads") == 0) return Fetch::Loads;
    if (std::strcmp(v, "gather") == 0) return Fetch::Gather;
    return std::nullopt;
}

// The shortest of a few runs of each way, taken in turn so that a passing load on the machine
// weighs on both alike; the first run of each only warms the caches.
Fetch timed(FetchUser who, FetchTrial trial) {
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 5;
    Clock::duration best[2] = {Clock::duration::max(), Clock::duration::max()};
    trial(Fetch::Loads);
    trial(Fetch::Gather);
    for (int r = 0; r < kRounds; ++r)
        for (const Fetch f : {Fetch::Loads, Fetch::Gather}) {
            const auto t0 = Clock::now();
            trial(f);
            const auto t = Clock::now() - t0;
            auto& b = best[f == Fetch::Gather ? 1 : 0];
            if (t < b) b = t;
        }
    // Gather must be strictly faster; a tie stays with loads.
    const Fetch way = best[1] < best[0] ? Fetch::Gather : Fetch::Loads;
    using us = std::chrono::duration<double, std::micro>;
    SYSdebugOutHost("compositor: %s reads by %s (a trial tile: loads %.1f us, gather %.1f us)\n", userName(who),
                    fetchName(way), us(best[0]).count(), us(best[1]).count());
    return way;
}

}  // namespace

Fetch fetchFor(FetchUser who, FetchTrial trial) {
    // A pin returns before the once-flag is touched, so after it is lifted the choice is still
    // there, or still to be made.
    if (const int p = gPinned.load(std::memory_order_relaxed); p != kNoPin) return Fetch(p);
    Choice& c = gChoices[size_t(who)];
    // Callers that arrive during the trial wait here and then see the finished choice, so way
    // needs no atomic. The trial must not call fetchFor for the same kernel, which would wait on
    // itself.
    std::call_once(c.once, [&] {
        // bestIsa() ignores GSX_ISA and useIsa, so only a processor without AVX2 takes this
        // branch, and GSX_FETCH is then not consulted.
        if (bestIsa() < Isa::Avx2) c.way = Fetch::Loads;
        else if (const auto f = forced()) {
            c.way = *f;
            SYSdebugOutHost("compositor: %s reads by %s (GSX_FETCH)\n", userName(who), fetchName(c.way));
        } else c.way = timed(who, trial);
    });
    return c.way;
}

void useFetch(std::optional<Fetch> f) { gPinned = f ? int(*f) : kNoPin; }

const char* fetchName(Fetch f) { return f == Fetch::Gather ? "gather" : "loads"; }

}  // namespace blt
