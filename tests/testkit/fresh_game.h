#pragma once
// A game run inside the test process: the frame driver, window and progress words and the
// variables put back in their start state, and a fresh headless host installed.
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/frame_driver.h"
#include "engine/main_loop.h"
#include "engine/window.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "script/script_state.h"
#include "engine/engine_state.h"

namespace testkit {

inline host::HeadlessHost* freshHeadlessGame() {
    PLTresetState();
    ENGresetState();
    SAVprogressInit();
    gScript.vars.fill(0);
    auto h = host::makeHeadlessHost();
    host::HeadlessHost* hh = h.get();
    host::install(std::move(h));
    return hh;
}

// The processor time this process has used, in milliseconds.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct HereRun {
    int32_t code = 0;  // WinMain's exit code
    double cpuMs = 0;  // the processor time the run took
};

// Plays the game folder in this process on a fresh headless host for at most `frames` passes,
// with the runaway bound given; the run's variables stay in gScript.vars for the caller.
inline HereRun playHere(const std::filesystem::path& game, int64_t frames, int64_t bound) {
    host::HeadlessHost* hh = freshHeadlessGame();
    LaunchOptions o;
    o.gameFolder = game.string();
    o.lockName = "gsx-here-" + std::to_string(getpid());
    o.drainEventsBeforePass = true;
    o.passBound = bound;
    o.beforePass = [&](int64_t p) {
        if (p > frames) return false;
        hh->scripted->beginPass(p);
        return true;
    };
    HereRun r;
    const double cpu0 = processCpuMs();
    r.code = WinMain(o);
    r.cpuMs = processCpuMs() - cpu0;
    host::uninstall();
    return r;
}

}  // namespace testkit
