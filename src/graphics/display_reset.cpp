/*
 * Carries surface contents across the re-creation of the display device by holding packed copies
 * of the pixels in memory. DXGLresetDevice runs save, reinit and restore in that order, and the
 * surfacesSaved flag ties them together: saving sets it, and the other two do nothing without it.
 * Surfaces 0 to 999, apart from heap ones, give up their pixel storage and are created again under
 * the same number, while screen slots only get pixels copied into the records that exist after the
 * reinit. gBackups, indexed by surface number, holds everything in between.
 */
#include "graphics/display_reset.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/camera.h"
#include "graphics/image_load.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"


namespace {

// A surface's pixels, rows packed, while the device is away.
struct Backup {
    // Null means that the slot has no back-up; both restore paths test this and skip it.
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0, height = 0;
};
std::array<Backup, kSurfCount> gBackups;
// The screen slots worth keeping: the back page and the page names 1004-1007.
constexpr int32_t kScreenSaved[] = {1001, 1004, 1005, 1006, 1007};

// Drops the padding between rows: 100 pixels of 4 bytes take 400 bytes here even where the pitch
// is 512. When the allocation fails, pixels stays null and the slot counts as not backed up.
bool copyOut(const SurfRec& r, const uint8_t* px, Backup& b) {
    const size_t row = size_t(r.width) * size_t(r.bytesPerPixel);
    b.pixels.reset(new (std::nothrow) uint8_t[row * size_t(r.height)]());
    if (!b.pixels) return false;
    b.width = r.width;
    b.height = r.height;
    for (int32_t y = 0; y < r.height; ++y)
        std::memcpy(b.pixels.get() + row * size_t(y), px + size_t(y) * size_t(r.pitch), row);
    return true;
}

// Copies only the area both sizes share. An 800x600 back-up put into a 640x480 record moves 480
// rows of 2560 bytes, stepping 3200 bytes through the back-up and one pitch through the surface.
void copyIn(SurfRec& r, uint8_t* px, const Backup& b) {
    const int32_t w = std::min(r.width, b.width), h = std::min(r.height, b.height);
    const size_t srcRow = size_t(b.width) * 4;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(px + size_t(y) * size_t(r.pitch), b.pixels.get() + srcRow * size_t(y), size_t(w) * 4);
}

}  // namespace

void DXGLforgetBackups() {
    for (auto& b : gBackups) b = Backup{};
}

int32_t DXGLbackupSurf(int32_t n) {
    SurfRec* r = DXGLsurf(n);
    if (!r || !DXGLisSurfValid(n)) return 0;
    // Heap surfaces stay where they are through the reset; DXGLrestoreSurf skips them by the same
    // test.
    if (r->flags & kSurfHeap) return 1;
    Backup& b = gBackups[size_t(n)];
    b = Backup{};
    const bool display = r->isDisplayKind();
    uint8_t* px = DXGLlockRec(r, 1);
    if (!px || !copyOut(*r, px, b)) return 0;
    if (display) DXGLlockRec(r, 0);
    // The device's object goes; the record stays with the back-up.
    r->memory.reset();
    // Size, flags, colour key and cell table are left in the record, because DXGLrestoreSurf reads
    // them from there.
    r->pixels = nullptr;
    r->bitmap = false;
    r->ddSurface = false;
    return 1;
}

int32_t DXGLrestoreSurf(int32_t n) {
    SurfRec* r = DXGLsurf(n);
    if (!r) return 0;
    if (r->flags & kSurfHeap) return 1;
    Backup& b = gBackups[size_t(n)];
    if (!b.pixels) return 0;
    const bool display = r->isDisplayKind();
    const int32_t w = r->width, h = r->height;
    const uint32_t flags = r->flags, cellFlags = r->cellFlags, key = r->colourKey;
    SurfCell* cells = r->cells;
    r->cells = nullptr;  // the table moves to the new record
    r->cellFlags = 0;
    if (!DXGLcreateSurf(n, w, h, display ? (flags | kSurfDirect) : flags)) {
        // No record holds the table at this point, so a table marked by the top bit of cellFlags
        // is deleted here; without that bit it is left alone.
        if (cellFlags & 0x80000000u) delete[] cells;
        b = Backup{};
        return 0;
    }
    SurfRec* nr = DXGLsurf(n);
    // Takes off the kSurfDirect bit that may have been added for the creation alone.
    nr->flags = flags;
    uint8_t* px = DXGLlockRec(nr, 1);
    if (px) copyIn(*nr, px, b);
    if (display) {
        DXGLlockRec(nr, 0);
        if (key != 0xFFFFFF) nr->colourKey = key;
    }
    nr->cellFlags = cellFlags;
    nr->cells = cells;
    b = Backup{};
    return 1;
}

int32_t DXGLsaveSurfaces() {
    // A second save would empty the back-ups and then find the pixels already released, so it is
    // refused until a restore clears the flag.
    if (gGraphics.surfacesSaved) return 0;
    DXGLpauseLoader(1);
    for (int32_t n = 0; n < 1000; ++n) DXGLbackupSurf(n);
    for (int32_t n : kScreenSaved) {
        // The live record of a screen slot goes with the device; only its pixels stay.
        if (DXGLsurf(n) && DXGLisSurfValid(n)) {
            SurfRec* r = DXGLsurf(n);
            uint8_t* px = DXGLlockRec(r, 1);
            if (!px || !copyOut(*r, px, gBackups[size_t(n)])) gBackups[size_t(n)] = Backup{};
            if (r->isDisplayKind()) DXGLlockRec(r, 0);
        }
    }
    gGraphics.surfacesSaved = 1;
    return 1;
}

int32_t DXGLreinit(int32_t width, int32_t height, int32_t bits, uint32_t flags) {
    if (!gGraphics.surfacesSaved) return 0;
    gGraphics.reinitInProgress = 1;
    DXGLinit(width, height, bits, flags);
    // The camera keeps its own settings and applies them again when it is rebuilt.
    DXGLsetFov(gGraphics.fovValue);
    DXGLsetCameraEx(gGraphics.camera.position, gGraphics.camera.distance, gGraphics.camera.angles);
    gGraphics.reinitInProgress = 0;
    return 1;
}

int32_t DXGLrestoreSurfaces() {
    if (!gGraphics.surfacesSaved) return 0;
    for (int32_t n = 0; n < 1000; ++n) DXGLrestoreSurf(n);
    for (int32_t n = 1000; n < 1008; ++n) {
        Backup& b = gBackups[size_t(n)];
        if (!b.pixels) continue;
        if (SurfRec* r = DXGLsurf(n)) {
            if (uint8_t* px = DXGLlockRec(r, 1)) copyIn(*r, px, b);
            if (r->isDisplayKind()) DXGLlockRec(r, 0);
        }
        b = Backup{};
    }
    DXGLpauseLoader(0);
    gGraphics.surfacesSaved = 0;
    return 1;
}

int32_t DXGLresetDevice(int32_t width, int32_t height, int32_t bits, uint32_t flags) {
    // Nothing of the reset belongs in the rebuild log, whoever calls it.
    const int32_t rebuild = gGraphics.displayRebuild;
    // The earlier value comes back at the end, so a caller that had set it already still finds it
    // set.
    gGraphics.displayRebuild = 1;
    DXGLsaveSurfaces();
    DXGLreinit(width, height, bits, flags);
    DXGLrestoreSurfaces();
    gGraphics.displayRebuild = rebuild;
    return 1;
}
