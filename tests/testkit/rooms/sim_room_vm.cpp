/*
 * Layers the simulation room over the save room's engine, with its own copy of the save hooks.
 */
#include "testkit/rooms/sim_room_vm.h"

#include "save/save_room.h"
#include "script/script_hooks.h"
#include "simulation/evt_sched.h"
#include "simulation/simulation_room.h"

namespace testkit {

void SimRoomVm::startEngine() {
    SaveRoomVm::startEngine();
    savedSave_ = gSaveHooks;
    SLGfillLowerHooks();
    // Replaces the binder the base call just set, so it has to repeat the save room's binding.
    gScriptHooks.bindHandlers = [] {
        SAVbindCommandsUpToSave();
        SLGbindCommands();
    };
}

void SimRoomVm::TearDown() {
    SaveRoomVm::TearDown();
    gSaveHooks = savedSave_;
}

}  // namespace testkit
