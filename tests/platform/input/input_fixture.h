#pragma once
// A fresh input system on the headless host: scripted events reach the input as the window
// hands them on, then one input frame runs, as the frame driver does. A fixture of a room
// above may start its own words too (resetRooms) and send the events through its own
// window procedure (dispatch).
#include <gtest/gtest.h>

#include <string>

#include "host/events.h"
#include "host/headless/headless_host.h"
#include "platform/input/cursor.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "platform/shared_state.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRooms();
        PLTresetState();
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
    // The words the input reads of the rooms above it, at their start: the script mode word,
    // the global flags and values, the message key masks.
    virtual void resetRooms() {
        SYSsetModeFlags(kModeFlagsStart, ModeOp::Replace, ModeBy::Direct);
        gGlobalFlags.fill(0);
        gGlobalValues.fill(0);
        gMsgKeyMasks = kDefaultMsgKeyMasks;
    }
    // Where the window's events go.
    virtual void dispatch(const host::Event& e) { INPwindowEvent(e); }
    // Scripted input in the runtime's --input format; pass N is input frame N.
    void script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(host::parseInputScript(*hh, text, error)) << error;
    }
    // One input frame: the events of its pass reach the window, then the frame's update.
    void frame() {
        hh->scripted->beginPass(++n);
        host::Event e;
        while (hh->events->poll(e)) dispatch(e);
        INPupdateFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    host::HeadlessHost* hh = nullptr;
    int64_t n = 0;
};
