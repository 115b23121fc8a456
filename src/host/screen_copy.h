#pragma once
// The screen copy that both display backends keep: presenting copies rectangles of the page
// into it, shifted, with the uncovered parts black.
#include <cstdint>
#include <span>
#include <vector>

#include "host/display.h"

namespace host {

// screen is width x height pixels (B, G, R, A). An empty rectangle list means the whole screen.
void copyPageToScreen(std::vector<uint8_t>& screen, int32_t width, int32_t height, const PageView& page,
                      std::span<const Rect> rects, int32_t shiftX, int32_t shiftY);

// The screen as shown: the page copy, with the overlay drawn over a copy of it when there is one.
class ShownScreen {
public:
    void setOverlay(Display::OverlayFn fn, void* user) {
        fn_ = fn;
        user_ = user;
    }
    const std::vector<uint8_t>& compose(const std::vector<uint8_t>& screen, int32_t width, int32_t height);

private:
    Display::OverlayFn fn_ = nullptr;
    void* user_ = nullptr;
    std::vector<uint8_t> shown_;
};

}  // namespace host
