#pragma once
// What input, the cursor and the frame pacing need of the rooms above them: script
// variables, the script mode word and global flags, the message layer's key masks and hide
// words, the menu layer's copy of the input and the cursor picture loader. The engine fills
// gPlatformHooks at start; until then each hook does what a game without those rooms sees.
#include <cstdint>

#include "platform/input/msg_key_masks.h"

struct PlatformHooks {
    int32_t (*getVar)(int32_t i);
    uint32_t (*modeFlags)();
    // As SAVsetModeFlags: 1 sets the bits, 2 clears them, any other replaces the word.
    void (*setModeFlags)(uint32_t bits, int32_t operation);
    // Clears bits of the mode word and nothing else.
    void (*clearModeBits)(uint32_t bits);
    int32_t (*globalFlag)(int32_t bit);
    const MsgKeyMasks& (*keyMasks)();
    int32_t (*msgHidden)();
    uint32_t (*cursorHide)();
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
