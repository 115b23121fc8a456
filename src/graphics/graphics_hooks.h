#pragma once
// What the graphics room reads of the rooms above it: the save room's tables of listed
// surfaces and info files (for the rebuild log, the thumbnails and the automatic display)
// and its page snapshot's thumbnail, and the text windows' page-wait mark. The engine fills
// gGraphicsHooks at start; until then nothing is hidden, listed, keyed or marked.
#include <cstdint>

struct GraphicsHooks {
    // Listing i of the saved page's surfaces (0..79): 0 free, else a surface number + 1.
    int32_t (*surfListing)(int32_t i);
    // Entry k of the info-file table (0..1023): its key (0 unused) and its 32-byte name,
    // not necessarily terminated.
    int32_t (*infoFileKey)(int32_t k);
    const char* (*infoFileName)(int32_t k);
    // The index of the n-th info-file entry whose eight values meet the mask, or -1; and
    // value i (0..7) of entry k.
    int32_t (*findInfoFile)(uint32_t mask, const int32_t* values, int32_t n);
    int32_t (*infoFileValue)(int32_t k, int32_t i);
    // Copies a 22,500-byte thumbnail into the current page snapshot.
    void (*storeSnapshotThumb)(const uint8_t* data);
    // The lowest-numbered text window showing its page-wait mark: 1 with the mark's place on
    // the back page and its kind (bits 8-11 of the page's flags), else 0.
    int32_t (*waitMark)(int32_t* x, int32_t* y, int32_t* markKind);
};
extern GraphicsHooks gGraphicsHooks;
GraphicsHooks DXGLdefaultHooks();
