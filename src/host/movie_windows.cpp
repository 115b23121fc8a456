// The movie windows over the screen: each drawn frame, every shown window is painted black
// and its sources are laid over it by their rectangles and alphas.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/movies.h"

namespace host {

namespace {
// Atomic, so the callback can be changed while another thread logs. log() loads it once and calls
// that copy, so it cannot turn null after the test.
std::atomic<Movies::LogFn> gLog{nullptr};

// Does no bounds check of its own: the rectangle must already be clipped to the screen. Right and
// bottom are exclusive.
void fillBlack(uint8_t* screen, int32_t width, const Rect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* d = screen + (size_t(y) * size_t(width) + size_t(r.left)) * 4;
        for (int32_t x = r.left; x < r.right; ++x, d += 4) {
            d[0] = d[1] = d[2] = 0;
            d[3] = 0xFF;
        }
    }
}

// Window and source rectangles come from scripts: kept where their sums cannot overflow.
constexpr int64_t kFar = 1 << 20;
int32_t near(double v) { return int32_t(std::clamp<double>(std::round(v), -double(kFar), double(kFar))); }

// A rectangle wholly off the screen comes out with its edges crossed, which is why callers test
// empty() before drawing.
Rect clipTo(const Rect& r, int32_t width, int32_t height) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}
}  // namespace

void Movies::setLog(LogFn fn) { gLog.store(fn); }

void Movies::log(const char* format, ...) {
    const LogFn fn = gLog.load();
    if (!fn) return;
    char line[1200];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    fn(line);
}

// Replaces the window's whole list of layers; an empty list hides it, just as hideWindow does. A
// number out of range is ignored.
void Movies::setWindow(int32_t n, const Rect& rect, std::span<const MovieLayer> layers) {
    if (n < 0 || n >= kWindows) return;
    windows_[n].rect = Rect{near(rect.left), near(rect.top), near(rect.right), near(rect.bottom)};
    windows_[n].layers.assign(layers.begin(), layers.end());
}

void Movies::hideWindow(int32_t n) {
    if (n < 0 || n >= kWindows) return;
    windows_[n].layers.clear();
}

bool Movies::anyWindow() const {
    return std::any_of(std::begin(windows_), std::end(windows_),
                       [](const Window& w) { return !w.layers.empty() && !w.rect.empty(); });
}

// Windows are painted in index order and layers in list order, so later ones lie over earlier
// ones. The screen must hold width * height pixels of 4 bytes, with no padding between rows.
void Movies::drawOver(uint8_t* screen, int32_t width, int32_t height) {
    for (const Window& w : windows_) {
        if (w.layers.empty() || w.rect.empty()) continue;
        const Rect shown = clipTo(w.rect, width, height);
        if (shown.empty()) continue;
        // The size before clipping, so that a window partly off the screen keeps its layers' scale
        // and place.
        const double W = w.rect.width(), H = w.rect.height();
        // Black under the sources, unless the first one covers the window opaquely.
        const MovieLayer& first = w.layers.front();
        const bool covered = first.source && first.source->hasVideo() && first.alpha >= 1 && first.left <= 0 &&
                             first.top <= 0 && first.right >= 1 && first.bottom >= 1;
        if (!covered) fillBlack(screen, width, shown);
        for (const MovieLayer& l : w.layers) {
            if (!l.source || !(l.alpha > 0)) continue;
            // Layer edges are fractions of the window: at left 100 and width 640, 0.25 to 0.75
            // becomes 260 to 580.
            const Rect dest{near(w.rect.left + double(l.left) * W), near(w.rect.top + double(l.top) * H),
                            near(w.rect.left + double(l.right) * W), near(w.rect.top + double(l.bottom) * H)};
            if (dest.empty()) continue;
            const Rect c = clipTo(Rect{std::max(dest.left, shown.left), std::max(dest.top, shown.top),
                                       std::min(dest.right, shown.right), std::min(dest.bottom, shown.bottom)},
                                  width, height);
            if (c.empty()) continue;
            // Asked for at the full destination size, not the clipped one; the copy below skips
            // the hidden part. With dest.left at -50 and c.left at 0, each row starts 50 pixels
            // in.
            const uint8_t* pic = l.source->picture(dest.width(), dest.height());
            if (!pic) continue;
            // Alpha in 1/256: 0.5 becomes 128, which takes a screen value of 100 under a source
            // value of 200 to 150. An alpha that rounds to 256 is copied outright.
            const int32_t a = l.alpha >= 1 ? 256 : int32_t(std::lround(l.alpha * 256));
            const size_t pitch = size_t(dest.width()) * 4;
            for (int32_t y = c.top; y < c.bottom; ++y) {
                const uint8_t* s = pic + size_t(y - dest.top) * pitch + size_t(c.left - dest.left) * 4;
                uint8_t* d = screen + (size_t(y) * size_t(width) + size_t(c.left)) * 4;
                const size_t n = size_t(c.width());
                if (a == 256) {
                    std::memcpy(d, s, n * 4);  // converted pictures are opaque
                    continue;
                }
                for (size_t i = 0; i < n * 4; i += 4) {
                    for (size_t k = 0; k < 3; ++k)
                        d[i + k] = uint8_t(d[i + k] + (((int32_t(s[i + k]) - d[i + k]) * a) >> 8));
                    d[i + 3] = 0xFF;
                }
            }
        }
    }
}

}  // namespace host
