#include "graphics/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/cp932.h"
#include "compositor/blt.h"
#include "compositor/compositor_state.h"
#include "graphics/draw_mode_table.h"
#include "graphics/display_reset.h"
#include "graphics/image_cache.h"
#include "graphics/image_load.h"
#include "graphics/rebuild_log.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "platform/system/work_meter.h"


namespace {
bool gDeviceUp = false;       // DXGLinit brought the display mode up
bool gOwnsDisplay = false;    // ... and had to create the host display itself
bool gDeviceObjects = false;  // DXGLcreateDevice ran
}

int32_t DXGLfreeSurf(int32_t n) {
    // A slot looked at is work even when empty: commands free whole ranges of them.
    work::charge(1);
    // A display reset remakes slots as they were: a load queued for one still belongs there.
    if (!gGraphics.surfacesSaved) DXGLslotChanged(n);
    if (!DXGLsurf(n)) return 0;
    gCompositorState.surfTable[size_t(n)].reset();
    DXGLlogFreed(n);
    return 1;
}

int32_t DXGLcreateSurf(int32_t n, int32_t width, int32_t height, uint32_t flags) {
    if (!DXGLinRange(n)) return 0;
    DXGLfreeSurf(n);
    auto rec = DXGLcreateSurfRec(width, height, flags);
    if (!rec) return 0;
    const uint32_t recFlags = rec->flags;
    gCompositorState.surfTable[size_t(n)] = std::move(rec);
    DXGLlogCreated(n, width, height, recFlags);
    return 1;
}

int32_t DXGLnewSurfSlot(int32_t n) {
    if (!DXGLinRange(n)) return 0;
    DXGLfreeSurf(n);
    gCompositorState.surfTable[size_t(n)] = std::make_unique<SurfRec>();
    return 1;
}

void DXGLsetRecName(SurfRec& rec, const char* name) {
    std::memset(rec.name, 0, sizeof rec.name);
    if (name) gsx::copyText(rec.name, name);
}

void DXGLsetSurfName(int32_t n, const char* name) {
    if (SurfRec* r = DXGLsurf(n)) DXGLsetRecName(*r, name);
}

int32_t DXGLmapPage(int32_t n) {
    switch (n) {
        case 1001: return 1001 + gGraphics.backPage;
        case 1002: return gGraphics.backPage == 0 ? 1002 : 1001;
        case 1004: return 1001;
        case 1005: return 1002;
        default: return n;
    }
}

int32_t DXGLfillRect(int32_t n, const RECT* rect, uint32_t colour) {
    n = DXGLmapPage(n);
    SurfRec* r = DXGLsurf(n);
    if (!r || !DXGLisSurfValid(n)) return 0;
    RECT a = rect ? *rect : RECT{0, 0, r->width, r->height};
    // The fill never writes outside the surface, whatever rectangle it is given.
    a.left = std::max(a.left, 0);
    a.top = std::max(a.top, 0);
    a.right = std::min(a.right, r->width);
    a.bottom = std::min(a.bottom, r->height);
    uint8_t* px = DXGLlockRec(r, 1);
    if (!px) return 0;
    if (!a.empty()) work::chargePixels(int64_t(a.right - a.left) * (a.bottom - a.top));
    if (r->bytesPerPixel == 4 && !a.empty()) {
        // One row filled, then copied down: a copy per row rather than a store per pixel.
        const size_t w = size_t(a.right - a.left), rowBytes = w * 4;
        uint8_t* first = px + int64_t(a.top) * r->pitch + int64_t(a.left) * 4;
        uint32_t* row = reinterpret_cast<uint32_t*>(first);
        // The first row too: a few pixels stored, then what is done copied onto what is not.
        size_t done = std::min<size_t>(w, 16);
        std::fill(row, row + done, colour);
        for (size_t part = 0; done < w; done += part) {
            part = std::min(done, w - done);
            std::memcpy(row + done, row, part * 4);
        }
        for (int32_t y = a.top + 1; y < a.bottom; ++y)
            std::memcpy(px + int64_t(y) * r->pitch + int64_t(a.left) * 4, first, rowBytes);
    }
    // The display kind is filled as a blit would: it ends unlocked.
    if (r->isDisplayKind()) DXGLlockRec(r, 0);
    return 1;
}

