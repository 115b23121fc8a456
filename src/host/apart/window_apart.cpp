#include "host/apart/window_apart.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/apart/not_answering.h"
#include "host/key_codes.h"
#include "host/screen_copy.h"
#include "host/ui/modal_dialogs.h"

namespace host {
namespace {

// How long the window's thread sleeps between looks at the desktop's events when nothing wakes it.
constexpr auto kTurn = std::chrono::milliseconds(4);

// A stop signal, or Alt+F4 (as a key or as the close a desktop makes of it).
bool endsTheGame(const Event& e) {
    return e.type == EventType::Destroy || (e.type == EventType::KeyDown && e.key == kKeyF4 && (e.value & ModAlt)) ||
           (e.type == EventType::CloseRequest && (e.value & ModAlt));
}

// Copies the rectangles (all of it when none) of one page-sized picture into another.
void copyRects(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, int32_t w, int32_t h,
               const std::vector<Rect>& rects) {
    if (to.size() != from.size()) to.assign(from.size(), 0);
    if (rects.empty()) {
        std::memcpy(to.data(), from.data(), from.size());
        return;
    }
    for (const Rect& r : rects) {
        const int32_t l = std::max(r.left, 0), t = std::max(r.top, 0), rr = std::min(r.right, w),
                      b = std::min(r.bottom, h);
        if (l >= rr || t >= b) continue;
        for (int32_t y = t; y < b; ++y) {
            const size_t at = (size_t(y) * size_t(w) + size_t(l)) * 4;
            std::memcpy(to.data() + at, from.data() + at, size_t(rr - l) * 4);
        }
    }
}

class Server final : public ApartWindow {
public:
    Server(Display& display, Events& events, TextInput*, Clock& clock)
        : display_(display), events_(events), clock_(clock), box_(clock) {}

    void setHooks(ApartHooks hooks) override {
        std::lock_guard lock(m_);
        hooks_ = std::move(hooks);
    }
    void passBegins() override {
        passStart_.store(clock_.nowMs(), std::memory_order_relaxed);
        passRunning_.store(true, std::memory_order_release);
    }
    void passEnds() override {
        passRunning_.store(false, std::memory_order_release);
        wake();
    }
    void gameEnded() override {
        {
            std::lock_guard lock(m_);
            ended_ = true;
        }
        cv_.notify_all();
    }
    bool notAnsweringShown() const override { return boxShown_.load(std::memory_order_acquire); }
    void serve() override;

    // The game's side.
    // Runs fn on the window's thread, after what was asked before; waits for it when wait is set.
    void call(std::function<void()> fn, bool wait) {
        if (!serving_.load(std::memory_order_acquire) || std::this_thread::get_id() == windowThread_) {
            fn();
            return;
        }
        if (!wait) {
            {
                std::lock_guard lock(m_);
                calls_.push_back(std::move(fn));
            }
            cv_.notify_all();
            return;
        }
        bool done = false;
        {
            std::unique_lock lock(m_);
            calls_.push_back([&] {
                fn();
                std::lock_guard l(m_);
                done = true;
            });
            cv_.notify_all();
            cv_.wait(lock, [&] { return done || !serving_.load(std::memory_order_acquire); });
            if (done) return;
        }
        fn();  // the window stopped serving meanwhile (its thread is past serve)
    }
    // A finished frame: its changed rectangles (none: all of it) of the screen as shown.
    void handOver(const std::vector<uint8_t>& shown, int32_t w, int32_t h, std::span<const Rect> rects) {
        {
            std::lock_guard lock(m_);
            if (frame_.size() != shown.size()) {
                frame_.assign(shown.size(), 0);
                frameW_ = w, frameH_ = h;
                frameWhole_ = true;
            }
            std::vector<Rect> list(rects.begin(), rects.end());
            if (list.empty() || frameWhole_ || frameStale_) {
                frameStale_ = false;
                frameWhole_ = true;
                frameRects_.clear();
                list.clear();
            } else {
                frameRects_.insert(frameRects_.end(), list.begin(), list.end());
                if (frameRects_.size() > 16) {
                    frameWhole_ = true;
                    frameRects_.clear();
                    list.clear();
                }
            }
            copyRects(frame_, shown, w, h, list);
            frameFresh_ = true;
        }
        cv_.notify_all();
    }
    // An event for the game, from the window's thread, or the game's own.
    void toGame(const Event& e) {
        std::lock_guard lock(m_);
        gameEvents_.push_back({e, ++pushed_});
        // A request to end the game (a stop signal, Alt+F4), put back by a box of the game's
        // too: the game must read this one.
        if (endsTheGame(e)) endSeq_ = pushed_;
    }
    bool gamePoll(Event& out) {
        std::lock_guard lock(m_);
        if (gameEvents_.empty()) return false;
        out = std::move(gameEvents_.front().e);
        taken_ = gameEvents_.front().seq;
        gameEvents_.pop_front();
        return true;
    }
    bool gamePending() {
        std::lock_guard lock(m_);
        return !gameEvents_.empty();
    }

private:
    void wake() { cv_.notify_all(); }
    void runCalls();
    void takeFrame();
    void route(const Event& e);
    void watch();
    void endNow();

