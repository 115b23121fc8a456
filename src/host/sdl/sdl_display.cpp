#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/screen_copy.h"
#include "common/cp932.h"
#include "common/i18n.h"
#include "host/sdl/sdl_parts.h"
#include "host/sdl/sdl_present.h"
#include "host/sdl/sdl_x11.h"
#include "window_icon.h"

namespace host {

namespace {

// A GL driver that rasterises on the CPU (Mesa's llvmpipe and softpipe, as under Xvfb or on
// machines without a GPU driver) spends threads redrawing the whole window every present;
// SDL's own software renderer writing straight to the window costs a fraction of that.
bool rasterisesOnCpu(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string n(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void SdlDisplay::pageToWindow(int32_t& x, int32_t& y) const {
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const SDL_Rect r = fitPage(width_, height_, ww, wh);
    if (width_ <= 0 || height_ <= 0) return;
    x = int32_t(r.x + floorDiv((2 * int64_t(x) + 1) * r.w, 2 * int64_t(width_)));
    y = int32_t(r.y + floorDiv((2 * int64_t(y) + 1) * r.h, 2 * int64_t(height_)));
}

void SdlDisplay::windowToPage(int32_t wx, int32_t wy, int32_t& x, int32_t& y) const {
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const SDL_Rect r = fitPage(width_, height_, ww, wh);
    x = wx;
    y = wy;
    if (r.w <= 0 || r.h <= 0) return;
    // The page pixel under the middle of the window pixel.
    x = int32_t(floorDiv((2 * (int64_t(wx) - r.x) + 1) * width_, 2 * int64_t(r.w)));
    y = int32_t(floorDiv((2 * (int64_t(wy) - r.y) + 1) * height_, 2 * int64_t(r.h)));
}

// The project's icon on the window (_NET_WM_ICON), where docks and task bars show it.
void SdlDisplay::setIcon() {
    std::vector<uint8_t> rgba(std::begin(kWindowIconRgba), std::end(kWindowIconRgba));
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kWindowIconSize, kWindowIconSize, 32,
                                                           kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

bool SdlDisplay::create(int32_t width, int32_t height, bool fullScreen) {
    destroy();
    width_ = width;
    height_ = height;
    // The player may size and maximise the window; the page is scaled into it as in full screen.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) return false;
    setIcon();
    // Never smaller than the page: below it text of 16 pixels would no longer be read.
    SDL_SetWindowMinimumSize(window_, width, height);
    windowedW_ = windowedH_ = 0;
    // SDL starts text input with the window; the input method's open status starts it here.
    SDL_StopTextInput();
    std::string tried;
    auto failed = [&](const char* what) {
        tried += std::string(tried.empty() ? "" : "; ") + what + ": " + SDL_GetError();
    };
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) failed("the first renderer SDL offers");
    // A renderer the user asked for by name is kept whatever it is.
    const bool cpuGl = renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && rasterisesOnCpu(renderer_);
    if (cpuGl) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (!renderer_) {
        // The software renderer's window surface straight to the window system, not through GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) failed("the software renderer");
    }
    if (!renderer_ && cpuGl) {
        // Where the window system takes no software surface (Wayland), the CPU-rasterised GL
        // renderer is the last resort: slower, but the game plays.
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) failed("the GL renderer again");
    }
    if (!renderer_) {
        std::fputs(gsx::utf8ToLocale(gsx::trFill("gsx: no renderer for the window (%s)\n", {tried})).c_str(), stderr);
        destroy();
        return false;
    }
    // The page keeps its aspect in any window (repaint places it, the events map the pointer
    // back), smoothly scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        destroy();
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    screen_.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 3; i < screen_.size(); i += 4) screen_[i] = 0xFF;
    textureStale_ = true;
    return true;
}

void SdlDisplay::destroy() {
    for (auto& [id, c] : cursors_) SDL_FreeCursor(c);
    cursors_.clear();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    showAsked_ = false;
}

void SdlDisplay::show(bool v) {
    if (!window_) return;
    if (v) {
        // Once shown the window stays so for the game: the desktop may hold it off the screen
        // (on another workspace, minimised), and SDL's show would then wait until the player
        // brings it back.
        if (!showAsked_) SDL_ShowWindow(window_);
        showAsked_ = true;
        repaint();
    } else {
        SDL_HideWindow(window_);
        showAsked_ = false;
    }
}

bool SdlDisplay::visible() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN); }

