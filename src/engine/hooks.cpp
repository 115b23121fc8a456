/*
 * Runs each room's hook filler, then sets ENGbindRoomHandlers as the script engine's bindHandlers
 * hook, which binds the commands when called later.
 */
#include "engine/hooks.h"

#include "engine/room_bindings.h"
#include "graphics/graphics_room.h"
#include "save/save_room.h"
#include "script/script_hooks.h"
#include "script/script_room.h"
#include "simulation/simulation_room.h"
#include "text/text_room.h"

void ENGinstallHooks() {
    SCRfillLowerHooks();
    DXGLfillLowerHooks();
    TXTfillLowerHooks();
    SAVfillLowerHooks();
    SLGfillLowerHooks();
    gScriptHooks.bindHandlers = ENGbindRoomHandlers;
}
