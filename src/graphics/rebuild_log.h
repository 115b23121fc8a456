#pragma once
// The surface rebuild log: how each surface listed in the save room's gSave.iSurfSet was built, so that a saved
// page can rebuild it. Layer j of listing i lives at position i * 4 + j.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// One layer, six words as the page save stores them.
struct SurfLayerRec {
    int32_t xWidth;       // x in the low 16 bits, the picture's width above; a blank or loaded surface: its width
    int32_t yHeight;      // likewise y and height
    int32_t flags;        // the surface or load flags; a colour filter: its strength and mode
    int32_t param;        // colour key or paste parameter; a colour filter: curve 0
    int32_t maskListing;  // a masked paste: the mask source's listing; a colour filter: curve 1
    int32_t maskKey;      // a masked paste: the mask file's info-file key; a colour filter: curve 2
};
static_assert(std::is_standard_layout_v<SurfLayerRec> && sizeof(SurfLayerRec) == 24);
static_assert(offsetof(SurfLayerRec, flags) == 8 && offsetof(SurfLayerRec, param) == 12);
static_assert(offsetof(SurfLayerRec, maskListing) == 16 && offsetof(SurfLayerRec, maskKey) == 20);
// A cleared layer.
inline constexpr SurfLayerRec kEmptySurfLayer{0, 0, 0, 0xFFFFFF, 0, 0};

constexpr int32_t kSurfListings = 80;
constexpr int32_t kSurfLayers = 4;

// The info-file table (the save room's, read through gGraphicsHooks): a picture's base name
// picks the key that the log records.
constexpr int32_t kInfoFiles = 1024;

// Listing index of surface n, or -1.
int32_t DXGLfindListing(int32_t n);
// Writers of the log.
void DXGLlogCreated(int32_t n, int32_t width, int32_t height, uint32_t flags);
void DXGLlogFreed(int32_t n);
void DXGLlogResetCount(int32_t n);
// The entry of a picture load: looks the resolved name's base up in the info-file table.
void DXGLlogLoad(int32_t n, const char* resolvedName, int32_t width, int32_t height, uint32_t flags);
// The key of the first used info-file entry whose name starts with the base name, or 0.
int32_t DXGLinfoFileKey(const char* resolvedName);
void DXGLresetRebuildLog();
