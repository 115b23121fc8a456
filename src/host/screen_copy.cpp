/*
 * Copies page rectangles into a kept screen buffer and, when the screen is shown, lays an active
 * overlay over a second buffer. The overlay is given only that second buffer, so later partial
 * copies build on plain page pixels.
 */
#include "host/screen_copy.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {
void black(uint8_t* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, d += 4) {
        d[0] = d[1] = d[2] = 0;
        d[3] = 0xFF;
    }
}
}  // namespace

void copyPageToScreen(std::vector<uint8_t>& screen, int32_t width, int32_t height, const PageView& page,
                      std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) {
    const Rect whole{0, 0, width, height};
    const Rect one[1] = {whole};
    const std::span<const Rect> list = rects.empty() ? std::span<const Rect>(one) : rects;
    for (const Rect& r0 : list) {
        const Rect r{std::max(r0.left, 0), std::max(r0.top, 0), std::min(r0.right, width), std::min(r0.bottom, height)};
        if (r.empty()) continue;
        // Screen x shows page x - shiftX: the page covers [shiftX, shiftX + page.width).
        const int32_t coverL = std::clamp(shiftX, r.left, r.right);
        // Summed in 64 bits so a large shift can't overflow. With screen and page 640 wide, shiftX
        // 10 gives 10 to 640: 10 black pixels, then 630 from page x 0. A page wholly outside the
        // rectangle gives coverR equal to coverL, so all of it turns black.
        const int32_t coverR = std::clamp(int32_t(int64_t(shiftX) + page.width), coverL, r.right);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = screen.data() + (size_t(y) * size_t(width) + size_t(r.left)) * 4;
            const int32_t py = y - shiftY;
            if (py < 0 || py >= page.height || !page.pixels) {
                black(row, r.width());
                continue;
            }
            black(row, coverL - r.left);
            std::memcpy(row + size_t(coverL - r.left) * 4,
                        page.pixels + size_t(py) * size_t(page.pitch) + size_t(coverL - shiftX) * 4,
                        size_t(coverR - coverL) * 4);
            black(row + size_t(coverR - r.left) * 4, r.right - coverR);
        }
    }
}

bool CopyingDisplay::copyRowsAhead(const PageView& page, int32_t y0, int32_t y1) {
    // Rows go over whole and unshifted, so the sizes must match; on false the screen is unchanged.
    if (screen_.empty() || !page.pixels || page.width != width_ || page.height != height_) return false;
    y0 = std::max(y0, 0), y1 = std::min(y1, height_);
    const size_t row = size_t(width_) * 4;
    for (int32_t y = y0; y < y1; ++y)
        std::memcpy(screen_.data() + size_t(y) * row, page.pixels + size_t(y) * size_t(page.pitch), row);
    return true;
}

const std::vector<uint8_t>& ShownScreen::compose(const std::vector<uint8_t>& screen, int32_t width, int32_t height) {
    // Remembered so that last() returns the same buffer until the next compose.
    composed_ = overlay_ && overlay_->active() && !screen.empty();
    if (!composed_) return screen;
    // Copied afresh each time, or the overlay's earlier drawing would show through.
    shown_ = screen;
    overlay_->drawOver(shown_.data(), width, height);
    return shown_;
}

}  // namespace host
