#pragma once
// The save room over a scene that a page snapshot holds: particles, the automatic display,
// the event queue, the extended parameters, text windows and message state, character
// menus, music and thumbnails, each in its start state.
#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "graphics/auto_display.h"
#include "graphics/chips.h"
#include "graphics/thumbnail.h"
#include "../save/save_fixture.h"
#include "simulation/evt_queue.h"
#include "simulation/sim_state.h"
#include "sound/music.h"
#include "sound/sound_state.h"
#include "text/menu_chars.h"
#include "text/msg_state.h"
#include "text/text_window.h"
#include "text/text_state.h"
#include "testkit/rooms/sim_room_vm.h"

class SceneVm : public SaveVmOver<testkit::SimRoomVm> {
protected:
    void SetUp() override {
        SaveVmOver::SetUp();
        CHIPreset();
        ADBclearTables();
        SLGresetState();
        BLTresetState();
        TXTresetState();
        SNDresetState();
        DXGLresetThumbnails();
    }
    void TearDown() override {
        CHIPreset();
        ADBclearTables();
        SLGresetState();
        BLTresetState();
        TXTresetState();
        SaveVmOver::TearDown();
    }
};
