// A private X server with a window manager, for the tests of the SDL backend in-process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testkit/testkit.h"

// X last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

inline bool onPath(const char* program) {
    return testkit::run(std::string("command -v ") + program + " >/dev/null", 10).status == 0;
}

// A private X server with a window manager, as on a desktop (full screen is the window
// manager's business), so that this test neither needs nor disturbs the shared one.
class PrivateDesktop {
public:
    // screen: the X server's screen, WIDTHxHEIGHT.
    bool start(std::string& why, const std::string& screen = "1280x1024") {
        if (!onPath("Xvfb") || !onPath("openbox") || !onPath("xdotool"))
            return why = "needs Xvfb, openbox and xdotool", false;
        int fds[2];
        if (pipe(fds) != 0) return why = "pipe", false;
        const std::string geometry = screen + "x24";
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return why = "Xvfb did not start", false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        wm_ = fork();
        if (wm_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once the window manager announces itself on the root window.
        Display* d = XOpenDisplay(nullptr);
        if (!d) return why = "cannot open the private display", false;
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        bool ready = false;
        for (int i = 0; i < 100 && !ready; ++i) {
            Atom type;
            int format;
            unsigned long n, left;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n,
                                   &left, &data) == Success &&
                data) {
                ready = n > 0;
                XFree(data);
            }
            if (!ready) usleep(100000);
        }
        XCloseDisplay(d);
        if (!ready) return why = "the window manager did not start", false;
        return true;
    }
    ~PrivateDesktop() {
        for (pid_t pid : {wm_, xvfb_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    pid_t xvfb_ = -1, wm_ = -1;
};