int32_t DXGLclipRect(RECT* adjusted, RECT* rect, const RECT* bound) {
    RECT b;
    if (bound) {
        b = *bound;
    } else {
        const SurfRec* page = DXGLsurf(kBackPageSurf);
        b = page ? RECT{0, 0, page->width, page->height} : RECT{};
    }
    // Differences are formed in 64 bits and stored wrapping, so no rectangle overflows.
    auto move = [](int32_t& v, int64_t by) { v = int32_t(uint32_t(int64_t(v) + by)); };
    if (rect->left < b.left) {
        move(adjusted->left, int64_t(b.left) - rect->left);
        rect->left = b.left;
    }
    if (rect->top < b.top) {
        move(adjusted->top, int64_t(b.top) - rect->top);
        rect->top = b.top;
    }
    if (rect->right > b.right) {
        move(adjusted->right, int64_t(b.right) - rect->right);
        rect->right = b.right;
    }
    if (rect->bottom > b.bottom) {
        move(adjusted->bottom, int64_t(b.bottom) - rect->bottom);
        rect->bottom = b.bottom;
    }
    return rect->left < rect->right && rect->top < rect->bottom;
}

namespace {
int32_t copyThroughKernel(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key,
                          const RECT* dstBounds, const RECT* srcBounds) {
    CharRec plain = BLTplainCopyChar();
    int32_t toneAdd[4] = {0, 0, 0, 0};
    RECT sr = *srcRect, dr = *dstRect;
    if (const SurfRec* d = DXGLsurf(dst)) {
        // At most the destination's pixels, however large the rectangle.
        const int64_t w = std::clamp<int64_t>(int64_t(dr.right) - dr.left, 0, d->width);
        const int64_t h = std::clamp<int64_t>(int64_t(dr.bottom) - dr.top, 0, d->height);
        work::chargePixels(w * h);
    }
    BltCall call;
    call.dstSurf = dst, call.dstRect = &dr, call.dstClip = dstBounds;
    call.srcSurf = src, call.srcRect = &sr, call.srcBounds = srcBounds;
    call.toneAdd = toneAdd, call.colourKey = key, call.chr = &plain;
    return gDrawModeTablePtr[key != 0xFFFFFF ? 1 : 0](call);
}
}  // namespace

int32_t DXGLcopyRect(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key) {
    src = DXGLmapPage(src);
    dst = DXGLmapPage(dst);
    if (!srcRect || !dstRect) return 0;
    const SurfRec* s = DXGLsurf(src);
    const SurfRec* d = DXGLsurf(dst);
    const RECT sb = s ? RECT{0, 0, s->width, s->height} : RECT{};
    const RECT db = d ? RECT{0, 0, d->width, d->height} : RECT{};
    RECT sc = *srcRect, dc = *dstRect;
    if (!DXGLclipRect(&dc, &sc, &sb)) return 0;
    if (!DXGLclipRect(&sc, &dc, &db)) return 0;
    return copyThroughKernel(src, srcRect, dst, dstRect, key, &db, &sb);
}

int32_t DXGLcopyRectEx(int32_t src, const RECT* srcRect, int32_t dst, const RECT* dstRect, uint32_t key) {
    src = DXGLmapPage(src);
    dst = DXGLmapPage(dst);
    if (!srcRect || !dstRect) return 0;
    return copyThroughKernel(src, srcRect, dst, dstRect, key, nullptr, nullptr);
}

// ---- Device ----

int32_t DXGLreleaseAll() {
    DXGLcacheClear();
    // A display reset keeps the script surfaces' records; their pixels are backed up.
    if (!gGraphics.reinitInProgress)
        for (int32_t n = 0; n < 1000; ++n) gCompositorState.surfTable[size_t(n)].reset();
    for (int32_t n : {kConvSurf, kOtherPageSurf, kBackPageSurf, kPrimarySurf})
        gCompositorState.surfTable[size_t(n)].reset();
    // The window stays: a display reset re-creates the surfaces on the same host display.
    gDeviceObjects = false;
    return 1;
}

