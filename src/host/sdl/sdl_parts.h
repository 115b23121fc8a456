#pragma once
// The pieces the SDL backend is assembled from. Only src/host/sdl includes this.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/host.h"
#include "host/screen_copy.h"
#include "host/sdl/sdl_alt_watch.h"

namespace host {

// The page scaled into an area with its aspect kept, its scaled size rounded to the nearest
// pixel and centred: 800 x 600 fills 960 x 720 of 1280 x 720 exactly, with bars of 160 and 160
// (SDL's logical size rounds 959 down and leaves the last column black).
SDL_Rect fitPage(int32_t pageW, int32_t pageH, int32_t areaW, int32_t areaH);

// Clears the renderer's whole output to black and draws the page's texture (pageW x pageH)
// into it, fitted and linearly scaled; the window's repaint and presentedFrame both draw so.
// Does not present.
void drawPage(SDL_Renderer* renderer, SDL_Texture* page, int32_t pageW, int32_t pageH);

class X11Desktop;

class SdlClock final : public Clock {
public:
    SdlClock();
    double nowMs() override;
    void sleepMs(int32_t ms) override;
    void idle() override;

private:
    Uint64 start_;
    double freq_;
};

class SdlDisplay final : public CopyingDisplay {
public:
    ~SdlDisplay() override { destroy(); }
    bool create(int32_t width, int32_t height, bool fullScreen) override;
    void destroy() override;
    bool isOpen() const override { return window_ != nullptr; }
    void show(bool visible) override;
    bool visible() const override;
    void setTitle(std::string_view utf8) override;
    bool present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) override;
    bool presentAfterAhead(const PageView& page, std::span<const Rect> again) override;
    void waitVBlank() override {}
    bool setFullScreen(bool on) override;
    bool fullScreen() const override;
    void windowPosition(int32_t& x, int32_t& y) const override;
    void setWindowPosition(int32_t x, int32_t y) override;
    void desktopSize(int32_t& width, int32_t& height) const override;
    Rect workArea() const override;
    Rect screenArea() const override;
    void frameBorders(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override;
    void clientSize(int32_t& width, int32_t& height) const override;
    void setClientSize(int32_t width, int32_t height) override;
    bool maximised() const override;
    int32_t desktopScale() const override;
    int32_t createCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY) override;
    void destroyCursor(int32_t id) override;
    void setCursor(int32_t id) override;
    void warpPointer(int32_t x, int32_t y) override;
    void refresh() override { repaint(); }
    SDL_Window* window() const { return window_; }
    // The X11 desktop's own services, when the window is on X11 (null elsewhere).
    void setX11(const X11Desktop* x11) { x11_ = x11; }
    // The page is scaled into the window with its aspect kept, centred between black bars.
    // A page position in window coordinates (the window pixel its middle falls in), and back
    // (beyond 0..width-1 / 0..height-1 over the bars).
    void pageToWindow(int32_t& x, int32_t& y) const;
    void windowToPage(int32_t wx, int32_t wy, int32_t& x, int32_t& y) const;

private:
    void setIcon();
    Rect displayRect(int (*bounds)(int, SDL_Rect*)) const;
    // dirty: the parts of the screen copy changed since the last repaint; none for all of it.
    void repaint(std::span<const Rect> dirty = {});
    // After a move asked for the frame's corner at x, y (SDL asked for askedX, askedY; the
    // frame was at fromX, fromY before): corrects what the desktop missed.
    void correctLanding(int32_t x, int32_t y, int32_t askedX, int32_t askedY, int32_t fromX, int32_t fromY);
    const X11Desktop* x11_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool showAsked_ = false;                 // shown by the game (the desktop may still hold it off the screen)
    bool textureStale_ = true;               // the texture does not hold screen_ (new, or last shown with a movie)
    int32_t windowedW_ = 0, windowedH_ = 0;  // the window's size before full screen (0: the page's)
    std::map<int32_t, SDL_Cursor*> cursors_;
    int32_t nextCursor_ = 1;
};

// SDL's text input: running while the input method is open and enabled, stopped otherwise.
class SdlTextInput final : public TextInput {
public:
    explicit SdlTextInput(const SdlDisplay* display) : display_(display) {}
    void start() override {
        TextInput::start();
        apply();
    }
    void stop() override {
        TextInput::stop();
        apply();
    }
    void setEnabled(bool on) override {
        TextInput::setEnabled(on);
        apply();
    }
    void setCaretRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        TextInput::setCaretRect(x, y, w, h);
        int32_t l = x, t = y, r = x + w, b = y + h;
        if (display_) display_->pageToWindow(l, t), display_->pageToWindow(r, b);
        SDL_Rect rect{l, t, std::max(r - l, 1), std::max(b - t, 1)};
        SDL_SetTextInputRect(&rect);
    }

private:
    void apply() const {
        if (accepting()) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    const SdlDisplay* display_;
};

class SdlEvents final : public Events {
public:
    explicit SdlEvents(const SdlDisplay* display) : display_(display) {}
    ~SdlEvents() override;
    bool poll(Event& out) override;
    bool pending() override;
    void post(const Event& e) override { posted_.push_back(e); }

private:
    // An open game controller or joystick, in the order they came.
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;  // mapped pads
        SDL_Joystick* joystick = nullptr;          // others, read raw
        int32_t stick[4] = {32768, 32768, 32768, 32768};
        int32_t dpadX = 0, dpadY = 0;  // -1, 0, 1
        bool trigger[2] = {false, false};
    };
    bool translate(const SDL_Event& in, Event& out);
    bool translatePad(const SDL_Event& in, Event& out);
    int32_t padIndex(SDL_JoystickID id) const;
    bool axisEvent(int32_t pad, int32_t axis, Event& out);
    // Outside the window SDL reports no motion: the pointer is read from the desktop.
    bool pointerOutside(Event& out);
    const SdlDisplay* display_;  // maps the pointer into the page
    std::vector<Event> posted_;
    Uint32 leftWindow_ = 0;  // the window the pointer left, 0 while it is inside
    int32_t outsideX_ = INT32_MIN, outsideY_ = INT32_MIN;
    std::vector<Pad> pads_;
    AltWatch alt_;  // what a close request reads for Alt
};

// The audio device; SDL's audio part is initialised when the device opens.
std::unique_ptr<Audio> makeSdlAudio();

}  // namespace host
