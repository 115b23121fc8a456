/*
 * Keeps, for each listed surface, up to four layer records and a parallel array of info-file keys,
 * with a count of the layers in use. The writers share one pattern: they do nothing while
 * displayRebuild is set, look the surface up with DXGLfindListing, and ignore one that is not
 * listed. Creation appends a layer, while a load or a free starts again at layer 0.
 */
#include "graphics/rebuild_log.h"

#include <cstring>

#include "common/cp932.h"
#include "common/path.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_state.h"


namespace {
// The entry of a blank surface or a picture load: its size and flags.
SurfLayerRec sizedLayer(int32_t width, int32_t height, uint32_t flags) {
    // Only the low 16 bits are kept, so the upper half of each word is zero: 800 stays 800, 65537
    // becomes 1.
    return SurfLayerRec{.xWidth = width & 0xFFFF,
                        .yHeight = height & 0xFFFF,
                        .flags = int32_t(flags),
                        .param = 0xFFFFFF,
                        .maskListing = 0,
                        .maskKey = 0};
}

// Listing 3, layer 2 lands at 3 * 4 + 2 = 14 in both arrays. Neither index is checked and the
// count is not touched; both are up to the caller.
void writeLayer(int32_t listing, int32_t layer, int32_t key, const SurfLayerRec& rec) {
    const size_t at = size_t(listing) * kSurfLayers + size_t(layer);
    gGraphics.surfLayerKeys[at] = key;
    gGraphics.surfRebuildLog[at] = rec;
}
}  // namespace

// The table holds surface numbers plus one, so an entry of 6 lists surface 5. The sum is 64-bit
// because n + 1 could overflow.
int32_t DXGLfindListing(int32_t n) {
    for (int32_t i = 0; i < kSurfListings; ++i)
        if (gGraphicsHooks.surfListing(i) == int64_t(n) + 1) return i;
    return -1;
}

void DXGLlogCreated(int32_t n, int32_t width, int32_t height, uint32_t flags) {
    if (gGraphics.displayRebuild) return;
    const int32_t i = DXGLfindListing(n);
    if (i < 0) return;
    int32_t& count = gGraphics.surfLayerCount[size_t(i)];
    // A fifth layer is not recorded; a count from outside the range records nothing.
    if (count < 0 || count >= kSurfLayers) return;
    writeLayer(i, count, 0, sizedLayer(width, height, flags));
    ++count;
}

void DXGLlogFreed(int32_t n) {
    if (gGraphics.displayRebuild) return;
    const int32_t i = DXGLfindListing(n);
    if (i < 0) return;
    // Only layer 0 is blanked; layers 1 to 3 keep their old words, and the count alone says they
    // are out of use.
    gGraphics.surfLayerCount[size_t(i)] = 0;
    writeLayer(i, 0, 0, kEmptySurfLayer);
}

void DXGLlogResetCount(int32_t n) {
    if (gGraphics.displayRebuild) return;
    const int32_t i = DXGLfindListing(n);
    if (i >= 0) gGraphics.surfLayerCount[size_t(i)] = 0;
}

int32_t DXGLinfoFileKey(const char* resolvedName) {
    // The base name: everything before the dot that starts the extension.
    const std::string_view base = gsx::withoutExtension(resolvedName ? resolvedName : "");
    for (int32_t k = 0; k < kInfoFiles; ++k) {
        const int32_t key = gGraphicsHooks.infoFileKey(k);
        if (key == 0) continue;
        const char* entry = gGraphicsHooks.infoFileName(k);
        // A name may fill all 32 bytes with no terminator, so the length is bounded.
        const size_t len = strnlen(entry, 32);
        // A longer base cannot be a prefix, and comparing it would read past the entry's text.
        if (base.size() > len) continue;
        if (gsx::equalsNoCase(std::string_view(entry, base.size()), base)) return key;
    }
    return 0;
}

void DXGLlogLoad(int32_t n, const char* resolvedName, int32_t width, int32_t height, uint32_t flags) {
    if (gGraphics.displayRebuild) return;
    const int32_t i = DXGLfindListing(n);
    if (i < 0) return;
    const int32_t key = DXGLinfoFileKey(resolvedName);
    if (key != 0) {
        writeLayer(i, 0, key, sizedLayer(width, height, flags));
        gGraphics.surfLayerCount[size_t(i)] = 1;
    } else {
        // Without a key the log cannot name the picture, so the surface is left with no layers.
        writeLayer(i, 0, 0, kEmptySurfLayer);
        gGraphics.surfLayerCount[size_t(i)] = 0;
    }
}

void DXGLresetRebuildLog() {
    gGraphics.surfLayerCount.fill(0);
    gGraphics.surfLayerKeys.fill(0);
    gGraphics.surfRebuildLog.fill(SurfLayerRec{});
    gGraphics.displayRebuild = 0;
}
