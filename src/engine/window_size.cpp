#include "engine/window_size.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/window.h"
#include "host/host.h"
#include "platform/files/save_folder.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "engine/engine_state.h"
#include "save/save_state.h"

namespace {

// "gsxw", then the width and the height, little-endian.
constexpr std::array<uint8_t, 4> kMagic{'g', 's', 'x', 'w'};
constexpr size_t kFileSize = 12;
// Room left around a first window for its frame and the desktop's panels.
constexpr int32_t kComfort = 64;

int32_t gStartW = 0, gStartH = 0;  // the size the start gave the window

void put(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint32_t get(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
}

// The remembered size; false when none is (no file, or one this runtime did not write).
bool remembered(int32_t& w, int32_t& h) {
    uint8_t f[kFileSize];
    if (FPKreadSave(kWindowSizeFile, f, sizeof f) != SaveRead::Ok || std::memcmp(f, kMagic.data(), 4) != 0)
        return false;
    const uint32_t rw = get(f + 4), rh = get(f + 8);
    if (rw == 0 || rh == 0 || rw > 0xFFFF || rh > 0xFFFF) return false;
    w = int32_t(rw);
    h = int32_t(rh);
    return true;
}

// The client area the work area holds, the frame (as far as the desktop has told it) aside.
void room(int32_t& w, int32_t& h) {
    int32_t l, t, r, b;
    host::display().frameBorders(l, t, r, b);
    const host::Rect wa = host::display().workArea();
    w = wa.width() - l - r;
    h = wa.height() - t - b;
}

// Never larger than the work area, never smaller than the page (the window's least size).
void fit(int32_t& w, int32_t& h) {
    int32_t rw, rh;
    room(rw, rh);
    w = std::max(std::min(w, rw), gPlatform.screenWidth);
    h = std::max(std::min(h, rh), gPlatform.screenHeight);
}

}  // namespace

void SYSsizeWindow() {
    gStartW = gPlatform.screenWidth;
    gStartH = gPlatform.screenHeight;
    if (gPlatform.fullScreen) return;
    int32_t w, h;
    if (!remembered(w, h)) {
        // The largest whole multiple the desktop's density asks for that the work area holds
        // with room to spare.
        const host::Rect wa = host::display().workArea();
        int32_t n = std::clamp(host::display().desktopScale(), 1, 8);
        while (n > 1 && (int64_t(gPlatform.screenWidth) * n + kComfort > wa.width() ||
                         int64_t(gPlatform.screenHeight) * n + kComfort > wa.height()))
            --n;
        w = gPlatform.screenWidth * n;
        h = gPlatform.screenHeight * n;
    }
    fit(w, h);
    gStartW = w;
    gStartH = h;
    if (w != gPlatform.screenWidth || h != gPlatform.screenHeight) host::display().setClientSize(w, h);
}

void SYSfitWindowSize() {
    if (gPlatform.fullScreen || host::display().maximised()) return;
    int32_t w = 0, h = 0;
    host::display().clientSize(w, h);
    int32_t fw = w, fh = h;
    fit(fw, fh);
    if (fw < w || fh < h) host::display().setClientSize(std::min(fw, w), std::min(fh, h));
}

void SYSsetWindowMultiple(int32_t n) {
    if (gPlatform.fullScreen || gEngine.modeSwitchPending || n < 1) return;
    int32_t rw, rh;
    room(rw, rh);
    while (n > 1 && (int64_t(gPlatform.screenWidth) * n > rw || int64_t(gPlatform.screenHeight) * n > rh)) --n;
    // Where it stands now, so that the window grows from its corner and is then pulled back
    // onto the work area.
    int32_t x, y;
    host::display().windowPosition(x, y);
    SYSsaveWindowPos(x, y);
    host::display().setClientSize(gPlatform.screenWidth * n, gPlatform.screenHeight * n);
    SYSplaceWindow(0);
}

void SYSkeepWindowSize() {
    // Written under the rule the position's global values are: while global saving is on.
    if (!gEngine.rememberWindowPos || !gSave.global.on || gPlatform.fullScreen || host::display().maximised()) return;
    int32_t w = 0, h = 0;
    host::display().clientSize(w, h);
    if (w <= 0 || h <= 0 || (w == gStartW && h == gStartH)) return;
    uint8_t f[kFileSize];
    std::memcpy(f, kMagic.data(), 4);
    put(f + 4, uint32_t(w));
    put(f + 8, uint32_t(h));
    if (FPKwriteSave(kWindowSizeFile, f, sizeof f, true)) gStartW = w, gStartH = h;
}
