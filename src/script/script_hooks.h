#pragma once
// What the script engine calls of the rooms above it: the command registry that binds every
// room's handlers, the save room's slot load and the text room's fonts.
// The engine fills gScriptHooks at start; until then only the engine's own handlers are bound,
// a requested load finds nothing to restore and no fonts are made.
#include <cstdint>
#include "script/script_state.h"

struct ScriptHooks {
    // Binds every room's command handlers (SCRvmInit runs it).
    void (*bindHandlers)();
    // Runs once they are bound. Nothing in the game: a test's program wraps them here.
    void (*handlersBound)();
    // Performs a pending slot load (bit 0x1000000 of gScript.requests), clearing that bit; 1
    // when the page snapshot was restored.
    int32_t (*performLoad)();
    void (*initFonts)();
    void (*deleteFonts)();
};
extern ScriptHooks gScriptHooks;
ScriptHooks SCRdefaultHooks();
