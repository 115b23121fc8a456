/*
 * Fills the command table by calling four binders in turn, SAVbindCommandsUpToSave first.
 */
#include "engine/room_bindings.h"

#include "engine/system_commands.h"
#include "engine/ex_menus.h"
#include "save/save_room.h"
#include "simulation/evt_sched.h"

void ENGbindRoomHandlers() {
    SAVbindCommandsUpToSave();
    SLGbindCommands();
    ENGbindSystemCommands();
    ENGbindExMenuCommands();
}
