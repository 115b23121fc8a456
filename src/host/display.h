#pragma once
// Display: the one 800x600 client area. Pages handed to present() are 32-bit pixels,
// bytes B, G, R, A, top row first; the backend keeps its own screen copy, so parts of the
// screen that are not presented again keep their picture.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace host {

struct PageView {
    const uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t pitch = 0;  // bytes per row
};

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    virtual bool active() const = 0;
    // Draws over a page-sized screen (B, G, R, A), clipped to it.
    virtual void drawOver(uint8_t* bgra, int32_t width, int32_t height) = 0;
};

class Display {
public:
    virtual ~Display() = default;
    // Creates the window (hidden) with a client area of width x height. False on failure.
    virtual bool create(int32_t width, int32_t height, bool fullScreen) = 0;
    virtual void destroy() = 0;
    virtual bool isOpen() const = 0;
    virtual void show(bool visible) = 0;
    virtual bool visible() const = 0;
    // Title in UTF-8 (callers convert from the game's code page).
    virtual void setTitle(std::string_view utf8) = 0;
    // Copies the given rectangles of the page to the screen, shifted by (shiftX, shiftY);
    // screen areas the shift uncovers are painted black. An empty list means the whole page.
    // False when the screen was lost (the caller resets the display).
    virtual bool present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) = 0;
    virtual void waitVBlank() = 0;
    // The present folded into drawing: rows [y0, y1) of a page, final for the next present,
    // copied into the screen copy now, while they are in the cache, from whichever thread drew
    // them (never two calls of one frame on the same rows). False when the display does not
    // take rows ahead. Once every row went ahead, presentAfterAhead shows the page whole after
    // copying the rectangles drawn since their rows went (again); the screen is otherwise
    // unchanged until then. Unshifted only.
    virtual bool copyRowsAhead(const PageView& /*page*/, int32_t /*y0*/, int32_t /*y1*/) { return false; }
    virtual bool presentAfterAhead(const PageView& page, std::span<const Rect> /*again*/) {
        return present(page, {}, 0, 0);
    }
    virtual bool setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    // Outer window position on the desktop (the frame's top-left corner).
    virtual void windowPosition(int32_t& x, int32_t& y) const = 0;
    virtual void setWindowPosition(int32_t x, int32_t y) = 0;
    virtual void desktopSize(int32_t& width, int32_t& height) const = 0;
    // The desktop without task bars and docks, in desktop coordinates.
    virtual Rect workArea() const = 0;
    // The whole screen the window is on, task bars and docks included, in desktop coordinates.
    virtual Rect screenArea() const {
        int32_t w, h;
        desktopSize(w, h);
        return Rect{0, 0, w, h};
    }
    // The window frame's thickness on each side (0 where the desktop draws none).
    virtual void frameBorders(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const = 0;
    // The client area's size on the desktop now (the window's, in full screen the screen's).
    virtual void clientSize(int32_t& width, int32_t& height) const = 0;
    // The player may size the window; the page is scaled into it as in full screen. Sets the
    // client area's size in a window (a maximised window is restored first); nothing in full
    // screen.
    virtual void setClientSize(int32_t /*width*/, int32_t /*height*/) {}
    // Whether the desktop has the window maximised.
    virtual bool maximised() const { return false; }
    // The whole multiple of the window's points to a page pixel that the desktop's density asks
    // for: 2 on a screen of twice the ordinary density, 1 on an ordinary one or when none is told.
    virtual int32_t desktopScale() const { return 1; }

    // The pointer over the client area. createCursor copies an image (B, G, R, A, top row
    // first, width * 4 bytes a row) and returns its id (> 0), or 0 when the desktop refuses
    // it; setCursor shows one, or kCursorHidden / kCursorArrow.
    static constexpr int32_t kCursorHidden = 0, kCursorArrow = -1;
    virtual int32_t createCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY) = 0;
    virtual void destroyCursor(int32_t id) = 0;
    virtual void setCursor(int32_t id) = 0;
    // Moves the system pointer to a page position (scaled into the window as the page is).
    virtual void warpPointer(int32_t x, int32_t y) = 0;
    // What the screen shows now (B, G, R, A, top row first): as last shown, the overlay
    // included; false when there is nothing.
    virtual bool screenCopy(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) const = 0;

    // Something drawn over the presented page each time the screen is shown (the movie
    // windows); the page under it stays as presented. refresh shows the screen again.
    virtual void setOverlay(ScreenOverlay* overlay) = 0;
    virtual ScreenOverlay* overlay() const = 0;
    virtual void refresh() = 0;
};

}  // namespace host
