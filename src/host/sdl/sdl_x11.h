#pragma once
// What the SDL backend asks of Xlib itself, where SDL does not do what the engine needs, in one
// object made only while SDL runs on its X11 driver (sdl_host.cpp makes it, the display asks it).
//
// On Wayland there is none, and nothing stands in for it: the window's frame is drawn in the
// game's own surfaces by libdecor and SDL knows its size; the compositor takes a full-screen
// request whether or not the window is on the screen; a lost compositor is not caught here (SDL
// reports what it reports). The Alt watch (sdl_alt_watch.h) reads the window system's raw key
// events where SDL hands them over (X11) and SDL's key events alone elsewhere.
#include <SDL.h>

#include <cstdint>
#include <memory>

namespace host {

class X11Desktop {
public:
    // The desktop when SDL's video driver is x11, else null. From then on a lost connection
    // to the X server ends the process at once: a line on standard error, then `leave` (which
    // must touch no display and may end the process with a status of its own), then status 1.
    // Xlib's own handler would run exit(), whose destructors wait on the dead connection for ever.
    // A request the server refuses is reported on standard error and taken as failed: Xlib's
    // own handler would end the process from the window's thread while the game's runs on.
    static std::unique_ptr<X11Desktop> open(void (*leave)());

    // The frame around the window (left, top, right, bottom): as the desktop reports it
    // (_NET_FRAME_EXTENTS; SDL may learn it only some events after the window is shown), else
    // measured from the window's ancestor just below the root (twm reports none). False when
    // the window has no frame.
    bool frame(SDL_Window* window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;

    // Where the frame's outer corner is on the root, read from the X tree (the window's
    // ancestor just below the root): the place a desktop actually put it, whatever it was
    // asked. False when the window has no frame there.
    bool frameCorner(SDL_Window* window, int32_t& x, int32_t& y) const;

    // Asks the window manager to take the window in or out of full screen when the window is
    // its but not on the screen now (on another workspace, minimised): SDL only rewrites the
    // window's state property then, which a manager reads when it first maps a window.
    void askFullScreenWhileUnmapped(SDL_Window* window, bool on) const;

    // Names the window in WM_NAME as the desktop's older readers expect it: Compound Text (or
    // Latin-1 where that holds it), else UTF8_STRING. SDL writes the locale's bytes there
    // marked as Latin-1, which a Japanese title turns into mojibake.
    void setName(SDL_Window* window, const char* utf8) const;

    // After a full-screen request: where the desktop left the window as it was (no window
    // manager, or one that does not take the request, as twm), the window is made to cover the
    // screen area given itself, so that the page SDL scales to that size is seen whole.
    void coverIfLeft(SDL_Window* window, const SDL_Rect& screen) const;

    // The desktop's density for its programs: Xft.dpi in the X resource database of the
    // window's display; 0 when it says none.
    double resourceDpi(SDL_Window* window) const;

private:
    X11Desktop() = default;
};

}  // namespace host