int32_t DXGLcreateDevice(uint32_t flags) {
    DXGLreleaseAll();
    gGraphics.displayMode.flags = flags;
    if (!host::installed() || !host::current().display) return 0;
    // The host shows one 800x600 32-bit page and scales it; that is the one mode there is.
    gGraphics.modeTable[0] = DisplayModeRec{800, 600, 60, 32};
    gGraphics.modeCount = 1;
    gDeviceObjects = true;
    DXGLcacheSetBudget(gCacheSettings[0], gCacheSettings[1], gCacheSettings[2], gCacheSettings[3], gCacheSettings[4]);
    return 1;
}

int32_t DXGLfindMode(int32_t width, int32_t height, int32_t bits) {
    for (int32_t i = 0; i < gGraphics.modeCount; ++i) {
        const auto& m = gGraphics.modeTable[size_t(i)];
        if (m.width == width && m.height == height && m.bitsPerPixel == bits) return i;
    }
    return -2;
}

int32_t DXGLsetDisplayMode(int32_t width, int32_t height, int32_t bits) {
    if (!gDeviceObjects) return 0;
    bool found = false;
    for (int32_t b : {bits, 32, 24, 16, 15}) {
        if (DXGLfindMode(width, height, b) >= 0) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    const bool full = (gGraphics.displayMode.flags & 0x4) != 0;
    if (!host::display().isOpen()) {
        // Normally the window exists already; without one the device brings its own.
        if (!host::display().create(width, height, full)) return 0;
        gOwnsDisplay = true;
    } else if (host::display().fullScreen() != full && !host::display().setFullScreen(full)) {
        return 0;
    }
    gGraphics.displayMode.width = width;
    gGraphics.displayMode.height = height;
    gGraphics.displayMode.bitsPerPixel = bits;
    gDeviceUp = true;
    return 1;
}

int32_t DXGLcreateBackBuffers(int32_t width, int32_t height) {
    for (int32_t n : {kConvSurf, kOtherPageSurf, kBackPageSurf}) DXGLfreeSurf(n);
    DXGLcreateSurf(kBackPageSurf, width, height, kSurfDib);
    DXGLcreateSurf(kOtherPageSurf, width, height, kSurfDib);
    auto conv = DXGLcreateSurfRec(width, height, kSurfDirect);
    if (!conv) return 0;
    gCompositorState.surfTable[kConvSurf] = std::move(conv);
    return 1;
}

int32_t DXGLcreatePrimary(int32_t width, int32_t height) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto primary = DXGLcreateSurfRec(width, height, kSurfDirect);
        if (!primary) continue;
        gCompositorState.surfTable[kPrimarySurf] = std::move(primary);
        if (!DXGLcreateBackBuffers(width, height)) {
            gCompositorState.surfTable[kPrimarySurf].reset();
            continue;
        }
        return 1;
    }
    return 0;
}

int32_t DXGLinit(int32_t width, int32_t height, int32_t bits, uint32_t flags) {
    DXGLreleaseAll();
    if (!DXGLcreateDevice(flags)) return 0;
    if (!DXGLsetDisplayMode(width, height, bits)) return 0;
    if (!DXGLcreatePrimary(width, height)) return 0;
    return 1;
}

int32_t DXGLrelease() {
    // No picture loads once the device is gone: the loader thread ends here, before the
    // archives it reads from are unmounted.
    DXGLresetLoader();
    DXGLreleaseAll();
    if (gOwnsDisplay && host::installed() && host::current().display) host::display().destroy();
    gOwnsDisplay = false;
    gDeviceUp = false;
    return 1;
}

void DXGLresetSurfaces() {
    for (auto& s : gCompositorState.surfTable) s.reset();
    if (gOwnsDisplay && host::installed() && host::current().display) host::display().destroy();
    gOwnsDisplay = false;
    gDeviceUp = false;
    gDeviceObjects = false;
    gGraphics.displayMode = DisplayMode{};
    gGraphics.modeCount = -1;
    gGraphics.backPage = 0;
}