void SdlDisplay::setTitle(std::string_view utf8) {
    if (!window_) return;
    const std::string title(utf8);
    SDL_SetWindowTitle(window_, title.c_str());
    if (x11_) x11_->setName(window_, title.c_str());
}

bool SdlDisplay::present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) {
    if (!window_ || !page.pixels) return false;
    copyPageToScreen(screen_, width_, height_, page, rects, shiftX, shiftY);
    // Only what changed goes to the texture, rectangle by rectangle unless they overlap (then
    // their union once); nothing changed, nothing to show again.
    if (rects.empty()) {
        repaint();
        return true;
    }
    Rect clipped[16];
    size_t n = 0;
    Rect u{width_, height_, 0, 0};
    int64_t area = 0;
    for (const Rect& r : rects) {
        const Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)};
        if (c.empty()) continue;
        u = Rect{std::min(u.left, c.left), std::min(u.top, c.top), std::max(u.right, c.right),
                 std::max(u.bottom, c.bottom)};
        area += int64_t(c.width()) * c.height();
        if (n < std::size(clipped)) clipped[n] = c;
        ++n;
    }
    if (n == 0) return true;
    if (n > std::size(clipped) || area >= int64_t(u.width()) * u.height()) {
        clipped[0] = u;
        n = 1;
    }
    repaint(std::span<const Rect>(clipped, n));
    return true;
}

bool SdlDisplay::presentAfterAhead(const PageView& page, std::span<const Rect> again) {
    if (!window_ || !page.pixels) return false;
    copyAgain(page, again);
    repaint();
    return true;
}

void SdlDisplay::repaint(std::span<const Rect> dirty) {
    if (!renderer_) return;
    const std::vector<uint8_t>& shown = shown_.compose(screen_, width_, height_);
    // With a movie over it the texture holds a composed picture, which the next plain present
    // must replace whole.
    const bool composed = &shown != &screen_;
    if (composed || textureStale_ || dirty.empty()) {
        SDL_UpdateTexture(texture_, nullptr, shown.data(), width_ * 4);
    } else {
        for (const Rect& d : dirty) {
            const SDL_Rect r{d.left, d.top, d.width(), d.height()};
            SDL_UpdateTexture(texture_, &r, shown.data() + (size_t(r.y) * size_t(width_) + size_t(r.x)) * 4,
                              width_ * 4);
        }
    }
    textureStale_ = composed;
    drawPage(renderer_, texture_, width_, height_);
    SDL_RenderPresent(renderer_);
}

bool SdlDisplay::setFullScreen(bool on) {
    if (!window_) return false;
    const bool wasFull = fullScreen();
    if (on && !wasFull) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    // Off the screen (another workspace, minimised) the window is still the desktop's to change.
    if (x11_) x11_->askFullScreenWhileUnmapped(window_, on);
    // SDL scales the page to the screen whether or not the desktop took the request.
    if (SDL_Rect screen; on && x11_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0)
        x11_->coverIfLeft(window_, screen);
    // Back in a window at the size the player had it at.
    if (!on) SDL_SetWindowSize(window_, windowedW_ > 0 ? windowedW_ : width_, windowedH_ > 0 ? windowedH_ : height_);
    repaint();
    return true;
}

bool SdlDisplay::fullScreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP); }

// SDL places the client area; the engine thinks in the frame's corner.
void SdlDisplay::windowPosition(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (!window_) return;
    SDL_GetWindowPosition(window_, &x, &y);
    int32_t l, t, r, b;
    frameBorders(l, t, r, b);
    x -= l;
    y -= t;
}

void SdlDisplay::clientSize(int32_t& w, int32_t& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void SdlDisplay::setClientSize(int32_t w, int32_t h) {
    if (!window_ || fullScreen() || w <= 0 || h <= 0) return;
    if (maximised()) SDL_RestoreWindow(window_);
    SDL_SetWindowSize(window_, w, h);
    repaint();
}

bool SdlDisplay::maximised() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED); }

// What the desktop says of its density, first that which it says for its programs: GDK_SCALE,
// then Xft.dpi; the screen's physical size where it says nothing. On Wayland the compositor
// scales the window's points by the output's scale itself.
int32_t SdlDisplay::desktopScale() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "wayland") == 0) return 1;
    if (const char* g = std::getenv("GDK_SCALE"); g && *g) {
        char* end = nullptr;
        const long n = std::strtol(g, &end, 10);
        if (end && *end == 0 && n >= 1 && n <= 8) return int32_t(n);
    }
    double dpi = x11_ ? x11_->resourceDpi(window_) : 0;
    if (dpi <= 0) {
        float d = 0;
        const int idx = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        if (SDL_GetDisplayDPI(idx < 0 ? 0 : idx, &d, nullptr, nullptr) == 0) dpi = d;
    }
    return scaleForDpi(dpi);
}

