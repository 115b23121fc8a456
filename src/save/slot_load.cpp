// The load that a slot or ring request leaves for the next task step.
#include <memory>

#include "platform/system/environment.h"
#include "save/global_save.h"
#include "save/quick_ring.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/snapshot_restore.h"
#include "save/snapshot_services.h"
#include "script/runner.h"
#include "script/script_state.h"

int32_t SAVperformLoad() {
    // The marks made before the load reach the file first, as the load reads the saves.
    SAVflushReadMarks();
    const uint32_t a = gScript.requests;
    gScript.requests &= ~kRequestSlotLoad;
    const int32_t slot = int32_t(a & 0xFFFFFFu);
    if (a & kRingSlotBit) {
        const int32_t n = slot & 0xFFFF;
        const SaveSnapshot* entry = SAVringEntry(n, nullptr);
        if (!entry) return 0;
        const int32_t e = SAVringIndex(n);
        // The entry is copied first: the restore's page start may push onto the ring.
        auto copy = std::make_unique<SaveSnapshot>(*entry);
        if (!SAVrestoreSnapshot(*copy)) {
            SYSdebugOut("Quick save %d not loaded.\n", n);
            return 0;
        }
        gSave.quickRing.position = e + 1;
        gSave.quickRing.state = -1;
        return 1;
    }
    auto s = std::make_unique<SaveSnapshot>();
    SaveTime date{};
    if (!SAVreadSlot(slot, *s, date)) {
        gSave.slotDates[size_t(slot & 0xFF)].month = 0;
        return 0;
    }
    const int32_t done = SAVrestoreSnapshot(*s);
    if (done) SAVemptyQuickRing();
    else SYSdebugOut("Save file of slot %d not loaded.\n", slot & 0xFFFF);
    return done;
}
