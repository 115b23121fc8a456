// Stand-ins until the save room is built: the tables that the picture loaders read (the
// save code will fill them), the read mark of the current page, and the slot load, where a
// requested load finds nothing to restore.
#include "graphics/rebuild_log.h"
#include "save/picture_tables.h"
#include "save/progress_state.h"
#include "save/snapshot_services.h"
#include "script/runner.h"

std::array<int32_t, kSurfListings> gISurfSet{};
std::array<int32_t, kInfoFiles> gIFileKeys{};
std::array<std::array<char, 32>, kInfoFiles> gIFileNames{};
std::array<std::array<int32_t, 8>, kInfoFiles> gIFileValues{};
std::array<uint8_t, kSnapshotThumbBytes> gSnapshotThumb{};
int32_t gPageRead = 0;

int32_t SAVperformLoad() {
    gScriptRequests &= ~kRequestSlotLoad;
    return 0;
}