void SdlDisplay::setWindowPosition(int32_t x, int32_t y) {
    if (!window_) return;
    // SDL asks for the frame's corner at the client's place less the frame as SDL knows it (none
    // before it has heard of one), and the desktop puts the frame there.
    int32_t l = 0, t = 0, r = 0, b = 0;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ||
        SDL_GetWindowBordersSize(window_, &t, &l, &b, &r) != 0)
        l = t = 0;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    int32_t bx = 0, by = 0;
    const bool framed = x11_ && !full && x11_->frameCorner(window_, bx, by);
    SDL_SetWindowPosition(window_, x + l, y + t);
    if (framed) correctLanding(x, y, x + l, y + t, bx, by);
}

// Some desktops put the frame elsewhere than asked (twm takes the request for the corner inside
// the frame's border, so the window would creep by the border at every start): once the frame
// has moved, it is asked once more by what it missed. A frame that stays where it was (the
// desktop did not answer, or refused) or lands far off (the desktop placed it itself) is left.
void SdlDisplay::correctLanding(int32_t x, int32_t y, int32_t askedX, int32_t askedY, int32_t fromX, int32_t fromY) {
    constexpr int32_t kMostMissed = 64;
    constexpr int32_t kWaitMs = 500;
    int32_t fx = fromX, fy = fromY;
    const Uint64 until = SDL_GetTicks64() + kWaitMs;
    while (x11_->frameCorner(window_, fx, fy) && fx == fromX && fy == fromY && (fx != x || fy != y) &&
           SDL_GetTicks64() < until)
        SDL_Delay(10);
    if ((fx == fromX && fy == fromY) || (fx == x && fy == y) || std::abs(fx - x) > kMostMissed ||
        std::abs(fy - y) > kMostMissed)
        return;
    SDL_SetWindowPosition(window_, askedX - (fx - x), askedY - (fy - y));
}

// The bounds SDL gives for the window's display (its first when the window is not there), or the
// desktop's size where SDL cannot tell.
Rect SdlDisplay::displayRect(int (*bounds)(int, SDL_Rect*)) const {
    SDL_Rect r;
    const int idx = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (bounds(idx < 0 ? 0 : idx, &r) != 0) {
        int32_t w, h;
        desktopSize(w, h);
        return Rect{0, 0, w, h};
    }
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

Rect SdlDisplay::workArea() const { return displayRect(SDL_GetDisplayUsableBounds); }

Rect SdlDisplay::screenArea() const { return displayRect(SDL_GetDisplayBounds); }

void SdlDisplay::frameBorders(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    left = top = right = bottom = 0;
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) left = top = right = bottom = 0;
    // Just shown, SDL may not know the frame yet that the desktop already reports.
    if (x11_ && left == 0 && top == 0 && right == 0 && bottom == 0) x11_->frame(window_, left, top, right, bottom);
}

int32_t SdlDisplay::createCursor(const uint8_t* bgra, int32_t width, int32_t height, int32_t hotX, int32_t hotY) {
    if (!bgra || width <= 0 || height <= 0 || width > 256 || height > 256) return 0;
    // B, G, R, A bytes are ARGB8888 words on this little-endian layout.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return 0;
    SDL_Cursor* c = SDL_CreateColorCursor(s, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(s);
    if (!c) return 0;
    const int32_t id = nextCursor_++;
    cursors_[id] = c;
    return id;
}

void SdlDisplay::destroyCursor(int32_t id) {
    auto it = cursors_.find(id);
    if (it == cursors_.end()) return;
    if (SDL_GetCursor() == it->second) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(it->second);
    cursors_.erase(it);
}

void SdlDisplay::setCursor(int32_t id) {
    if (id == kCursorHidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    auto it = cursors_.find(id);
    SDL_SetCursor(it != cursors_.end() ? it->second : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlDisplay::warpPointer(int32_t x, int32_t y) {
    if (!window_) return;
    int32_t wx = x, wy = y;
    pageToWindow(wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlDisplay::desktopSize(int32_t& w, int32_t& h) const {
    SDL_DisplayMode m;
    const int idx = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDesktopDisplayMode(idx < 0 ? 0 : idx, &m) == 0) {
        w = m.w;
        h = m.h;
    } else {
        w = 800;
        h = 600;
    }
}

}  // namespace host
