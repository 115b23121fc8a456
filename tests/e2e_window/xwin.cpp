// xwin wait TITLE SECONDS   prints "ID WIDTH HEIGHT" of the first window with that title
// xwin close ID             sends the window manager's close request (WM_DELETE_WINDOW)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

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
        return 0;
    }
    std::fputs("usage: xwin wait TITLE SECONDS | xwin close ID\n", stderr);
    return 2;
}
