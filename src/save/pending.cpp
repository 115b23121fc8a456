// Tables of the save subsystem that the picture loaders read; the save code fills them.
// And a stand-in until the slot saves are built: a requested load finds nothing to restore.
#include "graphics/rebuild_log.h"
#include "save/snapshot_services.h"
#include "script/runner.h"

std::array<int32_t, kSurfListings> gISurfSet{};
std::array<int32_t, kInfoFiles> gIFileKeys{};
std::array<std::array<char, 32>, kInfoFiles> gIFileNames{};

int32_t SAVperformLoad() {
    gScriptRequests &= ~kRequestSlotLoad;
    return 0;
}
