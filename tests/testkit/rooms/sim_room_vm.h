#pragma once
// The script engine of testkit/rooms/save_room_vm.h with the simulation room's commands bound
// too and the save room's hooks filled with the event scheduler's part of the page snapshot by
// the simulation room's filler, as the engine's start calls it: the simulation room's tests
// run it without linking any room above theirs. Its end puts the hooks back.
#include "save/save_hooks.h"
#include "testkit/rooms/save_room_vm.h"

namespace testkit {

class SimRoomVm : public SaveRoomVm {
protected:
    void TearDown() override;
    void startEngine() override;

private:
    SaveHooks savedSave_{};
};

}  // namespace testkit
