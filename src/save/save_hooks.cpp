/*
 * Gives each hook a callable default, so callers need no null test before the engine installs its
 * own.
 */
#include "save/save_hooks.h"

#include <algorithm>

SaveHooks gSaveHooks{
    .writeEvtBlock = [](uint8_t* out) { std::fill_n(out, kSaveEvtBlockSize, uint8_t(0)); },
    .checkEvtBlock = [](const uint8_t*) { return true; },
    .readEvtBlock = [](const uint8_t*) { return true; },
};
