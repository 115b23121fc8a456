#pragma once
// The engine room's state, in one record: the window's words, the frame driver's, the popup
// menus and their queue, and the configuration pages. ENGresetState puts all of it back to
// these defaults, so a word added here is reset with the rest.
#include <array>
#include <cstdint>

#include "engine/ex_menus.h"
#include "engine/system_commands.h"

// The popup menus, their request queue and the close box's pending open; a game start empties
// them alone.
struct ExMenuState {
    std::array<ExCmdMenu, kExMenuCount> menus{};
    ExCmdQueueRec queue{};
    // Set while the close box's open of menu 1 waits in the queue (until the requests are next
    // carried out): a second close meanwhile finds the menu as good as open, as it would in the
    // next pass, and queues the quit after that open.
    bool closeMenuAsked = false;
};

struct EngineState {
    int32_t gameStarted = 0;
    int32_t shuttingDown = 0;
    int32_t appActive = 0;
    // 1 when the application's activation since the last logic frame was the window's first
    // (no deactivation came before it): a desktop may report it well after the window is
    // shown, and it must not start a second settle run.
    int32_t firstActivation = 0;
    bool everActivated = false;  // an activation or a deactivation has been reported
    // The window was centred for want of a remembered position before it was shown, when the
    // desktop had not framed it yet: it is centred again, frame and all, once shown.
    bool centredUnframed = false;
    // 1 from the start of a display switch or reset until its end has been handled.
    int32_t modeSwitchPending = 0;
    // Set once the window asked the main loop to end; the loop then leaves with quitCode.
    int32_t quitPosted = 0;
    int32_t quitCode = 0;
    // 0 when the window's position is not to be remembered (a run without a window).
    int32_t rememberWindowPos = 1;
    // The cursor file and the pointer's client position, kept across a switch.
    char savedCursorPath[260] = {};
    int32_t savedMouseX = 0, savedMouseY = 0;

    // The frame driver's settle run, the last pass's activation, the sound device and the
    // exit voice's group.
    int32_t settleRequest = 1;
    int32_t settleFrames = 0;
    int32_t appActivePrev = 0;
    int32_t soundReady = 0;
    int32_t exitVoiceGroup = 0;

    ExMenuState exMenus;
    std::array<CfgPage, kCfgPages> cfgPages{};
};

extern EngineState gEngine;

// Puts the engine's state back to its defaults, with the window and frame words of the lower
// rooms that the engine sets (running, full screen, wheel, screen size, frames, back page).
void ENGresetState();
