// Stand-ins until the save room is built: the read mark of the current page, and the slot load, where a
// requested load finds nothing to restore.
#include "graphics/rebuild_log.h"
#include "save/picture_tables.h"
#include "save/progress_state.h"
#include "save/snapshot_services.h"
#include "script/runner.h"

// The snapshot thumbnail, until the page snapshot keeps it.
std::array<uint8_t, kSnapshotThumbBytes> gSnapshotThumb{};
int32_t gPageRead = 0;

int32_t SAVperformLoad() {
    gScriptRequests &= ~kRequestSlotLoad;
    return 0;
}
