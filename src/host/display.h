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
    virtual bool setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    // Outer window position on the desktop.
    virtual void windowPosition(int32_t& x, int32_t& y) const = 0;
    virtual void setWindowPosition(int32_t x, int32_t y) = 0;
    virtual void desktopSize(int32_t& width, int32_t& height) const = 0;
    // What the screen shows now (B, G, R, A, top row first); false when there is nothing.
    virtual bool screenCopy(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) const = 0;
};

}  // namespace host
