#pragma once
// The SDL2 backend: a real window and the desktop's event queue; the message boxes are the
// runtime's own (host/ui).
#include <memory>
#include <string>

#include "host/host.h"

namespace host {

// Initialises SDL's video (on a desktop: X11 or Wayland) and events; null with a reason
// when that fails. displayLost: what the process does when the desktop's connection is
// lost (see X11Desktop::open); it must not touch the display.
std::unique_ptr<Host> makeSdlHost(std::string& error, void (*displayLost)() = nullptr);

// Engine key code for an SDL scancode; 0 when the key has none.
int32_t keyCodeFromScancode(int32_t scancode);

}  // namespace host
