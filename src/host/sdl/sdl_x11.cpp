#include "host/sdl/sdl_x11.h"

#include "common/cp932.h"
#include "common/i18n.h"

#include <SDL_syswm.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// X last: its macros (None, Bool, Status) would break headers included after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host {

namespace {

void (*gLeave)() = nullptr;

// Runs where Xlib found the connection gone. It must not return (Xlib would exit()), nor
// touch the display; `leave` is the process's own way out.
int lostConnection(::Display*) {
    static const char line[] = "gsx: the connection to the display was lost\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
    if (gLeave) gLeave();
    _exit(1);
}

// Runs where the X server refused a request: most often one about a window the desktop took
// down between the request and its answer. Xlib's own handler would exit() the process from
// the window's thread while the game's thread still runs, tearing the host down under it; the
// error is reported and the request taken as failed.
int refusedRequest(::Display* d, XErrorEvent* e) {
    char text[128] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    char resource[24];
    std::snprintf(resource, sizeof resource, "0x%lx", static_cast<unsigned long>(e->resourceid));
    const std::string line = gsx::trFill("gsx: the display refused a request (%s; request %s, resource %s)\n",
                                         {text, std::to_string(int(e->request_code)), resource});
    std::fputs(gsx::utf8ToLocale(line).c_str(), stderr);
    return 0;
}

// The window manager has the window: it keeps WM_STATE on every window it manages, shown or
// not, until the window is withdrawn.
bool managed(::Display* d, ::Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    const bool has =
        XGetWindowProperty(d, w, wmState, 0, 1, False, wmState, &type, &format, &n, &left, &data) == Success &&
        type == wmState && n > 0;
    if (data) XFree(data);
    return has;
}

// The X display and window of an SDL window on the X11 driver; false on any other.
bool x11Window(SDL_Window* window, ::Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

// The frame the desktop reports around an X window (_NET_FRAME_EXTENTS): left, right, top,
// bottom. False when none is reported.
bool x11FrameExtents(::Display* d, ::Window w, long frame[4]) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data)
        return false;
    const bool ok = type == XA_CARDINAL && format == 32 && count == 4;
    if (ok)
        for (int i = 0; i < 4; ++i) frame[i] = reinterpret_cast<long*>(data)[i];
    XFree(data);
    return ok;
}

// The window manager's frame: the client's ancestor just below the root. False when there is
// none (the window is not reparented) or the tree cannot be read.
bool x11FrameWindow(::Display* d, ::Window w, ::Window& top, ::Window& root) {
    ::Window parent = 0, *kids = nullptr;
    unsigned n = 0;
    top = w;
    for (;;) {
        if (!XQueryTree(d, top, &root, &parent, &kids, &n)) return false;
        if (kids) XFree(kids);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    return top != w;
}

// The same measured from the X tree.
bool x11FrameFromTree(::Display* d, ::Window w, long frame[4]) {
    ::Window top = 0, root = 0;
    if (!x11FrameWindow(d, w, top, root)) return false;
    XWindowAttributes f, c;
    ::Window child = 0;
    int cx = 0, cy = 0;
    if (!XGetWindowAttributes(d, top, &f) || !XGetWindowAttributes(d, w, &c) ||
        !XTranslateCoordinates(d, w, root, 0, 0, &cx, &cy, &child))
        return false;
    // The frame's outer corner and size take in its own border.
    const long fl = f.x, ft = f.y, fr = f.x + f.width + 2L * f.border_width, fb = f.y + f.height + 2L * f.border_width;
    frame[0] = cx - fl;
    frame[1] = fr - (cx + c.width);
    frame[2] = cy - ft;
    frame[3] = fb - (cy + c.height);
    for (int i = 0; i < 4; ++i)
        if (frame[i] < 0 || frame[i] > 1000) return false;
    return true;
}

}  // namespace

bool X11Desktop::frame(SDL_Window* window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    ::Display* d = nullptr;
    ::Window w = 0;
    long f[4] = {0, 0, 0, 0};
    if (!x11Window(window, d, w) || (!x11FrameExtents(d, w, f) && !x11FrameFromTree(d, w, f))) return false;
    left = int32_t(f[0]);
    right = int32_t(f[1]);
    top = int32_t(f[2]);
    bottom = int32_t(f[3]);
    return true;
}

