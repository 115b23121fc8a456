// The window served apart from the game: the game's thread makes frames, reads its input and
// asks the window for things while this thread serves the window. Frames arrive whole, in
// their order, and the input in its; what the game asks of the window runs on the window's
// thread; a pass that runs on is shown as not answering, and the close ends the game at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/apart/window_apart.h"
#include "host/screen_copy.h"

namespace {

constexpr int32_t kW = 64, kH = 48;

// A clock the test moves.
class TestClock final : public host::Clock {
public:
    double nowMs() override { return now.load(); }
    void sleepMs(int32_t) override {}
    void idle() override {}
    std::atomic<double> now{0};
};

// The window as the desktop's library would have it: used only by the thread that made it.
// It checks that, and that every frame it is given is whole (one value all over).
class OwnThreadDisplay final : public host::CopyingDisplay {
public:
    bool create(int32_t w, int32_t h, bool) override {
        check();
        width_ = w, height_ = h;
        screen_.assign(size_t(w) * size_t(h) * 4, 0);
        open_ = true;
        return true;
    }
    void destroy() override { check(), open_ = false; }
    bool isOpen() const override { return open_; }
    void show(bool) override { check(); }
    bool visible() const override { return check(), true; }
    void setTitle(std::string_view t) override { check(), title = std::string(t); }
    bool present(const host::PageView& page, std::span<const host::Rect> rects, int32_t sx, int32_t sy) override {
        check();
        host::copyPageToScreen(screen_, width_, height_, page, rects, sx, sy);
        uint32_t first = 0;
        std::memcpy(&first, screen_.data(), 4);
        for (size_t i = 0; i < screen_.size(); i += 4) {
            uint32_t v = 0;
            std::memcpy(&v, screen_.data() + i, 4);
            if (v != first) {
                ++torn;
                break;
            }
        }
        if (first < lastShown) ++outOfOrder;
        lastShown = first;
        ++presents;
        return true;
    }
    void waitVBlank() override {}
    bool setFullScreen(bool) override { return check(), true; }
    bool fullScreen() const override { return check(), false; }
    void windowPosition(int32_t& x, int32_t& y) const override { check(), x = 11, y = 22; }
    void setWindowPosition(int32_t, int32_t) override { check(); }
    void desktopSize(int32_t& w, int32_t& h) const override { check(), w = 1280, h = 1024; }
    host::Rect workArea() const override { return check(), host::Rect{0, 0, 1280, 1024}; }
    void frameBorders(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override { check(), l = t = r = b = 0; }
    void clientSize(int32_t& w, int32_t& h) const override { check(), w = width_, h = height_; }
    int32_t createCursor(const uint8_t*, int32_t, int32_t, int32_t, int32_t) override { return check(), 1; }
    void destroyCursor(int32_t) override { check(); }
    void setCursor(int32_t) override { check(); }
    void warpPointer(int32_t, int32_t) override { check(); }
    void refresh() override { check(); }

    mutable std::atomic<int> wrongThread{0};
    int torn = 0, outOfOrder = 0, presents = 0;
    uint32_t lastShown = 0;
    std::string title;

private:
    void check() const {
        if (std::this_thread::get_id() != owner_) ++wrongThread;
    }
    const std::thread::id owner_ = std::this_thread::get_id();
    bool open_ = false;
};

// The desktop's events, which the test hands in from its own thread.
class LockedEvents final : public host::Events {
public:
    bool poll(host::Event& out) override {
        std::lock_guard l(m_);
        if (q_.empty()) return false;
        out = q_.front();
        q_.pop_front();
        return true;
    }
    bool pending() override {
        std::lock_guard l(m_);
        return !q_.empty();
    }
    void post(const host::Event& e) override {
        std::lock_guard l(m_);
        q_.push_back(e);
    }

private:
    std::mutex m_;
    std::deque<host::Event> q_;
};

struct Apart {
    OwnThreadDisplay* display = nullptr;
    LockedEvents* desktop = nullptr;
    TestClock* clock = nullptr;
    host::ApartWindow* window = nullptr;
    std::unique_ptr<host::Host> game;
    Apart() {
        auto real = std::make_unique<host::Host>();
        auto d = std::make_unique<OwnThreadDisplay>();
        auto e = std::make_unique<LockedEvents>();
        auto c = std::make_unique<TestClock>();
        display = d.get(), desktop = e.get(), clock = c.get();
        real->display = std::move(d);
        real->events = std::move(e);
        real->clock = std::move(c);
        real->textInput = std::make_unique<host::TextInput>();
        game = host::splitWindow(std::move(real), window);
    }
};

host::Event key(int32_t k) {
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.key = k;
    return e;
}

TEST(WindowApart, FramesCrossWholeAndInOrderInputInItsAndTheWindowIsUsedOnlyByItsThread) {
    Apart a;
    constexpr int kFrames = 300, kKeys = 200;
    std::vector<int32_t> keys;
    int32_t x = 0, y = 0;
    std::thread game([&] {
        host::Display& d = *a.game->display;
        ASSERT_TRUE(d.create(kW, kH, false));
        d.setTitle("apart");
        std::vector<uint8_t> page(size_t(kW) * kH * 4);
        for (int f = 1; f <= kFrames; ++f) {
            a.window->passBegins();
            const uint32_t v = uint32_t(f);
            for (size_t i = 0; i < page.size(); i += 4) std::memcpy(page.data() + i, &v, 4);
            // A third of the frames change in two rectangles that cover the page, a third all at
            // once, and a third go ahead in bands from threads of their own, one part of the page
            // drawn again after its rows went.
            const host::Rect halves[] = {{0, 0, kW, kH / 2}, {0, kH / 2, kW, kH}};
            const host::PageView view{page.data(), kW, kH, kW * 4};
            if (f % 3 == 1) {
                d.present(view, {}, 0, 0);
            } else if (f % 3 == 2) {
                d.present(view, halves, 0, 0);
            } else {
                const host::Rect again{5, 7, 20, 30};
                const uint32_t wrong = 0xDEADu;
                for (int32_t ry = again.top; ry < again.bottom; ++ry)
                    for (int32_t rx = again.left; rx < again.right; ++rx)
                        std::memcpy(page.data() + (size_t(ry) * kW + size_t(rx)) * 4, &wrong, 4);
                std::thread upper([&] { d.copyRowsAhead(view, 0, kH / 3); });
                std::thread lower([&] { d.copyRowsAhead(view, kH / 3, kH); });
                upper.join();
                lower.join();
                std::this_thread::yield();  // the window's thread may look meanwhile
                for (int32_t ry = again.top; ry < again.bottom; ++ry)
                    for (int32_t rx = again.left; rx < again.right; ++rx)
                        std::memcpy(page.data() + (size_t(ry) * kW + size_t(rx)) * 4, &v, 4);
                d.presentAfterAhead(view, {&again, 1});
            }
            host::Event e;
            while (a.game->events->poll(e))
                if (e.type == host::EventType::KeyDown) keys.push_back(e.key);
            a.window->passEnds();
        }
        d.windowPosition(x, y);
        // The rest of the input, taken before the game ends.
        for (int spins = 0; keys.size() < size_t(kKeys) && spins < 200000; ++spins) {
            host::Event e;
            while (a.game->events->poll(e))
                if (e.type == host::EventType::KeyDown) keys.push_back(e.key);
            std::this_thread::yield();
        }
        d.destroy();
        a.window->gameEnded();
    });
    std::thread player([&] {
        for (int k = 1; k <= kKeys; ++k) a.desktop->post(key(k));
    });
    a.window->serve();
    game.join();
    player.join();
    EXPECT_EQ(a.display->wrongThread.load(), 0);
    EXPECT_EQ(a.display->torn, 0);
    EXPECT_EQ(a.display->outOfOrder, 0);
    EXPECT_GT(a.display->presents, 0);
    EXPECT_EQ(a.display->lastShown, uint32_t(kFrames));  // the last frame was shown
    EXPECT_EQ(a.display->title, "apart");
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    ASSERT_EQ(keys.size(), size_t(kKeys));
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(keys[size_t(k)], k + 1);
}

TEST(WindowApart, APassThatRunsOnIsShownNotAnsweringAndTheCloseBoxThenEndsTheGame) {
    Apart a;
    std::atomic<bool> ended{false}, release{false}, begun{false};
    std::atomic<int> asked{0};
    a.window->setHooks({.endNow =
                            [&] {
                                ended = true;
                                release = true;
                            },
                        .wherePass =
                            [&] {
                                ++asked;
                                return std::string("_system.gks:4: Jump \"spin\"");
                            }});
    std::thread game([&] {
        host::Display& d = *a.game->display;
        d.create(kW, kH, false);
        std::vector<uint8_t> page(size_t(kW) * kH * 4, 7);
        d.present({page.data(), kW, kH, kW * 4}, {}, 0, 0);
        a.window->passBegins();
        begun = true;
        // The pass runs on until the game is ended.
        while (!release) std::this_thread::yield();
        a.window->passEnds();
        d.destroy();
        a.window->gameEnded();
    });
    std::thread player([&] {
        while (!begun) std::this_thread::yield();
        // Not yet: a pass of four seconds is a long one, not one that does not answer.
        a.clock->now = 4000;
        for (int i = 0; i < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(a.window->notAnsweringShown());
        a.clock->now = 5001;
        while (!a.window->notAnsweringShown()) std::this_thread::yield();
        host::Event close;
        close.type = host::EventType::CloseRequest;
        a.desktop->post(close);
    });
    a.window->serve();
    game.join();
    player.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(a.display->wrongThread.load(), 0);
}

}  // namespace
