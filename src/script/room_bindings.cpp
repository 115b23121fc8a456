/*
 * Gives script commands their handlers by calling one bind function per area: blocks and
 * registers, application information, tables, input, sound, movies and graphics.
 */
#include "script/room_bindings.h"

#include "graphics/graphics_commands.h"
#include "graphics/palette_tables.h"
#include "platform/app_info.h"
#include "platform/input_commands.h"
#include "script/blocks.h"
#include "sound/movie_commands.h"
#include "sound/sound_commands.h"

void SCRbindRoomHandlers() {
    SCRbindBlockAndRegisterCommands();
    SYSbindAppInfoCommands();
    TBLbindTableCommands();
    INPbindCommands();
    SNDbindCommands();
    MOVbindCommands();
    DXGLbindCommands();
}
