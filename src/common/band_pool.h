#pragma once
// Large row-by-row jobs (a frame's layers, a present's copy) split into horizontal bands and
// run side by side on a few worker threads started once. The caller decides what is row-local:
// a band may touch only its own rows of what it writes, so the result is the same bits
// whatever the number of bands or the order they finish in.
#include <cstdint>
#include <utility>

namespace gsx {

using BandFn = void (*)(void* ctx, int32_t y0, int32_t y1);

// Runs fn(ctx, y0, y1) over [0, rows) in bands, the caller taking bands too; returns when every
// band is done. Below minPixels (rows * width) of work, or with one thread, it runs inline.
// Called from inside a band it runs inline too.
void runBands(int32_t rows, int64_t pixels, BandFn fn, void* ctx);

template <class F>
void forBands(int32_t rows, int64_t pixels, F&& f) {
    runBands(
        rows, pixels, [](void* ctx, int32_t y0, int32_t y1) { (*static_cast<F*>(ctx))(y0, y1); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

// Threads a large job uses, the caller included (1: no worker), at most 4. By default it follows
// the CPUs the process may use (its affinity, a cgroup cpuset), read at each large job; tests
// and benchmarks may pin it, and 0 gives it back to the CPU set.
int32_t bandThreads();
void setBandThreads(int32_t n);
// True while a setting pins the count (it no longer follows the CPU set).
bool bandThreadsPinned();

// Bands drawn so far by the worker threads rather than by their callers.
int64_t bandsDrawnByWorkers();

// Workers not asleep: after a job they watch for the next one a short while, then sleep.
int32_t bandWorkersAwake();

// Work below this many pixels (about a screen's worth, some tenths of a millisecond on one
// core) runs inline: handing out bands costs a few microseconds, waking a sleeping worker tens,
// so a job this size gains only when the threads are quick to join it.
constexpr int64_t kBandMinPixels = 512 * 1024;

}  // namespace gsx
