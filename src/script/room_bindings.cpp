#include "script/room_bindings.h"

#include "graphics/graphics_commands.h"
#include "graphics/palette_tables.h"
#include "platform/app_info.h"
#include "platform/input_commands.h"
#include "save/mode_flags.h"
#include "script/blocks.h"
#include "sound/sound_commands.h"
#include "text/text_commands.h"

void SCRbindRoomHandlers() {
    SCRbindBlockAndRegisterCommands();
    SYSbindAppInfoCommands();
    TBLbindTableCommands();
    INPbindCommands();
    SNDbindCommands();
    DXGLbindCommands();
    SAVbindModeCommands();
    TXTbindCommands();
}
