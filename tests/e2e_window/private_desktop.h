// A private X server with a window manager, for the tests of the SDL backend in-process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "desktop_script.h"
#include "testkit/testkit.h"

inline bool onPath(const char* program) {
    return testkit::run(std::string("command -v ") + program + " >/dev/null", 10).status == 0;
}

// A private X server with a window manager, as on a desktop (full screen is the window
// manager's business), so that this test neither needs nor disturbs the shared one. It is
// started as the scripts start theirs (`desktop`, desktop_script.h): the server under a display
// number of its own, held by X's lock file, and the window manager ready on it. The shell that
// starts them stays while they run, and ends them when told to.
class PrivateDesktop {
public:
    // screen: the X server's screen, WIDTHxHEIGHT.
    bool start(std::string& why, const std::string& screen = "1280x1024") {
        if (!onPath("Xvfb") || !onPath("openbox") || !onPath("xdotool") || !onPath("xprop"))
            return why = "needs Xvfb, openbox, xdotool and xprop", false;
        const std::string script = desktopStartFunction("") +
                                   "trap 'kill $wm $xvfb 2>/dev/null; wait; exit 0' TERM\n"
                                   "desktop '" +
                                   screen +
                                   "' || exit 1\n"
                                   "echo \"ready $DISPLAY\"\n"
                                   "wait\n";
        int fds[2];
        if (pipe(fds) != 0) return why = "pipe", false;
        shell_ = fork();
        if (shell_ == 0) {
            close(fds[0]);
            dup2(fds[1], 1);
            close(fds[1]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        const std::string line = readLine(fds[0]);
        close(fds[0]);
        if (line.rfind("ready :", 0) != 0) {
            stop();
            return why = "the private desktop did not start" + (line.empty() ? "" : " (" + line + ")"), false;
        }
        setenv("DISPLAY", line.substr(6).c_str(), 1);
        return true;
    }
    ~PrivateDesktop() { stop(); }

private:
    // The shell's first line, or what it wrote before it ended. Five tries of the server and the
    // window manager, each given 30 s, are well within the time allowed.
    static std::string readLine(int fd) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        std::string line;
        pollfd p{fd, POLLIN, 0};
        char c;
        while (std::chrono::steady_clock::now() < end && poll(&p, 1, 1000) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            if (read(fd, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    void stop() {
        if (shell_ <= 0) return;
        kill(shell_, SIGTERM);
        waitpid(shell_, nullptr, 0);
        shell_ = -1;
    }

    pid_t shell_ = -1;
};
