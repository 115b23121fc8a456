// One drawn frame of a typical scene: a full redraw (background, four characters with
// per-pixel alpha, a translucent window-sized panel), the same with four faint panels more,
// and a frame in which one small overlay moves over its saved page; each against a memcpy
// of one 800x600 page, in the same run, and the redraws against the bytes they must move
// (page_copies: that many page copies' worth; x_bound: the frame's time over theirs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/band_pool.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "script/char_table.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/surface.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "script/script_state.h"

namespace {

constexpr size_t kPageBytes = 800 * 600 * 4;

void fill(int32_t n, int32_t w, int32_t h, uint32_t seed, uint32_t alpha) {
    DXGLcreateSurf(n, w, h, 0);
    SurfRec* r = DXGLsurf(n);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = alpha ? alpha : uint32_t((x * 255) / std::max(w - 1, 1));
            const uint32_t v =
                a << 24 | ((uint32_t(x) * seed) & 0xFF) << 16 | ((uint32_t(y) * 3) & 0xFF) << 8 | (seed & 0xFF);
            std::memcpy(r->pixels + y * r->pitch + x * 4, &v, 4);
        }
}

CharRec& make(int32_t n, int32_t surf, int32_t w, int32_t h, int32_t x, int32_t y, int32_t order) {
    gScript.charTable[size_t(n)] = std::make_unique<CharRec>();
    CharRec& c = *gScript.charTable[size_t(n)];
    c.sourceSurface = surf, c.srcW = w, c.srcH = h, c.x = x, c.y = y, c.orderKey = order;
    c.shown = 1, c.changed = 1;
    return c;
}

struct Scene {
    // heavy: four faint full-screen panels more, a redraw of ten pages' bytes.
    explicit Scene(bool heavy = false) {
        host::install(host::makeHeadlessHost());
        DXGLresetState();
        DXGLinit(800, 600, 32, 0x300);
        BLTinit();
        fill(1, 800, 600, 0x37, 0xFF);
        for (int32_t i = 0; i < 4; ++i) fill(2 + i, 128, 128, 0x51 + uint32_t(i), 0);
        fill(6, 800, 600, 0x11, 0x80);
        fill(7, 32, 32, 0x99, 0xFF);
        DXGLcreateSurf(8, 32, 32, 0);
        make(0, 1, 800, 600, 0, 0, -10);
        for (int32_t i = 0; i < 4; ++i) make(1 + i, 2 + i, 128, 128, 80 + 150 * i, 120 + 40 * i, i).drawFlags = 0x10001;
        CharRec& panel = make(5, 6, 800, 600, 0, 0, 10);
        panel.drawFlags = 0x10001;
        // The mover: an overlay with a follower that keeps the page under it.
        CharRec& mover = make(6, 7, 32, 32, 100, 500, 20);
        mover.layerKind = 2;
        CharRec& save = make(7, 8, 32, 32, 0, 0, 19);
        save.layerKind = 3, save.leader = 6, save.shown = 0, save.changed = 0;
        if (heavy) {
            fill(9, 800, 600, 0x23, 0x30);
            for (int32_t i = 0; i < 4; ++i) make(8 + i, 9, 800, 600, 0, 0, 11 + i).drawFlags = 0x10001;
        }
    }
    ~Scene() {
        DXGLresetState();
        host::uninstall();
    }
};

// ahead: as the frame's driver draws, the last bands going to the screen as they are composed;
// else the present copies the page after the passes.
void frame(bool ahead = true) {
    DXGLbuildDrawList();
    DXGLsortDrawList();
    const int32_t base = DXGLdrawBaseLayers(ahead);
    gGraphics.presentRectCount = 0;
    const int32_t layers = DXGLdrawLayers(base ? 0x80000000u : 0u);
    DXGLclearDirty();
    if (base) DXGLpresent(0, nullptr, 1);
    else if (layers) DXGLpresent(0, gGraphics.presentRects, gGraphics.presentRectCount);
    gGraphics.draw.redrawAll = 0;
}

