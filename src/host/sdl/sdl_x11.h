#pragma once
// What the SDL backend asks of Xlib itself, where SDL does not do what the engine needs.
// Each does nothing unless the window is on SDL's X11 driver.
#include <SDL.h>

#include <cstdint>

struct _XDisplay;  // Xlib's Display

namespace host {

// The X display and window of an SDL window on the X11 driver; false on any other.
bool x11Window(SDL_Window* window, _XDisplay*& display, unsigned long& xwindow);

// The frame the desktop reports around an X window (_NET_FRAME_EXTENTS): left, right, top,
// bottom. False when none is reported.
bool x11FrameExtents(_XDisplay* display, unsigned long xwindow, long frame[4]);

// The frame found from the X tree: the client's ancestor just below the root, measured around
// the client (left, right, top, bottom). For window managers that report no frame extents
// (twm); false when the window has no frame.
bool x11FrameFromTree(_XDisplay* display, unsigned long xwindow, long frame[4]);

// The same for the game window, read from the window system itself: SDL may learn it only
// some events after the window is shown. Where the desktop reports no frame, it is found from
// the X tree.
bool reportedFrame(SDL_Window* window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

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
