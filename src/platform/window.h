#pragma once
// The window and its procedure: what closing, activation and the system keys mean.
#include <cstdint>

namespace host {
struct Event;
}

extern int32_t gGameStarted;
extern int32_t gEngineRunning;
extern int32_t gShuttingDown;
extern int32_t gFullScreen;
extern int32_t gAppActive;
extern int32_t gWheelDelta;
extern int32_t gModeSwitchPending;
extern int32_t gScreenWidth, gScreenHeight;
// Set once the window asked the main loop to end; the loop then leaves with the normal end.
extern int32_t gQuitPosted;

int32_t SYScreateWindow();
// The window procedure: handles one event from the host queue.
void SYSwindowProc(const host::Event& e);
// Ends the game from inside the engine: runs the shutdown block, then asks the loop to end.
void SYSdestroyWindow();
int32_t SYSswitchToWindow();
int32_t SYSswitchToFullScreen();
int32_t SYSresetDisplay();
void SYSwindowInit();