bool X11Desktop::frameCorner(SDL_Window* window, int32_t& x, int32_t& y) const {
    ::Display* d = nullptr;
    ::Window w = 0, top = 0, root = 0;
    if (!x11Window(window, d, w)) return false;
    XSync(d, False);
    XWindowAttributes f;
    if (!x11FrameWindow(d, w, top, root) || !XGetWindowAttributes(d, top, &f)) return false;
    x = f.x;
    y = f.y;
    return true;
}

std::unique_ptr<X11Desktop> X11Desktop::open(void (*leave)()) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
    gLeave = leave;
    XSetIOErrorHandler(lostConnection);
    XSetErrorHandler(refusedRequest);
    // A write to the dead connection would raise SIGPIPE and end the process before Xlib sees
    // the error: ignored, the write fails and the handler above ends the game as it should.
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    return std::unique_ptr<X11Desktop>(new X11Desktop);
}

void X11Desktop::askFullScreenWhileUnmapped(SDL_Window* window, bool on) const {
    ::Display* d = nullptr;
    ::Window w = 0;
    if (!x11Window(window, d, w)) return;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsUnmapped || !managed(d, w)) return;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XFlush(d);
}

void X11Desktop::setName(SDL_Window* window, const char* utf8) const {
    ::Display* d = nullptr;
    ::Window w = 0;
    if (!x11Window(window, d, w)) return;
    char* list[] = {const_cast<char*>(utf8)};
    XTextProperty p{};
    // Compound Text needs the locale's converters; a title they cannot hold whole goes as UTF-8.
    int r = Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &p);
    if (r != Success) {
        if (p.value) XFree(p.value);
        p = {};
        r = Xutf8TextListToTextProperty(d, list, 1, XUTF8StringStyle, &p);
    }
    if (r == Success) XSetWMName(d, w, &p);
    if (p.value) XFree(p.value);
    XFlush(d);
}

void X11Desktop::coverIfLeft(SDL_Window* window, const SDL_Rect& screen) const {
    ::Display* d = nullptr;
    ::Window w = 0;
    if (!x11Window(window, d, w) || screen.w <= 0 || screen.h <= 0) return;
    auto covers = [&] {
        XSync(d, False);
        XWindowAttributes a;
        return !XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable ||
               (a.width == screen.w && a.height == screen.h);
    };
    // A desktop that takes the request has the window at the screen's size within moments.
    constexpr int kLooks = 25, kLookUs = 20000;
    for (int i = 0; i < kLooks; ++i) {
        if (covers()) return;
        usleep(kLookUs);
    }
    if (covers()) return;
    // The size hints of a window that cannot be resized would hold it at its own size.
    if (XSizeHints* hints = XAllocSizeHints()) {
        hints->flags = PPosition | PSize;
        hints->x = screen.x;
        hints->y = screen.y;
        hints->width = screen.w;
        hints->height = screen.h;
        XSetWMNormalHints(d, w, hints);
        XFree(hints);
    }
    XMoveResizeWindow(d, w, screen.x, screen.y, unsigned(screen.w), unsigned(screen.h));
    XRaiseWindow(d, w);
    // A frame kept round it (twm's title bar) pushes the window down and off the screen's edge:
    // it is moved once more by what it missed, the frame then off the screen instead.
    auto corner = [&](int& x, int& y) {
        XSync(d, False);
        ::Window child = 0;
        return XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
    };
    int x = 0, y = 0;
    for (int i = 0; i < kLooks && corner(x, y); ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.width == screen.w && a.height == screen.h) break;
        usleep(kLookUs);
    }
    if (corner(x, y) && (x != screen.x || y != screen.y))
        XMoveWindow(d, w, screen.x - (x - screen.x), screen.y - (y - screen.y));
    XFlush(d);
}

}  // namespace host

namespace host {

double X11Desktop::resourceDpi(SDL_Window* window) const {
    ::Display* d = nullptr;
    ::Window w = 0;
    if (!x11Window(window, d, w)) return 0;
    // The database as the server held it when the connection opened: lines "NAME:\tVALUE".
    const char* db = XResourceManagerString(d);
    if (!db) return 0;
    constexpr char kName[] = "Xft.dpi:";
    for (const char* line = db; *line;) {
        const char* end = std::strchr(line, '\n');
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            char* after = nullptr;
            const double v = std::strtod(line + sizeof kName - 1, &after);
            return after != line + sizeof kName - 1 && v > 0 ? v : 0;
        }
        if (!end) break;
        line = end + 1;
    }
    return 0;
}

}  // namespace host
