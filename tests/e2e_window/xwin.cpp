// xwin wait TITLE SECONDS   prints "ID WIDTH HEIGHT" of the first window with that title
// xwin close ID             sends the window manager's close request (WM_DELETE_WINDOW)
// xwin hash ID              prints a hash of what the window shows now
// xwin pixel ID X Y         prints the colour (RRGGBB) the window shows at (X, Y)
// xwin drop ID PATH         drops PATH onto the window's middle as a file manager does (XDND)
// xwin other ID RRGGBB      prints "N LEFT TOP RIGHT BOTTOM": how many pixels the window shows
//                           in a colour other than RRGGBB, and the rectangle around them
// xwin count ID RRGGBB      prints how many pixels the window shows in that colour
// xwin maximise ID          asks the window manager to maximise the window, as its title
//                           bar's maximise button or a task bar does (_NET_WM_STATE)
// xwin managed              succeeds when a window manager runs: some client redirects the
//                           root's children (a look at the root's event masks, which takes
//                           nothing from a manager that starts meanwhile)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "close_request.h"

namespace {

Window find(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = find(d, kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

// An XDND drag of one file, from a window of our own, dropped on the target's middle: enter,
// position, the target's status, drop, the selection asked for and given as a URI list, and
// the target's finish. False when the target does not answer within about ten seconds.
bool dropPath(Display* d, Window target, const std::string& path) {
    auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
    const Atom enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
               drop = atom("XdndDrop"), finished = atom("XdndFinished"), selection = atom("XdndSelection"),
               uriList = atom("text/uri-list"), copy = atom("XdndActionCopy");
    const Window root = DefaultRootWindow(d);
    const Window src = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, src, CurrentTime);
    auto send = [&](Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(src);
        e.xclient.data.l[1] = l1, e.xclient.data.l[2] = l2, e.xclient.data.l[3] = l3, e.xclient.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    };
    int x = 0, y = 0;
    Window child;
    XWindowAttributes a;
    XGetWindowAttributes(d, target, &a);
    XTranslateCoordinates(d, target, root, a.width / 2, a.height / 2, &x, &y, &child);
    send(enter, 5L << 24, long(uriList), 0, 0);
    send(position, 0, (long(x) << 16) | long(y), CurrentTime, long(copy));
    // The path as a file URI, each byte but the unreserved ones and '/' as %XX.
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    uri += "\r\n";
    bool dropped = false;
    for (int i = 0; i < 1000; ++i) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && Atom(e.xclient.message_type) == status && !dropped) {
                send(drop, 0, CurrentTime, 0, 0);
                dropped = true;
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent n{};
                n.xselection.type = SelectionNotify;
                n.xselection.requestor = r.requestor;
                n.xselection.selection = r.selection;
                n.xselection.target = r.target;
                n.xselection.time = r.time;
                n.xselection.property = None;
                if (r.target == uriList) {
                    XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                    n.xselection.property = r.property;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &n);
                XFlush(d);
            } else if (e.type == ClientMessage && Atom(e.xclient.message_type) == finished) {
                XSync(d, False);
                return true;
            }
        }
        usleep(10000);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fputs("xwin: no display\n", stderr);
        return 2;
    }
    // Windows come and go while they are looked at (a game that ends, a box that closes): a
    // request about one that is gone fails that request, not the tool.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (argc == 4 && std::string(argv[1]) == "wait") {
        const int tenths = std::atoi(argv[3]) * 10;
        for (int i = 0; i < tenths; ++i) {
            Window w = find(d, DefaultRootWindow(d), argv[2]);
            if (w) {
                XWindowAttributes a;
                XGetWindowAttributes(d, w, &a);
                std::printf("%lu %d %d\n", (unsigned long)w, a.width, a.height);
                return 0;
            }
            usleep(100000);
        }
        return 1;
    }
    if (argc == 3 && std::string(argv[1]) == "close") {
        sendCloseRequest(d, Window(std::strtoul(argv[2], nullptr, 10)));
        XCloseDisplay(d);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "maximise") {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = Window(std::strtoul(argv[2], nullptr, 0));
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // add
        e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 2;  // asked by a pager, as a task bar asks
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
        XCloseDisplay(d);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "managed") {
        XWindowAttributes a;
        return XGetWindowAttributes(d, DefaultRootWindow(d), &a) && (a.all_event_masks & SubstructureRedirectMask) ? 0
                                                                                                                   : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "hash") {
        const Window w = Window(std::strtoul(argv[2], nullptr, 10));
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) return 1;
        XImage* img = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!img) return 1;
        unsigned long long h = 0xCBF29CE484222325ull;  // FNV-1a over the pixels
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) h = (h ^ (XGetPixel(img, x, y) & 0xFFFFFF)) * 0x100000001B3ull;
        XDestroyImage(img);
        std::printf("%016llx\n", h);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "pixel") {
        const Window w = Window(std::strtoul(argv[2], nullptr, 10));
        XImage* img = XGetImage(d, w, std::atoi(argv[3]), std::atoi(argv[4]), 1, 1, AllPlanes, ZPixmap);
        if (!img) return 1;
        std::printf("%06lx\n", XGetPixel(img, 0, 0) & 0xFFFFFF);
        XDestroyImage(img);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "drop")
        return dropPath(d, Window(std::strtoul(argv[2], nullptr, 10)), argv[3]) ? 0 : 1;
    if (argc == 4 && (std::string(argv[1]) == "other" || std::string(argv[1]) == "count")) {
        const bool other = std::string(argv[1]) == "other";
        const Window w = Window(std::strtoul(argv[2], nullptr, 0));
        const unsigned long colour = std::strtoul(argv[3], nullptr, 16);
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) return 1;
        XImage* img = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!img) return 1;
        long n = 0;
        int l = a.width, t = a.height, r = 0, b = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                if (((XGetPixel(img, x, y) & 0xFFFFFF) == colour) == other) continue;
                ++n;
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
            }
        XDestroyImage(img);
        if (n == 0) l = t = 0;
        if (other) std::printf("%ld %d %d %d %d\n", n, l, t, r, b);
        else std::printf("%ld\n", n);
        return 0;
    }
    std::fputs(
        "usage: xwin wait TITLE SECONDS | xwin close ID | xwin hash ID | xwin other|count ID RRGGBB\n"
        "       xwin pixel ID X Y | xwin drop ID PATH | xwin maximise ID | xwin managed\n",
        stderr);
    return 2;
}