    Display& display_;
    Events& events_;
    Clock& clock_;
    const std::thread::id windowThread_ = std::this_thread::get_id();
    std::atomic<bool> serving_{true};

    std::mutex m_;
    std::condition_variable cv_;
    bool ended_ = false;
    std::deque<std::function<void()>> calls_;
    struct Queued {
        Event e;
        uint64_t seq;
    };
    std::deque<Queued> gameEvents_;
    uint64_t pushed_ = 0, taken_ = 0, endSeq_ = 0;
    ApartHooks hooks_;
    // The hand-over: the last frame as shown, the part of it changed since the window took one.
    std::vector<uint8_t> frame_;
    int32_t frameW_ = 0, frameH_ = 0;
    std::vector<Rect> frameRects_;
    bool frameWhole_ = true, frameFresh_ = false;
    bool frameStale_ = false;  // frame_ went to the window whole: it no longer holds the picture

    // The window's thread only: the frame it shows.
    std::vector<uint8_t> shown_;
    int32_t shownW_ = 0, shownH_ = 0;

    std::atomic<bool> passRunning_{false};
    std::atomic<double> passStart_{0};
    double endAskedAt_ = -1;  // when a request to end the game was first handed to it
    NotAnsweringBox box_;
    std::atomic<bool> boxShown_{false};
};

void Server::runCalls() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(m_);
            if (calls_.empty()) return;
            fn = std::move(calls_.front());
            calls_.pop_front();
        }
        fn();
        cv_.notify_all();
    }
}

void Server::takeFrame() {
    std::vector<Rect> rects;
    {
        std::lock_guard lock(m_);
        if (!frameFresh_) return;
        shownW_ = frameW_, shownH_ = frameH_;
        if (frameWhole_) {
            // A whole frame is taken as it is; the hand-over's next frame is then made whole.
            rects.clear();
            shown_.swap(frame_);
            frameStale_ = true;
        } else {
            rects = frameRects_;
            copyRects(shown_, frame_, shownW_, shownH_, rects);
        }
        frameRects_.clear();
        frameWhole_ = false;
        frameFresh_ = false;
    }
    if (box_.up()) {
        box_.showOver(display_, shown_, shownW_, shownH_);
        return;
    }
    const PageView page{shown_.data(), shownW_, shownH_, shownW_ * 4};
    display_.present(page, rects, 0, 0);
}

void Server::endNow() {
    std::function<void()> end;
    {
        std::lock_guard lock(m_);
        end = hooks_.endNow;
    }
    if (end) end();
}

void Server::route(const Event& e) {
    if (box_.up()) {
        switch (box_.handle(e)) {
            case NotAnsweringBox::Wait:
                box_.hide();
                boxShown_.store(false, std::memory_order_release);
                passStart_.store(clock_.nowMs(), std::memory_order_relaxed);
                if (!shown_.empty()) display_.present(PageView{shown_.data(), shownW_, shownH_, shownW_ * 4}, {}, 0, 0);
                break;
            case NotAnsweringBox::End: endNow(); break;
            case NotAnsweringBox::Repaint: box_.showOver(display_, shown_, shownW_, shownH_); break;
            case NotAnsweringBox::Nothing: break;
        }
        // What the player does meanwhile is the box's; the game hears of a close once it answers.
        return;
    }
    if (e.type == EventType::Expose) display_.refresh();
    if (endsTheGame(e) && endAskedAt_ < 0) endAskedAt_ = clock_.nowMs();
    toGame(e);
}

