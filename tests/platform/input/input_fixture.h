#pragma once
// A fresh input system on the headless host: scripted events reach the window procedure,
// then one input frame runs, as the frame driver does.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless_host.h"
#include "platform/input/cursor.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "engine/window.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "engine/engine_state.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SAVprogressInit();
        ENGresetState();
        PLTresetState();
        TXTmsgKeyMasksInit();
        gScript.vars.fill(0);
        gMsgHidden = 0;
        gCursorHide = 0;
        auto h = host::makeHeadlessHost();
        hh = h.get();
        host::install(std::move(h));
        hh->display->create(800, 600, false);
        INPinit();
    }
    void TearDown() override {
        PLTresetState();
        host::uninstall();
    }
    // Scripted input in the runtime's --input format; pass N is input frame N.
    void script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(host::parseInputScript(*hh, text, error)) << error;
    }
    // One input frame: the events of its pass reach the window, then the frame's update.
    void frame() {
        hh->scripted->beginPass(++n);
        host::Event e;
        while (hh->events->poll(e)) SYSwindowProc(e);
        INPupdateFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    host::HeadlessHost* hh = nullptr;
    int64_t n = 0;
};
