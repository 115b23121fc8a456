#pragma once
// A fresh script engine and save room over a scratch game folder on the headless host,
// running short scripts.
#include "graphics/rebuild_log.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "save/save_time.h"
#include "testkit/room_vm.h"

class SaveVm : public testkit::RoomVm {
protected:
    void startRooms() override {
        SAVinit();
        DXGLresetRebuildLog();
    }
    // A clock a test pinned goes with it.
    void stopRooms() override {
        SAVsetClockSource(nullptr);
        SAVinit();
    }
};
