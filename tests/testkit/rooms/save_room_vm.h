#pragma once
// The script engine of testkit/room_vm.h with the commands of the save room and of every
// room below it bound, those rooms' hooks filled by the rooms' own fillers as the engine's
// start calls them (the rooms above keep their defaults), and the progress words in their
// start state: the save room's tests run it without linking any room above theirs. Its end
// puts the hooks back.
#include "graphics/graphics_hooks.h"
#include "platform/platform_hooks.h"
#include "sound/sound_hooks.h"
#include "testkit/room_vm.h"
#include "text/msg_hooks.h"

namespace testkit {

class SaveRoomVm : public RoomVm {
protected:
    void TearDown() override;
    void startEngine() override;

private:
    PlatformHooks savedPlatform_{};
    GraphicsHooks savedGraphics_{};
    SoundHooks savedSound_{};
    MsgHooks savedMsg_{};
};

}  // namespace testkit
