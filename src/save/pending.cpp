// Stand-ins until the save room is built: the read mark of the current page, the slot load
// (a requested load restores nothing yet), and the quick-save ring, which stays empty.
#include "save/progress_state.h"
#include "save/slot_saves.h"
#include "save/snapshot_services.h"
#include "script/runner.h"

int32_t gPageRead = 0;

int32_t SAVperformLoad() {
    gScriptRequests &= ~kRequestSlotLoad;
    return 0;
}

const SaveSnapshot* SAVringEntry(int32_t, SaveTime*) { return nullptr; }
int32_t SAVpushQuickSave() { return -1; }
