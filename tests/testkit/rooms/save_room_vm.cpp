#include "testkit/rooms/save_room_vm.h"

#include "graphics/effect_commands.h"
#include "graphics/graphics_commands.h"
#include "graphics/graphics_room.h"
#include "graphics/palette_tables.h"
#include "save/mode_flags.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "script/app_info_commands.h"
#include "script/blocks.h"
#include "script/input_commands.h"
#include "script/script_hooks.h"
#include "script/script_room.h"
#include "sound/movie_commands.h"
#include "sound/sound_commands.h"
#include "text/menus.h"
#include "text/msg_commands.h"
#include "text/text_commands.h"
#include "text/text_entry.h"
#include "text/text_room.h"

namespace testkit {

// In the engine's registry's order, without the rooms above the save room.
void SaveRoomVm::bindRoomHandlers() {
    SCRbindBlockAndRegisterCommands();
    SYSbindAppInfoCommands();
    TBLbindTableCommands();
    INPbindCommands();
    SNDbindCommands();
    MOVbindCommands();
    DXGLbindCommands();
    DXGLbindEffectCommands();
    SAVbindModeCommands();
    SAVbindCommands();
    TXTbindCommands();
    MNUbindCommands();
    TXTbindMessageCommands();
    TXTbindTextEntryCommands();
}

// The rooms' own fillers, as the engine calls them, with the commands of these rooms bound.
void SaveRoomVm::startEngine() {
    savedPlatform_ = gPlatformHooks;
    savedGraphics_ = gGraphicsHooks;
    savedSound_ = gSoundHooks;
    savedMsg_ = gMsgHooks;
    SCRfillLowerHooks();
    DXGLfillLowerHooks();
    TXTfillLowerHooks();
    SAVfillLowerHooks();
    gScriptHooks.bindHandlers = bindRoomHandlers;
    SAVprogressInit();
}

void SaveRoomVm::TearDown() {
    RoomVm::TearDown();
    gPlatformHooks = savedPlatform_;
    gGraphicsHooks = savedGraphics_;
    gSoundHooks = savedSound_;
    gMsgHooks = savedMsg_;
}

}  // namespace testkit
