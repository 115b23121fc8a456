/*
 * Draws a page of pixels scaled into an output of another size and hands back the result as bytes.
 * presentedFrame builds a temporary surface, software renderer and texture, draws through
 * drawPage, then copies the surface out. drawPage takes its target rectangle from fitPage, while
 * scaleForDpi stands apart and turns a screen density into a whole scale.
 */
#include "host/sdl/sdl_present.h"

#include "host/sdl/sdl_parts.h"

#include <algorithm>
#include <cstring>

namespace host {

SDL_Rect fitPage(int32_t pageW, int32_t pageH, int32_t areaW, int32_t areaH) {
    SDL_Rect r{0, 0, areaW, areaH};
    if (pageW <= 0 || pageH <= 0 || areaW <= 0 || areaH <= 0) return r;
    // Cross-multiplying compares the aspects without fractions, and adding half the divisor rounds
    // to nearest. A 640x480 page in 1920x1080 gives 691200 <= 921600, so it keeps the full height,
    // is 1440 wide and starts at x 240.
    if (int64_t(pageW) * areaH <= int64_t(pageH) * areaW)
        r.w = int(std::min<int64_t>(areaW, (2 * int64_t(pageW) * areaH + pageH) / (2 * int64_t(pageH))));
    else r.h = int(std::min<int64_t>(areaH, (2 * int64_t(pageH) * areaW + pageW) / (2 * int64_t(pageW))));
    r.x = (areaW - r.w) / 2;
    r.y = (areaH - r.h) / 2;
    return r;
}

int32_t scaleForDpi(double dpi) {
    // A quarter over a step takes it: 168 dots an inch (1.75) is 2, 144 (1.5) stays 1.
    if (!(dpi > 0) || dpi > 1000) return 1;
    // The clamp lifts 48 dpi, which truncates to 0, up to 1 and holds 1000 dpi, which gives 10, at
    // 8.
    return std::clamp(int32_t(dpi / 96 + 0.25), 1, 8);
}

void drawPage(SDL_Renderer* renderer, SDL_Texture* page, int32_t pageW, int32_t pageH) {
    SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int ow = 0, oh = 0;
    // The window's size is only a fallback, and a renderer made on a surface has no window, hence
    // the null test.
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) {
        SDL_Window* w = SDL_RenderGetWindow(renderer);
        if (w) SDL_GetWindowSize(w, &ow, &oh);
    }
    const SDL_Rect to = fitPage(pageW, pageH, ow, oh);
    SDL_RenderCopy(renderer, page, nullptr, &to);
}

bool presentedFrame(const std::vector<uint8_t>& page, int32_t pageW, int32_t pageH, int32_t outW, int32_t outH,
                    std::vector<uint8_t>& out) {
    if (pageW <= 0 || pageH <= 0 || outW <= 0 || outH <= 0 || page.size() < size_t(pageW) * size_t(pageH) * 4)
        return false;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* t =
        r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pageW, pageH) : nullptr;
    // With blending off, the page's alpha bytes cannot mix it with the black drawn beneath.
    bool ok = t && SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE) == 0 &&
              SDL_UpdateTexture(t, nullptr, page.data(), pageW * 4) == 0;
    if (ok) {
        drawPage(r, t, pageW, pageH);
        // SDL may batch drawing commands, so they must be run before the surface's pixels are
        // read.
        SDL_RenderFlush(r);
        out.resize(size_t(outW) * size_t(outH) * 4);
        // B, G, R, A bytes are ARGB8888 words on this little-endian layout.
        for (int32_t y = 0; y < outH; ++y)
            std::memcpy(out.data() + size_t(y) * size_t(outW) * 4,
                        static_cast<const uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch),
                        size_t(outW) * 4);
    }
    // The texture belongs to the renderer and the renderer draws into the surface, so they go in
    // that order.
    if (t) SDL_DestroyTexture(t);
    if (r) SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ok;
}

}  // namespace host
