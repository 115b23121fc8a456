#include "script/room_bindings.h"

#include "graphics/palette_tables.h"
#include "platform/app_info.h"
#include "script/blocks.h"

void SCRbindRoomHandlers() {
    SCRbindBlockAndRegisterCommands();
    SYSbindAppInfoCommands();
    TBLbindTableCommands();
}
