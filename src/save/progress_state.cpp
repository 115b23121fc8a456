#include "save/progress_state.h"

#include "save/global_save.h"
#include "save/mode_flags.h"

int32_t gGlobalSaveOn = 0;
int32_t gPresentRequest = 0;
int32_t gSkipPresentInterval = 0;
int32_t gPageHookMask = 0;

void SAVprogressInit() {
    gScriptModeFlags = kModeFlagsStart;
    gGblPageMode = 0;
    gGlobalSaveOn = 0;
    gPresentRequest = 0;
    gSkipPresentInterval = 0;
    gPageHookMask = 0;
    SAVglobalInit();
}

void SAVsetModeFlags(uint32_t bits, int32_t operation) {
    if (operation == 1) gScriptModeFlags |= bits;
    else if (operation == 2) gScriptModeFlags &= ~bits;
    else gScriptModeFlags = bits;
    if (gScriptModeFlags & 0x4000000) gScriptModeFlags |= 0x8000008;
    else gScriptModeFlags &= ~0x8000000u;
    if (gScriptModeFlags & 0x400) gScriptModeFlags |= 0x808;
    else gScriptModeFlags &= ~0x800u;
}
