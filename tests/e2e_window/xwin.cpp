// xwin wait TITLE SECONDS   prints "ID WIDTH HEIGHT" of the first window with that title
// xwin close ID             sends the window manager's close request (WM_DELETE_WINDOW)
// xwin hash ID              prints a hash of what the window shows now
// xwin other ID RRGGBB      prints "N LEFT TOP RIGHT BOTTOM": how many pixels the window shows
//                           in a colour other than RRGGBB, and the rectangle around them
// xwin count ID RRGGBB      prints how many pixels the window shows in that colour
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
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
    std::fputs("usage: xwin wait TITLE SECONDS | xwin close ID | xwin hash ID | xwin other|count ID RRGGBB\n", stderr);
    return 2;
}
