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

// The screen as shown: the page copy, or a copy of it with the overlay drawn over it while
// the overlay is active; taken each time the screen is shown.
class ShownScreen {
public:
    void setOverlay(ScreenOverlay* o) { overlay_ = o; }
    ScreenOverlay* overlay() const { return overlay_; }
    const std::vector<uint8_t>& compose(const std::vector<uint8_t>& screen, int32_t width, int32_t height);
    const std::vector<uint8_t>& last(const std::vector<uint8_t>& screen) const { return composed_ ? shown_ : screen; }

private:
    ScreenOverlay* overlay_ = nullptr;
    bool composed_ = false;
    std::vector<uint8_t> shown_;
};

}  // namespace host
