#pragma once
// What input, the cursor and the frame pacing need of the rooms above them: script
// variables, the menu layer's copy of the input and the graphics room's surface load and free
// for the cursor pictures (the words they only read, the global flags among them, and the
// script mode word's one writer, are in platform/shared_state.h). The engine fills
// gPlatformHooks at start; until then each hook does what a game without those rooms sees.
#include <cstdint>

struct PlatformHooks {
    int32_t (*getVar)(int32_t i);
    // KeyReset's refill of the menu layer's input copy.
    void (*refreshMenuInput)();
    // Loads a picture into surface slot n, as DXGLloadSurf.
    int32_t (*loadSurf)(int32_t n, const char* name, uint32_t flags, int32_t cacheIncrement);
    // Empties surface slot n (a load queued for it is dropped too).
    void (*freeSurf)(int32_t n);
};
extern PlatformHooks gPlatformHooks;
// The hooks as they are before the engine fills them.
PlatformHooks SYSdefaultHooks();
