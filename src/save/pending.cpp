// Stand-in until the slot saves are built: a requested load finds nothing to restore.
#include "save/snapshot_services.h"
#include "script/runner.h"

int32_t SAVperformLoad() {
    gScriptRequests &= ~kRequestSlotLoad;
    return 0;
}
