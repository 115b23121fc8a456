#pragma once
// The script engine of testkit/room_vm.h over the engine: every room's commands bound (the
// program's main filled the engine's hooks, gsx_testkit_main) and the progress words in their
// start state, as at a game's start.
#include "save/progress_state.h"
#include "testkit/room_vm.h"

namespace testkit {

class EngineVm : public RoomVm {
protected:
    void startEngine() override { SAVprogressInit(); }
};

}  // namespace testkit
