#pragma once
// The input fixture as the game runs it: the rooms above the input at their start and the
// window's events through the engine's window procedure.
#include "engine/engine_state.h"
#include "engine/window.h"
#include "platform/input/input_fixture.h"
#include "save/progress_state.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "text/text_services.h"

class WindowInputTest : public InputTest {
protected:
    void resetRooms() override {
        SAVprogressInit();
        ENGresetState();
        TXTmsgKeyMasksInit();
        gScript.vars.fill(0);
    }
    void dispatch(const host::Event& e) override { SYSwindowProc(e); }
};
