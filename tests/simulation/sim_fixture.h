#pragma once
// A fresh script engine and simulation tables over a scratch game folder on the headless
// host, running short scripts.
#include "common/char_record.h"
#include "save/progress_state.h"
#include "script/char_table.h"
#include "simulation/calendar.h"
#include "simulation/evt_sched.h"
#include "simulation/sim_state.h"
#include "testkit/rooms/sim_room_vm.h"

class SimVm : public testkit::SimRoomVm {
protected:
    void startRooms() override {
        SLGresetState();
        CALfree(gSim.calendar);
    }
    void stopRooms() override { CALfree(gSim.calendar); }
};