void Server::watch() {
    const bool running = passRunning_.load(std::memory_order_acquire);
    const double now = clock_.nowMs();
    // A request to end the game that the game does not read soon (a pass runs on, or a box of
    // its own is asked again and again) ends it at once.
    if (endAskedAt_ >= 0 && now - endAskedAt_ >= kStopGraceMs) {
        bool unread = false;
        {
            std::lock_guard lock(m_);
            unread = taken_ < endSeq_;
        }
        if (unread) endNow();
    }
    if (box_.up() && !running) {
        box_.hide();
        boxShown_.store(false, std::memory_order_release);
        if (!shown_.empty()) display_.present(PageView{shown_.data(), shownW_, shownH_, shownW_ * 4}, {}, 0, 0);
        return;
    }
    if (!box_.up() && running && now - passStart_.load(std::memory_order_relaxed) >= kNotAnsweringMs &&
        !shown_.empty()) {
        std::function<std::string()> where;
        {
            std::lock_guard lock(m_);
            where = hooks_.wherePass;
        }
        box_.show(where ? where() : std::string());
        boxShown_.store(true, std::memory_order_release);
        box_.showOver(display_, shown_, shownW_, shownH_);
    }
}

void Server::serve() {
    for (;;) {
        runCalls();
        takeFrame();
        Event e;
        while (events_.poll(e)) route(e);
        watch();
        std::unique_lock lock(m_);
        if (ended_ && calls_.empty()) break;
        cv_.wait_for(lock, kTurn, [&] { return ended_ || !calls_.empty() || frameFresh_; });
    }
    takeFrame();
    if (box_.up()) box_.hide();
    boxShown_.store(false, std::memory_order_release);
    serving_.store(false, std::memory_order_release);
    cv_.notify_all();
}

// The game's display: the screen copy and its overlay (the movie windows, the game's message
// boxes) are kept and composed on the game's thread; a present hands the finished frame over.
class StandInDisplay final : public CopyingDisplay {
public:
    StandInDisplay(Server& server, Display& real) : server_(server), real_(real) {}
    bool create(int32_t width, int32_t height, bool full) override {
        bool ok = false;
        server_.call([&] { ok = real_.create(width, height, full); }, true);
        open_ = ok;
        if (ok) {
            width_ = width, height_ = height;
            screen_.assign(size_t(width) * size_t(height) * 4, 0);
            for (size_t i = 3; i < screen_.size(); i += 4) screen_[i] = 0xFF;
        }
        return ok;
    }
    void destroy() override {
        open_ = false;
        server_.call([this] { real_.destroy(); }, true);
    }
    bool isOpen() const override { return open_; }
    void show(bool v) override {
        server_.call([this, v] { real_.show(v); }, false);
        if (v) handOver({});
    }
    bool visible() const override {
        bool v = false;
        server_.call([&] { v = real_.visible(); }, true);
        return v;
    }
    void setTitle(std::string_view utf8) override {
        server_.call([this, t = std::string(utf8)] { real_.setTitle(t); }, false);
    }
    bool present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) override {
        if (!open_ || !page.pixels) return false;
        copyPageToScreen(screen_, width_, height_, page, rects, shiftX, shiftY);
        handOver(shiftX || shiftY ? std::span<const Rect>() : rects);
        return true;
    }
    // The rows go into the game's screen copy; the window's thread sees them only in the
    // whole frame handed over here, after every band.
    bool presentAfterAhead(const PageView& page, std::span<const Rect> again) override {
        if (!open_ || !page.pixels) return false;
        copyAgain(page, again);
        handOver({});
        return true;
    }
    void waitVBlank() override {}
    bool setFullScreen(bool on) override {
        bool ok = false;
        server_.call([&] { ok = real_.setFullScreen(on); }, true);
        handOver({});
        return ok;
    }
    bool fullScreen() const override {
        return ask([this] { return real_.fullScreen(); });
    }
    void windowPosition(int32_t& x, int32_t& y) const override {
        server_.call([&] { real_.windowPosition(x, y); }, true);
    }
    void setWindowPosition(int32_t x, int32_t y) override {
        server_.call([this, x, y] { real_.setWindowPosition(x, y); }, false);
    }
    void desktopSize(int32_t& w, int32_t& h) const override {
        server_.call([&] { real_.desktopSize(w, h); }, true);
    }
    Rect workArea() const override {
        return ask([this] { return real_.workArea(); });
    }
    Rect screenArea() const override {
        return ask([this] { return real_.screenArea(); });
    }
    void frameBorders(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override {
        server_.call([&] { real_.frameBorders(l, t, r, b); }, true);
    }
    void clientSize(int32_t& w, int32_t& h) const override {
        server_.call([&] { real_.clientSize(w, h); }, true);
    }
    void setClientSize(int32_t w, int32_t h) override {
        server_.call([this, w, h] { real_.setClientSize(w, h); }, false);
    }
    bool maximised() const override {
        return ask([this] { return real_.maximised(); });
    }
    int32_t desktopScale() const override {
        return ask([this] { return real_.desktopScale(); });
    }
    int32_t createCursor(const uint8_t* bgra, int32_t w, int32_t h, int32_t hotX, int32_t hotY) override {
        return ask([&] { return real_.createCursor(bgra, w, h, hotX, hotY); });
    }
    void destroyCursor(int32_t id) override {
        server_.call([this, id] { real_.destroyCursor(id); }, false);
    }
    void setCursor(int32_t id) override {
        server_.call([this, id] { real_.setCursor(id); }, false);
    }
    void warpPointer(int32_t x, int32_t y) override {
        server_.call([this, x, y] { real_.warpPointer(x, y); }, false);
    }
    void refresh() override { handOver({}); }

private:
    template <typename F>
    std::invoke_result_t<F> ask(F f) const {
        std::invoke_result_t<F> r{};
        server_.call([&] { r = f(); }, true);
        return r;
    }
    void handOver(std::span<const Rect> rects) {
        if (screen_.empty()) return;
        const std::vector<uint8_t>& shown = shown_.compose(screen_, width_, height_);
        // Over an overlay every present changes all that it covers.
        server_.handOver(shown, width_, height_, &shown != &screen_ ? std::span<const Rect>() : rects);
    }
    Server& server_;
    Display& real_;
    bool open_ = false;
};

