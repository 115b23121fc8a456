/*
 * Replaces the whole mode word instead of merging flags, then clears gSave.progress and resets the
 * global save.
 */
#include "save/progress_state.h"

#include "save/global_save.h"
#include "save/mode_flags.h"
#include "save/save_state.h"

void SAVprogressInit() {
    SYSsetModeFlags(kModeFlagsStart, ModeOp::Replace, ModeBy::Direct);
    gSave.progress = {};
    SAVglobalInit();
}
