#include <algorithm>
#include <cstring>
#include <string>

#include "host/screen_copy.h"
#include "host/sdl/sdl_parts.h"

namespace host {

bool SdlDisplay::create(int32_t width, int32_t height, bool fullScreen) {
    destroy();
    width_ = width;
    height_ = height;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        destroy();
        return false;
    }
    // The page keeps its size and aspect in any window; the rest is black bars, and mouse
    // positions come back in page coordinates.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        destroy();
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    screen_.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 3; i < screen_.size(); i += 4) screen_[i] = 0xFF;
    return true;
}

void SdlDisplay::destroy() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void SdlDisplay::show(bool v) {
    if (!window_) return;
    if (v) {
        SDL_ShowWindow(window_);
        repaint();
    } else {
        SDL_HideWindow(window_);
    }
}

bool SdlDisplay::visible() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN); }

void SdlDisplay::setTitle(std::string_view utf8) {
    if (window_) SDL_SetWindowTitle(window_, std::string(utf8).c_str());
}

bool SdlDisplay::present(const PageView& page, std::span<const Rect> rects, int32_t shiftX, int32_t shiftY) {
    if (!window_ || !page.pixels) return false;
    copyPageToScreen(screen_, width_, height_, page, rects, shiftX, shiftY);
    repaint();
    return true;
}

void SdlDisplay::repaint() {
    if (!renderer_) return;
    SDL_UpdateTexture(texture_, nullptr, screen_.data(), width_ * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlDisplay::setFullScreen(bool on) {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (!on) SDL_SetWindowSize(window_, width_, height_);
    repaint();
    return true;
}

bool SdlDisplay::fullScreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP); }

void SdlDisplay::windowPosition(int32_t& x, int32_t& y) const {
    x = y = 0;
    if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

void SdlDisplay::setWindowPosition(int32_t x, int32_t y) {
    if (window_) SDL_SetWindowPosition(window_, x, y);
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