class StandInEvents final : public Events {
public:
    explicit StandInEvents(Server& server) : server_(server) {}
    bool poll(Event& out) override { return server_.gamePoll(out); }
    bool pending() override { return server_.gamePending(); }
    void post(const Event& e) override { server_.toGame(e); }

private:
    Server& server_;
};

class StandInTextInput final : public TextInput {
public:
    StandInTextInput(Server& server, TextInput* real) : server_(server), real_(real) {}
    void start() override {
        TextInput::start();
        forward([](TextInput& t) { t.start(); });
    }
    void stop() override {
        TextInput::stop();
        forward([](TextInput& t) { t.stop(); });
    }
    void setEnabled(bool on) override {
        TextInput::setEnabled(on);
        forward([on](TextInput& t) { t.setEnabled(on); });
    }
    void setCaretRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        TextInput::setCaretRect(x, y, w, h);
        forward([=](TextInput& t) { t.setCaretRect(x, y, w, h); });
    }

private:
    template <typename F>
    void forward(F f) {
        if (real_) server_.call([this, f] { f(*real_); }, false);
    }
    Server& server_;
    TextInput* real_;
};

struct SplitHost final : Host {
    std::unique_ptr<Host> real;
    std::unique_ptr<Server> server;
    ~SplitHost() override {
        // The game's stand-ins and services first; the window and the host that made it last.
        dialogs.reset();
        if (display) display->setOverlay(nullptr);
        movies.reset();
        fonts.reset();
        textInput.reset();
        events.reset();
        display.reset();
        audio.reset();
        server.reset();
        clock.reset();
        real.reset();
    }
};

}  // namespace

std::unique_ptr<Host> splitWindow(std::unique_ptr<Host> real, ApartWindow*& window) {
    auto h = std::make_unique<SplitHost>();
    // The game's message boxes are drawn over the stand-in's screen; the host's own go.
    real->dialogs.reset();
    if (real->display) real->display->setOverlay(nullptr);
    h->server = std::make_unique<Server>(*real->display, *real->events, real->textInput.get(), *real->clock);
    h->display = std::make_unique<StandInDisplay>(*h->server, *real->display);
    h->events = std::make_unique<StandInEvents>(*h->server);
    h->textInput = std::make_unique<StandInTextInput>(*h->server, real->textInput.get());
    h->clock = std::move(real->clock);
    h->audio = std::move(real->audio);
    h->fonts = std::move(real->fonts);
    h->movies = std::move(real->movies);
    h->dialogs = std::make_unique<ui::DrawnDialogs>(*h->display, *h->events, *h->clock, h->fonts.get());
    attachMovies(*h);
    window = h->server.get();
    h->real = std::move(real);
    return h;
}

}  // namespace host
