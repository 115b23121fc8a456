// Tables of the save subsystem that the picture loaders read; the save code fills them.
#include "graphics/rebuild_log.h"

std::array<int32_t, kSurfListings> gISurfSet{};
std::array<int32_t, kInfoFiles> gIFileKeys{};
std::array<std::array<char, 32>, kInfoFiles> gIFileNames{};
