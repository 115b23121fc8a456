#pragma once
// The four save-set lists: surfaces whose building is logged and rebuilt by a load
// (gSave.iSurfSet), surfaces kept by a load, characters stored in the snapshot and characters
// kept by a load, all in save/save_state.h. Entries hold number + 1, 0 free.
#include <array>
#include <cstdint>

#include "save/picture_tables.h"

inline constexpr int32_t kSaveSetEntries = kSurfListings;

// True when number n stands in the list.
bool SAVinSaveSet(const std::array<int32_t, kSaveSetEntries>& list, int32_t n);
void SAVbindSaveSetCommands();
