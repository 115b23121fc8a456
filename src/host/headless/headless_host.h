#pragma once
// The headless backend: deterministic and boring. A virtual clock, scripted events and
// dialog answers, and the screen kept in memory for capture.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_audio.h"
#include "host/host.h"
#include "host/screen_copy.h"
#include "host/ui/modal_dialogs.h"

namespace host {

class VirtualClock final : public Clock {
public:
    double nowMs() override { return nowMs_; }
    void sleepMs(int32_t ms) override {
        if (ms > 0) advance(ms);
    }
    void idle() override { advance(1); }
    bool isVirtual() const override { return true; }
    void advance(double ms) {
        nowMs_ += ms;
        if (onAdvance_) onAdvance_();
    }
    // Called after every advance (the audio mixes up to the new time).
    void setOnAdvance(std::function<void()> f) { onAdvance_ = std::move(f); }

private:
    double nowMs_ = 0;
    std::function<void()> onAdvance_;
};

class CaptureDisplay final : public CopyingDisplay {
public:
    bool create(int32_t width, int32_t height, bool fullScreen) override;
    void destroy() override { created_ = false; }
    bool isOpen() const override { return created_; }
    void show(bool visible) override { visible_ = visible; }
    bool visible() const override { return visible_; }
    void setTitle(std::string_view utf8) override { title_ = utf8; }
    bool present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) override;
    bool presentAfterAhead(const PageView& page, std::span<const Rect> again) override;
    void waitVBlank() override { ++vblankWaits_; }
    bool setFullScreen(bool on) override {
        full_ = on;
        return true;
    }
    bool fullScreen() const override { return full_; }
    void windowPosition(int32_t& x, int32_t& y) const override {
        x = posX_;
        y = posY_;
    }
    void setWindowPosition(int32_t x, int32_t y) override {
        posX_ = x;
        posY_ = y;
    }
    void desktopSize(int32_t& width, int32_t& height) const override {
        width = 1920;
        height = 1080;
    }
    Rect workArea() const override { return workArea_; }
    Rect screenArea() const override { return screenArea_; }
    void frameBorders(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override {
        l = r = b = 2;
        t = 24;
    }
    void clientSize(int32_t& w, int32_t& h) const override {
        w = full_ ? 1920 : clientW_;
        h = full_ ? 1080 : clientH_;
    }
    void setClientSize(int32_t w, int32_t h) override {
        if (full_) return;
        clientW_ = w;
        clientH_ = h;
        maximised_ = false;
    }
    bool maximised() const override { return maximised_; }
    int32_t desktopScale() const override { return scale_; }
    // What the desktop does: maximises the window, or reports a density (tests).
    void setMaximised(bool on) { maximised_ = on; }
    void setDesktopScale(int32_t scale) { scale_ = scale; }
    int32_t createCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY) override;
    void destroyCursor(int32_t id) override;
    void setCursor(int32_t id) override {
        cursor_ = id;
        ++cursorSets_;
    }
    void warpPointer(int32_t x, int32_t y) override {
        warpX_ = x;
        warpY_ = y;
        ++warps_;
    }
    void refresh() override {
        ++refreshes_;
        shown_.compose(screen_, width_, height_);
    }
    int32_t refreshCount() const { return refreshes_; }

