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
#include <X11/Xatom.h>
#include <X11/Xlib.h>

inline bool onPath(const char* program) {
    return testkit::run(std::string("command -v ") + program + " >/dev/null", 10).status == 0;
}

// A private X server with a window manager, as on a desktop (full screen is the window
// manager's business), so that this test neither needs nor disturbs the shared one.
class PrivateDesktop {
public:
    // screen: the X server's screen, WIDTHxHEIGHT. Servers started together with -displayfd
    // take no lock file and can race for a number, so a client of the new one may reach another,
    // whose window manager makes this one's give up: such a start is ended and made again.
    bool start(std::string& why, const std::string& screen = "1280x1024") {
        if (!onPath("Xvfb") || !onPath("openbox") || !onPath("xdotool"))
            return why = "needs Xvfb, openbox and xdotool", false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (tryStart(why, screen)) return true;
            stop();
        }
        return false;
    }
    ~PrivateDesktop() { stop(); }

private:
    // Whether the child still runs; one that ended is reaped and forgotten.
    static bool running(pid_t& pid) {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = -1;
        return pid > 0;
    }

    bool tryStart(std::string& why, const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return why = "pipe", false;
        const std::string geometry = screen + "x24";
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return why = "Xvfb did not start", false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        Display* d = nullptr;
        for (int i = 0; i < 100 && !d && running(xvfb_); ++i)
            if (!(d = XOpenDisplay(nullptr))) usleep(100000);
        if (!d) return why = "the private display does not answer", false;
        wm_ = fork();
        if (wm_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once the window manager names its own pid on the root window (so the display
        // reached is this one) and lists what it supports (xdotool asks the latter).
        bool ready = false;
        for (int i = 0; i < 300 && !ready && running(wm_); ++i) {
            ready = rootCardinalIs(d, "_OPENBOX_PID", wm_) && rootListsAtom(d, "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW");
            if (!ready) usleep(100000);
        }
        XCloseDisplay(d);
        if (!ready) return why = "the window manager did not start", false;
        return true;
    }

    static bool rootCardinalIs(Display* d, const char* property, long value) {
        Atom type;
        int format;
        unsigned long n = 0, left;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, property, False), 0, 1, False,
                                              XA_CARDINAL, &type, &format, &n, &left, &data) == Success &&
                           data && format == 32 && n == 1 && *reinterpret_cast<const long*>(data) == value;
        if (data) XFree(data);
        return found;
    }

    static bool rootListsAtom(Display* d, const char* property, const char* atom) {
        Atom type;
        int format;
        unsigned long n = 0, left;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, property, False), 0, 4096, False, XA_ATOM, &type,
                               &format, &n, &left, &data) == Success &&
            data && format == 32) {
            const Atom want = XInternAtom(d, atom, False);
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < n && !found; ++i) found = atoms[i] == want;
        }
        if (data) XFree(data);
        return found;
    }

    void stop() {
        for (pid_t* pid : {&wm_, &xvfb_}) {
            if (*pid <= 0) continue;
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = -1;
        }
    }

    pid_t xvfb_ = -1, wm_ = -1;
};
