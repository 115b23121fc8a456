#pragma once
// What the script engine calls of the save subsystem.
#include <cstdint>
#include "script/script_state.h"

// Performs a pending slot load (bit 0x1000000 of gScript.requests), clearing that bit; 1 when
// the page snapshot was restored.
int32_t SAVperformLoad();
// Takes the page snapshot at a page start (pageFlags: the page's flags OR the global page mode).
void SAVtakeSnapshot(int32_t pageFlags);
// Re-renders the screen into the snapshot's thumbnail; 0 when no snapshot was taken yet.
int32_t SAVrefreshThumbnail();
