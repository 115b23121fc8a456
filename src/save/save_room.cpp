/*
 * Sets the save room's start state and binds its script commands by handing on to the binder of
 * each of its parts.
 */
#include "save/save_room.h"

#include "save/global_save.h"
#include "save/info_files.h"
#include "save/music_info.h"
#include "save/page_state.h"
#include "save/page_table.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save/sel_memory.h"
#include "sound/shared_state.h"
#include "text/shared_state.h"

// Leaves gSave.progress and the global save as they were; SAVprogressInit resets those.
void SAVinit() {
    SAVresetState();
    // The page words the rooms below keep.
    gPageId = -1;
    // Both page words live outside gSave, so SAVresetState does not reach them and they must be
    // set here.
    gPageRead = 0;
}

void SAVbindCommands() {
    SAVbindInfoFileCommands();
    SAVbindSaveSetCommands();
    SAVbindSaveNameCommands();
    SAVbindGlobalCommands();
    SAVbindMusicInfoCommands();
    SAVbindPageTableCommands();
    SAVbindSnapshotCommands();
    SAVbindSlotCommands();
    SAVbindPageCommands();
    SAVbindQuickRingCommands();
    SAVbindChoiceCommands();
}
