#pragma once
// A game run inside the test process: the frame driver, window and progress words and the
// variables put back in their start state, and a fresh headless host installed.
#include "engine/frame_driver.h"
#include "engine/window.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/frame_pacer.h"
#include "save/progress_state.h"
#include "script/variables.h"

namespace testkit {

inline host::HeadlessHost* freshHeadlessGame() {
    SYSpacerInit();
    SYSdriverInit();
    SYSwindowInit();
    SAVprogressInit();
    gVarTable.fill(0);
    auto h = host::makeHeadlessHost();
    host::HeadlessHost* hh = h.get();
    host::install(std::move(h));
    return hh;
}

}  // namespace testkit
