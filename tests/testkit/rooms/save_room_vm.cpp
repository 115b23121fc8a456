/*
 * Gives a test's engine the real hooks of the rooms below and puts the earlier ones back
 * afterwards. startEngine must copy the four hook tables before the fillers overwrite them, since
 * TearDown restores from those copies.
 */
#include "testkit/rooms/save_room_vm.h"

#include "graphics/graphics_room.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "script/script_hooks.h"
#include "script/script_room.h"
#include "text/text_room.h"

namespace testkit {

// The rooms' own fillers and binders, as the engine's start calls them.
void SaveRoomVm::startEngine() {
    savedPlatform_ = gPlatformHooks;
    savedGraphics_ = gGraphicsHooks;
    savedSound_ = gSoundHooks;
    savedMsg_ = gMsgHooks;
    SCRfillLowerHooks();
    DXGLfillLowerHooks();
    TXTfillLowerHooks();
    SAVfillLowerHooks();
    gScriptHooks.bindHandlers = SAVbindCommandsUpToSave;
    SAVprogressInit();
}

void SaveRoomVm::TearDown() {
    // The base ends first, so whatever it calls still finds the filled hooks.
    RoomVm::TearDown();
    gPlatformHooks = savedPlatform_;
    gGraphicsHooks = savedGraphics_;
    gSoundHooks = savedSound_;
    gMsgHooks = savedMsg_;
}

}  // namespace testkit
