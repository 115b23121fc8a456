// The close request a window manager sends when its close button is pressed, stamped with
// the time of what the player did (CurrentTime: none).
#pragma once

#include <X11/Xlib.h>

inline void sendCloseRequest(Display* d, Window w, Time time = CurrentTime) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = long(time);
    XSendEvent(d, w, False, NoEventMask, &e);
    // Wait until the server has taken it: a client that ends after a mere flush can have its
    // last requests dropped with its connection (about one in four at load 10).
    XSync(d, False);
}