    // The page as presented so far (without the overlay): width x height pixels, B G R A, top row first.
    const std::vector<uint8_t>& screen() const { return screen_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t presentCount() const { return presents_; }
    int32_t vblankWaits() const { return vblankWaits_; }
    const std::string& title() const { return title_; }
    bool created() const { return created_; }
    void setWorkArea(const Rect& r) { workArea_ = r; }
    void setScreenArea(const Rect& r) { screenArea_ = r; }

    // The pointer: the cursor shown (kCursorHidden, kCursorArrow or an id) and the images made.
    struct CursorShape {
        int32_t width, height, hotX, hotY;
        std::vector<uint8_t> bgra;
    };
    int32_t cursor() const { return cursor_; }
    int32_t cursorSets() const { return cursorSets_; }
    // The image of a live cursor id, or null.
    const CursorShape* cursorShape(int32_t id) const;
    int32_t liveCursors() const;
    int32_t warps() const { return warps_; }
    int32_t warpX() const { return warpX_; }
    int32_t warpY() const { return warpY_; }

private:
    std::vector<CursorShape> shapes_;  // by id - 1; an empty image marks a destroyed id
    int32_t cursor_ = kCursorArrow, cursorSets_ = 0;
    int32_t warpX_ = 0, warpY_ = 0, warps_ = 0;
    Rect workArea_{0, 0, 1920, 1040};
    Rect screenArea_{0, 0, 1920, 1080};
    int32_t refreshes_ = 0;
    bool created_ = false, visible_ = false, full_ = false;
    int32_t posX_ = 0, posY_ = 0;
    int32_t clientW_ = 800, clientH_ = 600;
    bool maximised_ = false;
    int32_t scale_ = 1;
    int32_t presents_ = 0, vblankWaits_ = 0;
    std::string title_;
};

class ScriptedDialogs;

// Events released by pass number: an event scripted for pass n enters the queue when the
// main loop starts pass n.
class ScriptedEvents final : public Events {
public:
    bool poll(Event& out) override;
    bool pending() override { return !queue_.empty(); }
    void post(const Event& e) override { queue_.push_back(e); }
    void schedule(int64_t pass, const Event& e) { scripted_.push_back({pass, e, 0}); }
    // Moves the virtual clock forward when that pass begins (lateness on demand).
    void scheduleAdvance(int64_t pass, double ms) { scripted_.push_back({pass, {}, ms}); }
    // A box's answer, handed to the dialogs when that pass begins.
    void scheduleAnswer(int64_t pass, int32_t answer) { scripted_.push_back({pass, {}, 0, answer}); }
    void attachDialogs(ScriptedDialogs* d) { dialogs_ = d; }
    // An answer is scheduled for a pass still to come.
    bool answerScheduled() const;
    void attachClock(VirtualClock* c) { clock_ = c; }
    // Compositions and commits are dropped while this text input is stopped or disabled, as the
    // desktop's are.
    void attachTextInput(const TextInput* t) { textInput_ = t; }
    // Moves every scripted event due by this pass into the queue, in script order.
    void beginPass(int64_t pass);
    size_t scriptedLeft() const { return scripted_.size(); }

private:
    struct Timed {
        int64_t pass;
        Event event;
        double advanceMs;
        int32_t answer = kNoAnswer;
    };
    static constexpr int32_t kNoAnswer = -1;
    VirtualClock* clock_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    const TextInput* textInput_ = nullptr;
    std::deque<Timed> scripted_;
    std::deque<Event> queue_;
};

// The runtime's own boxes, drawn into the captured screen and answered from the script: a
// box takes the first answer queued; with none queued it stays up, read from the scripted
// events as on a desktop, until the pass of the next scheduled answer; with no answer queued
// or scheduled (or no main loop turning passes) it takes its cancel button at once (Cancel, or
// Ok for a box with Ok alone; Yes and No have none and answer 0). Every box is recorded, and
// written with its answer to the stream given to echoTo (none at first).
class ScriptedDialogs final : public ui::DrawnDialogs {
public:
    ScriptedDialogs(Display& d, ScriptedEvents& e, Clock& c, Fonts* f) : DrawnDialogs(d, e, c, f), events_(e) {}
    void queueAnswer(int32_t answer) { answers_.push_back(answer); }
    void echoTo(std::FILE* out) { echo_ = out; }
    struct Shown {
        std::string text, caption;
        Buttons buttons;
        int32_t answer;
        Icon icon;
        int32_t defaultButton;
    };
    const std::vector<Shown>& shown() const { return shown_; }

protected:
    std::optional<int32_t> answerFromBackend() override;
    bool waitsForInput() override { return hasModalTurn() && events_.answerScheduled(); }
    void answered(std::string_view text, std::string_view caption, const ui::BoxContent& box, int32_t answer) override;

private:
    ScriptedEvents& events_;
    std::deque<int32_t> answers_;
    std::vector<Shown> shown_;
    std::FILE* echo_ = nullptr;
};

struct HeadlessHost final : Host {
    VirtualClock* vclock = nullptr;
    CaptureDisplay* capture = nullptr;
    ScriptedEvents* scripted = nullptr;
    ScriptedDialogs* answers = nullptr;
    HeadlessAudio* audioOut = nullptr;
    // A box left up when the run ended holds a font and the display's overlay.
    ~HeadlessHost() override { dialogs.reset(); }
};

std::unique_ptr<HeadlessHost> makeHeadlessHost();

// The largest jump of the virtual clock one "advance" line makes (one hour); larger ones are cut to it.
inline constexpr int64_t kMaxAdvanceMs = 3600000;

// Reads a scripted-input file into the host: one event per line, "PASS WHAT ARGS...";
// '#' starts a comment; the lines go in the order of their passes. Returns false with a
// message on the first bad line (one of an earlier pass than the line before it is bad).
bool loadInputScript(HeadlessHost& h, const std::string& path, std::string& error);
bool parseInputScript(HeadlessHost& h, std::string_view text, std::string& error);

// Writes the audio kept in memory (captureInMemory) as a 44.1 kHz stereo 16-bit WAV. False when
// the host has no headless audio or the file cannot be written.
bool writeCapturedAudioWav(Host& h, const std::string& path);

}  // namespace host
