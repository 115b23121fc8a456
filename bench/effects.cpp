// The summed-area table and a radius-2 box blur of an 800x600 picture beside pixman's 5x5 box
// convolution of the same pixels and a memcpy of the page; and the particle pass with 4,096
// live records, whose time per call is read as a share of the 16 ms logic frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "graphics/chips.h"
#include "graphics/graphics_state.h"
#include "graphics/image_filter.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"

namespace {

constexpr int32_t W = 800, H = 600, kPic = 1, kTable = 2, kOut = 3;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    host::install(host::makeHeadlessHost());
    DXGLresetState();
    DXGLinit(800, 600, 32, 0x300);
    BLTinit();
    DXGLcreateSurf(kPic, W, H, 0);
    DXGLcreateSurf(kTable, 4 * (W + 1), H + 1, 0);
    DXGLcreateSurf(kOut, W, H, 0);
    std::mt19937 g(42);
    uint32_t* p = reinterpret_cast<uint32_t*>(DXGLlock(kPic, 1));
    for (int32_t i = 0; i < W * H; ++i) p[i] = g();
    DXGLensureBlurRecip();
}

void BM_SummedTable(benchmark::State& st) {
    setUp();
    for (auto _ : st) benchmark::DoNotOptimize(DXGLbuildSummedTable(kTable, kPic));
    st.SetItemsProcessed(st.iterations() * W * H);
}
BENCHMARK(BM_SummedTable);

void BM_BoxBlurRadius2(benchmark::State& st) {
    setUp();
    DXGLbuildSummedTable(kTable, kPic);
    for (auto _ : st) benchmark::DoNotOptimize(DXGLboxBlur(kOut, kTable, 2, 2));
    st.SetItemsProcessed(st.iterations() * W * H);
}
BENCHMARK(BM_BoxBlurRadius2);

void BM_TableAndBlur(benchmark::State& st) {
    setUp();
    for (auto _ : st) {
        DXGLbuildSummedTable(kTable, kPic);
        benchmark::DoNotOptimize(DXGLboxBlur(kOut, kTable, 2, 2));
    }
    st.SetItemsProcessed(st.iterations() * W * H);
}
BENCHMARK(BM_TableAndBlur);

void BM_PixmanBox5x5(benchmark::State& st) {
    setUp();
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kPic, 1)), W * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kOut, 1)), W * 4);
    std::vector<pixman_fixed_t> params(2 + 25, pixman_double_to_fixed(1.0 / 25));
    params[0] = pixman_int_to_fixed(5), params[1] = pixman_int_to_fixed(5);
    pixman_image_set_filter(src, PIXMAN_FILTER_CONVOLUTION, params.data(), int(params.size()));
    for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    st.SetItemsProcessed(st.iterations() * W * H);
}
BENCHMARK(BM_PixmanBox5x5);

void BM_MemcpyPage(benchmark::State& st) {
    setUp();
    const uint8_t* s = DXGLlock(kPic, 1);
    uint8_t* d = DXGLlock(kOut, 1);
    for (auto _ : st) {
        std::memcpy(d, s, size_t(W) * H * 4);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * W * H);
}
BENCHMARK(BM_MemcpyPage);

// 4,096 records in use: four sprite emitters and their particles, spawning stopped so the
// count stays; wide world bounds so none leaves.
void BM_ChipUpdateAll4096(benchmark::State& st) {
    setUp();
    // The benchmark may run this more than once: free the last run's chips and characters.
    CHIPfree(0);
    CHIPreset();
    for (int32_t e = 0; e < 4; ++e) {
        const int32_t n = CHIPcreate(0, e * 375, 1, e * 375 + 375, 0, 65536);
        gGraphics.chips[size_t(n)].w[5] = 1;
        for (int i = 26; i <= 31; ++i) gGraphics.chips[size_t(n)].w[i] = i % 2 ? 1 << 29 : -(1 << 29);
    }
    for (int i = 0; i < 1000 && gGraphics.chipLiveCount < 1504; ++i) CHIPupdateAll();
    // The rest are bare records, so every number is in use.
    for (int32_t e = 1; e <= kChipRecords; ++e)
        if (gGraphics.chips[size_t(e)].w[1] == e) gGraphics.chips[size_t(e)].w[3] = 1 << 30;
    while (gGraphics.chipLiveCount < kChipRecords) CHIPcreate(-1, 0, 0, 0, 0, 0);
    for (auto _ : st) benchmark::DoNotOptimize(CHIPupdateAll());
    st.counters["live"] = gGraphics.chipLiveCount;
    // Seconds per call divided by 16 ms.
    st.counters["share_of_16ms"] =
        benchmark::Counter(double(st.iterations()) * 0.016, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChipUpdateAll4096)->Unit(benchmark::kMicrosecond);

}  // namespace
