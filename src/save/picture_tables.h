#pragma once
// The save room's tables that the picture loaders read (through the graphics hooks): the
// surfaces a saved page lists and the info-file table of picture names and their keys.
#include <array>
#include <cstdint>

#include "graphics/rebuild_log.h"

// Written by the snapshot code: 0 free, else a surface number + 1.
extern std::array<int32_t, kSurfListings> gISurfSet;
// A picture's base name picks the key that the rebuild log records.
extern std::array<int32_t, kInfoFiles> gIFileKeys;
extern std::array<std::array<char, 32>, kInfoFiles> gIFileNames;
