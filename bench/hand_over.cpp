// A frame's hand-over: a whole 800 x 600 page presented to the window straight, as a game on
// the window's thread did, and through the stand-in of a game on a thread of its own, until the
// window's thread has shown it. Run side by side: the ratio is the hand-over's cost.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "host/apart/window_apart.h"
#include "host/screen_copy.h"

namespace {

constexpr int32_t kW = 800, kH = 600;

// The window's screen copy, as both backends keep one; it counts what it showed.
class CountingDisplay final : public host::CopyingDisplay {
public:
    // Must run before present, which reads the first four bytes of screen_. The zeroed screen
    // matches the starting value of shown, and the benchmarks number their frames from 1.
    bool create(int32_t w, int32_t h, bool) override {
        width_ = w, height_ = h;
        screen_.assign(size_t(w) * size_t(h) * 4, 0);
        return true;
    }
    void destroy() override {}
    bool isOpen() const override { return true; }
    void show(bool) override {}
    bool visible() const override { return true; }
    void setTitle(std::string_view) override {}
    // The first pixel of the copied screen serves as the frame number, since fill writes one value
    // all over the page. It is stored after the copy with release order, so a thread that loads
    // that number with acquire order knows the whole copy is done.
    bool present(const host::PageView& page, std::span<const host::Rect> rects, int32_t sx, int32_t sy) override {
        host::copyPageToScreen(screen_, width_, height_, page, rects, sx, sy);
        uint32_t v = 0;
        std::memcpy(&v, screen_.data(), 4);
        shown.store(v, std::memory_order_release);
        return true;
    }
    void waitVBlank() override {}
    bool setFullScreen(bool) override { return true; }
    bool fullScreen() const override { return false; }
    void windowPosition(int32_t& x, int32_t& y) const override { x = y = 0; }
    void setWindowPosition(int32_t, int32_t) override {}
    void desktopSize(int32_t& w, int32_t& h) const override { w = 1280, h = 1024; }
    host::Rect workArea() const override { return {0, 0, 1280, 1024}; }
    void frameBorders(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override { l = t = r = b = 0; }
    void clientSize(int32_t& w, int32_t& h) const override { w = width_, h = height_; }
    int32_t createCursor(const uint8_t*, int32_t, int32_t, int32_t, int32_t) override { return 1; }
    void destroyCursor(int32_t) override {}
    void setCursor(int32_t) override {}
    void warpPointer(int32_t, int32_t) override {}
    void refresh() override {}
    // Atomic because, in the threaded benchmark, the window's thread writes it while the game's
    // thread spins on it.
    std::atomic<uint32_t> shown{0};
};

// The page length must be a multiple of 4, or the last memcpy would run past the end; 800 x 600 x
// 4 = 1,920,000 bytes fits.
void fill(std::vector<uint8_t>& page, uint32_t v) {
    for (size_t i = 0; i < page.size(); i += 4) std::memcpy(page.data() + i, &v, 4);
}

// The baseline: present copies on the calling thread, so shown already holds v when it returns and
// no wait is needed.
void BM_FramePresentedStraight(benchmark::State& state) {
    CountingDisplay d;
    d.create(kW, kH, false);
    std::vector<uint8_t> page(size_t(kW) * kH * 4);
    uint32_t v = 0;
    for (auto _ : state) {
        // Filling the page writes as many bytes as presenting it copies, so it is kept out of the
        // timing.
        state.PauseTiming();
        fill(page, ++v);
        state.ResumeTiming();
        d.present({page.data(), kW, kH, kW * 4}, {}, 0, 0);
        benchmark::DoNotOptimize(d.shown.load());
    }
    state.SetItemsProcessed(state.iterations());
}

class NoEvents final : public host::Events {
public:
    bool poll(host::Event&) override { return false; }
    bool pending() override { return false; }
    void post(const host::Event&) override {}
};

class RealClock final : public host::Clock {
public:
    // Counted from the steady clock's own epoch, so only differences between two readings mean
    // anything.
    double nowMs() override {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // This and idle return at once, so a caller that uses them to wait is not held up and no sleep
    // is added to the measured time.
    void sleepMs(int32_t) override {}
    void idle() override {}
};

void BM_FrameHandedOverToTheWindowsThread(benchmark::State& state) {
    // These three are plain variables filled in by the serving thread. This thread may touch them
    // only after it has seen ready set, which makes the earlier writes visible to it.
    CountingDisplay* shownBy = nullptr;
    host::ApartWindow* window = nullptr;
    std::unique_ptr<host::Host> game;
    std::atomic<bool> ready{false};
    // The window's thread makes the window and serves it; this one is the game's.
    std::thread serving([&] {
        auto real = std::make_unique<host::Host>();
        auto counting = std::make_unique<CountingDisplay>();
        // Taken before the display is moved away: the game's side gets another Display, and the
        // count can be read only through this pointer.
        shownBy = counting.get();
        real->display = std::move(counting);
        real->events = std::make_unique<NoEvents>();
        real->clock = std::make_unique<RealClock>();
        game = host::splitWindow(std::move(real), window);
        // Set after the pointers and before serve(), which holds this thread until the game has
        // ended; set later, the benchmark would spin forever.
        ready = true;
        window->serve();
    });
    while (!ready) std::this_thread::yield();
    host::Display& d = *game->display;
    d.create(kW, kH, false);
    std::vector<uint8_t> page(size_t(kW) * kH * 4);
    uint32_t v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(page, ++v);
        state.ResumeTiming();
        // The time runs on past this call until the number shows up on the other side. Waiting for
        // an exact match works because one frame is under way at a time: v does not change until
        // the window has shown it.
        d.present({page.data(), kW, kH, kW * 4}, {}, 0, 0);
        // Until the window's thread has shown it.
        while (shownBy->shown.load(std::memory_order_acquire) != v) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations());
    // The order matters: gameEnded lets serve() return, without which join would never finish, and
    // game is released only once the serving thread is gone.
    window->gameEnded();
    serving.join();
    game.reset();
}

BENCHMARK(BM_FramePresentedStraight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHandedOverToTheWindowsThread)->Unit(benchmark::kMicrosecond);

}  // namespace
