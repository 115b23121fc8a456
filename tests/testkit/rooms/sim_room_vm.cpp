#include "testkit/rooms/sim_room_vm.h"

#include <span>

#include "script/script_hooks.h"
#include "simulation/evt_queue.h"
#include "simulation/evt_sched.h"

namespace testkit {

void SimRoomVm::startEngine() {
    SaveRoomVm::startEngine();
    savedSave_ = gSaveHooks;
    gScriptHooks.bindHandlers = [] {
        bindRoomHandlers();
        SLGbindCommands();
    };
    SaveHooks& v = gSaveHooks;
    v.writeEvtBlock = [](uint8_t* out) { SLGwriteEvtBlock(std::span<uint8_t, kEvtBlockSize>(out, kEvtBlockSize)); };
    v.checkEvtBlock = [](const uint8_t* in) { return SLGcheckEvtBlock(std::span<const uint8_t>(in, kEvtBlockSize)); };
    v.readEvtBlock = [](const uint8_t* in) { return SLGreadEvtBlock(std::span<const uint8_t>(in, kEvtBlockSize)); };
}

void SimRoomVm::TearDown() {
    SaveRoomVm::TearDown();
    gSaveHooks = savedSave_;
}

}  // namespace testkit
