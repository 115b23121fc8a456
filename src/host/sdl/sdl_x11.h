#pragma once
// What the SDL backend asks of Xlib itself, where SDL does not do what the engine needs.
// Each does nothing unless the window is on SDL's X11 driver.
#include <SDL.h>

namespace host {

// From now on a lost connection to the X server ends the process at once: a line on standard
// error, then `leave` (which must touch no display and may end the process with a status of
// its own), then status 1. Xlib's own handler would run exit(), whose destructors wait on the
// dead connection for ever.
void x11EndOnLostConnection(void (*leave)());

// Asks the window manager to take the window in or out of full screen when the window is
// its but not on the screen now (on another workspace, minimised): SDL only rewrites the
// window's state property then, which a manager reads when it first maps a window.
void x11AskFullScreenWhileUnmapped(SDL_Window* window, bool on);

}  // namespace host
