#include "save/progress_state.h"

#include "save/global_save.h"
#include "save/mode_flags.h"

int32_t gGlobalSaveOn = 0;
int32_t gPresentRequest = 0;
int32_t gSkipPresentInterval = 0;
int32_t gPageHookMask = 0;

void SAVprogressInit() {
    SYSsetModeFlags(kModeFlagsStart, ModeOp::Replace, ModeBy::Direct);
    gGblPageMode = 0;
    gGlobalSaveOn = 0;
    gPresentRequest = 0;
    gSkipPresentInterval = 0;
    gPageHookMask = 0;
    SAVglobalInit();
}
