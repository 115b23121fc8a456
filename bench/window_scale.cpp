// The page drawn into a window the player sized: one present's drawing of a whole 800 x 600 page
// (the texture's update and the smooth, aspect-kept scale into the window-sized picture, with
// the picture made and read back) at 800 x 600 and at larger sizes, side by side. SDL's software
// renderer draws it, as in a window on a desktop without a GPU driver.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/sdl/sdl_present.h"

namespace {

void BM_presentAt(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    std::vector<uint8_t> page(800 * 600 * 4);
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 2654435761u >> 24);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!host::presentedFrame(page, 800, 600, w, h, out)) state.SkipWithError("SDL could not draw");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_presentAt)
    ->Args({800, 600})
    ->Args({1600, 1200})
    ->Args({1001, 657})
    ->Args({2400, 1800})
    ->Unit(benchmark::kMillisecond);

}  // namespace