// Seconds for one memcpy of a page, the best of many (measured once per run).
double memcpySeconds() {
    static const double s = [] {
        std::vector<uint8_t> a(kPageBytes, 1), b(kPageBytes, 2);
        double best = 1e9;
        for (int i = 0; i < 200; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(b.data(), a.data(), kPageBytes);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return s;
}

void report(benchmark::State& st, double seconds) {
    const double per = seconds / double(st.iterations());
    st.counters["ms"] = per * 1e3;
    st.counters["x_memcpy"] = per / memcpySeconds();
}

// The bytes a full redraw of the scene must move at the least: a copied layer reads its
// pixels and writes them, a blended one reads its pixels and the page's and writes the page's,
// and the present reads the page and writes the screen. The 32 x 32 overlay and its saved page
// are left out (well under a thousandth). A page copy moves 2 x kPageBytes.
double redrawBytes(int32_t faintPanels) {
    constexpr double kPage = double(kPageBytes), kSprite = 128.0 * 128 * 4;
    const double copied = 2 * kPage, blended = 3 * (4 * kSprite + kPage + faintPanels * kPage), present = 2 * kPage;
    return copied + blended + present;
}

// The frame's time against what moving those bytes at the page copy's rate takes.
void reportBound(benchmark::State& st, int32_t faintPanels) {
    const double copies = redrawBytes(faintPanels) / (2.0 * double(kPageBytes));
    st.counters["page_copies"] = copies;
    st.counters["x_bound"] = st.counters["ms"] * 1e-3 / (copies * memcpySeconds());
}

void BM_PageMemcpy(benchmark::State& st) {
    std::vector<uint8_t> a(kPageBytes, 1), b(kPageBytes, 2);
    double total = 0;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), kPageBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(st, total);
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kPageBytes));
}

// The same copy from and to pages that are no longer in any cache: sixteen pairs in turn, more
// than the caches hold. What a frame that streams several pages through memory is up against.
void BM_PageMemcpyCold(benchmark::State& st) {
    constexpr int kPairs = 16;
    std::vector<std::vector<uint8_t>> a(kPairs, std::vector<uint8_t>(kPageBytes, 1)),
        b(kPairs, std::vector<uint8_t>(kPageBytes, 2));
    double total = 0;
    int k = 0;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b[size_t(k)].data(), a[size_t(k)].data(), kPageBytes);
        benchmark::DoNotOptimize(b[size_t(k)].data());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        k = (k + 1) % kPairs;
    }
    report(st, total);
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kPageBytes));
}

// Full redraws of a scene, one a benchmark iteration; spaced: a pause between frames (untimed),
// as a game at its frame rate leaves, long enough for the band threads to go to sleep.
void redrawFrames(benchmark::State& st, bool ahead = true, bool spaced = false) {
    double total = 0;
    for (auto _ : st) {
        if (spaced) {
            st.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            st.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        gGraphics.draw.redrawAll = 1;
        frame(ahead);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(st, total);
}

void BM_FullFrame(benchmark::State& st) {
    Scene scene;
    redrawFrames(st);
    reportBound(st, 0);
}

// The same with the band threads asleep when each frame starts.
void BM_FullFrameSpaced(benchmark::State& st) {
    Scene scene;
    redrawFrames(st, true, true);
    reportBound(st, 0);
}

// The same with the present copying the page after the passes rather than band by band.
void BM_FullFramePresentedAfter(benchmark::State& st) {
    Scene scene;
    redrawFrames(st, false);
    reportBound(st, 0);
}

// The typical frame with four faint full-screen panels more. Argument: the threads it may use
// (1: the caller alone).
void BM_HeavyFrame(benchmark::State& st) {
    Scene scene(true);
    gsx::setBandThreads(int32_t(st.range(0)));
    redrawFrames(st);
    reportBound(st, 4);
    gsx::setBandThreads(0);
}

void BM_SmallCharacterMoves(benchmark::State& st) {
    Scene scene;
    gGraphics.draw.redrawAll = 1;
    frame();
    int32_t x = 100;
    double total = 0;
    for (auto _ : st) {
        CharRec& m = *gScript.charTable[6];
        x = x >= 700 ? 100 : x + 3;
        m.x = x, m.changed = 1;
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(st, total);
}

BENCHMARK(BM_PageMemcpy)->UseRealTime();
BENCHMARK(BM_PageMemcpyCold)->UseRealTime();
BENCHMARK(BM_FullFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrameSpaced)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFramePresentedAfter)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyFrame)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallCharacterMoves)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
