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

// What both display backends share of the interface: the screen copy, the overlay over it,
// and the copy handed out.
class CopyingDisplay : public Display {
public:
    bool screenCopy(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) const override {
        pixels = shown_.last(screen_);
        width = width_;
        height = height_;
        return !screen_.empty();
    }
    void setOverlay(ScreenOverlay* o) override { shown_.setOverlay(o); }
    ScreenOverlay* overlay() const override { return shown_.overlay(); }
    // Into the screen copy, for a page of the screen's size.
    bool copyRowsAhead(const PageView& page, int32_t y0, int32_t y1) override;

protected:
    // The rectangles drawn after their rows went ahead, copied into the screen copy.
    void copyAgain(const PageView& page, std::span<const Rect> again) {
        if (!again.empty()) copyPageToScreen(screen_, width_, height_, page, again, 0, 0);
    }
    std::vector<uint8_t> screen_;  // the presented page, kept between presents
    ShownScreen shown_;            // and with the overlay over it
    int32_t width_ = 0, height_ = 0;
};

}  // namespace host
