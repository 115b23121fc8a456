#pragma once
// The window and its procedure: placement, the display switches, and what closing,
// activation and the system keys mean.
#include <cstdint>

#include "platform/platform_state.h"

namespace host {
struct Event;
}

extern int32_t gGameStarted;
extern int32_t gShuttingDown;
extern int32_t gAppActive;
// 1 when the application's activation since the last logic frame was the window's first
// (no deactivation came before it): a desktop may report it well after the window is
// shown, and it must not start a second settle run.
extern int32_t gFirstActivation;
// 1 from the start of a display switch or reset until its end has been handled.
extern int32_t gModeSwitchPending;
// Set once the window asked the main loop to end; the loop then leaves with gQuitCode.
extern int32_t gQuitPosted;
extern int32_t gQuitCode;
// 0 when the window's position is not to be remembered (a run without a window).
extern int32_t gRememberWindowPos;
// The cursor file and the pointer's client position, kept across a switch.
extern char gSavedCursorPath[260];
extern int32_t gSavedMouseX, gSavedMouseY;

int32_t SYScreateWindow();
// Shows the window, then places it (game start).
void SYSshowWindow();
int32_t SYSsetWindowStyle(int32_t fullScreen);
// Places the window: in a window at the remembered position (global values 11 and 12),
// pulled back onto the work area, or centred when none is remembered or `centre` is set.
void SYSplaceWindow(int32_t centre);
// Remembers the window's top-left corner (each coordinate + 0x10000, so 0 means none).
int32_t SYSsaveWindowPos(int32_t x, int32_t y);
int32_t SYSfitWindowToWorkArea(int32_t& x, int32_t& y);
// The window procedure: handles one event from the host queue.
void SYSwindowProc(const host::Event& e);
// Ends the game from inside the engine: runs the shutdown block, then asks the loop to end.
void SYSdestroyWindow();
// Ends the run at once with the exit code: the engine stops, no shutdown block runs (nothing
// is written from the middle of a pass), and the loop leaves.
void SYSabruptEnd(int32_t code);
// The close box: asks the close menu (popup menu 1) to open, or to quit when it is open.
void SYScloseBox();
int32_t SYSswitchToWindow();
int32_t SYSswitchToFullScreen();
int32_t SYSresetDisplay();
void SYSwindowInit();
