/*
 * Fills simple shapes on a 32-bit page by breaking them into horizontal runs of pixels. Rectangles
 * are clipped first and outlines are built from filled rectangles, while discs and triangles work
 * out a run for each row. Every pixel is written by span, which does the final clipping.
 */
#include "host/ui/canvas.h"

#include <algorithm>
#include <cstring>

namespace host::ui {
namespace {

// Covers x0 up to but not including x1; a run that clipping turns inside out draws nothing.
void span(const Canvas& c, int32_t y, int32_t x0, int32_t x1, uint32_t colour) {
    if (y < 0 || y >= c.height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, c.width);
    auto* row = c.pixels + size_t(y) * size_t(c.pitch);
    for (int32_t x = x0; x < x1; ++x) std::memcpy(row + size_t(x) * 4, &colour, 4);
}

}  // namespace

Rect clip(const Canvas& c, const Rect& r) {
    Rect o{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, c.width), std::min(r.bottom, c.height)};
    if (o.empty()) return {};
    return o;
}

void fillRect(const Canvas& c, const Rect& r, uint32_t colour) {
    if (!c.pixels) return;
    const Rect k = clip(c, r);
    for (int32_t y = k.top; y < k.bottom; ++y) span(c, y, k.left, k.right, colour);
}

void strokeRect(const Canvas& c, const Rect& r, uint32_t colour, int32_t t) {
    if (r.empty() || t <= 0) return;
    // A thickness of 8 on a 10x6 rectangle becomes 6, so the top strip fills it and the side
    // strips, left with no height, draw nothing.
    t = std::min({t, r.width(), r.height()});
    fillRect(c, {r.left, r.top, r.right, r.top + t}, colour);
    fillRect(c, {r.left, r.bottom - t, r.right, r.bottom}, colour);
    fillRect(c, {r.left, r.top + t, r.left + t, r.bottom - t}, colour);
    fillRect(c, {r.right - t, r.top + t, r.right, r.bottom - t}, colour);
}

void fillDisc(const Canvas& c, int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
    if (!c.pixels || r <= 0) return;
    // The centre is a corner between pixels, so the disc is 2r across: radius 2 gives rows 2, 4, 4
    // and 2 pixels wide.
    for (int32_t dy = -r; dy < r; ++dy) {
        // The pixel centres inside the circle: (dx + 0.5)^2 + (dy + 0.5)^2 <= r^2, in quarters.
        const int64_t yy = (2 * int64_t(dy) + 1) * (2 * int64_t(dy) + 1);
        int32_t half = 0;
        while (half < r && (2 * int64_t(half) + 1) * (2 * int64_t(half) + 1) + yy <= 4 * int64_t(r) * r) ++half;
        span(c, cy + dy, cx - half, cx + half, colour);
    }
}

void fillTriangleUp(const Canvas& c, const Rect& r, uint32_t colour) {
    if (!c.pixels || r.empty()) return;
    const int32_t h = r.height(), w = r.width();
    // Widths round up: a 7x4 rectangle gives rows of 2, 4, 6 and 7 pixels.
    for (int32_t row = 0; row < h; ++row) {
        // The width grows linearly from the apex to the full base.
        const int32_t across = std::max<int32_t>(1, int32_t((int64_t(w) * (row + 1) + h - 1) / h));
        const int32_t x0 = r.left + (w - across) / 2;
        span(c, r.top + row, x0, x0 + across, colour);
    }
}

}  // namespace host::ui
