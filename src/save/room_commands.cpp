/*
 * Calls the command binders of the rooms one after another, from the block and register commands
 * to text entry, so that a single call binds them all.
 */
#include "save/save_room.h"

#include "graphics/effect_commands.h"
#include "graphics/graphics_commands.h"
#include "graphics/palette_tables.h"
#include "save/mode_flags.h"
#include "script/app_info_commands.h"
#include "script/blocks.h"
#include "script/input_commands.h"
#include "sound/movie_commands.h"
#include "sound/sound_commands.h"
#include "text/menus.h"
#include "text/msg_commands.h"
#include "text/text_commands.h"
#include "text/text_entry.h"

void SAVbindCommandsUpToSave() {
    SCRbindBlockAndRegisterCommands();
    SYSbindAppInfoCommands();
    TBLbindTableCommands();
    INPbindCommands();
    SNDbindCommands();
    MOVbindCommands();
    DXGLbindCommands();
    DXGLbindEffectCommands();
    // Needed beside SAVbindCommands, which does not bind the mode commands; without this line they
    // would have no handlers from here.
    SAVbindModeCommands();
    SAVbindCommands();
    TXTbindCommands();
    MNUbindCommands();
    TXTbindMessageCommands();
    TXTbindTextEntryCommands();
}
