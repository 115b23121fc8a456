#pragma once
// The window and its procedure: placement, the display switches, and what closing,
// activation and the system keys mean.
#include <cstdint>

#include "platform/platform_state.h"

namespace host {
struct Event;
}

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
