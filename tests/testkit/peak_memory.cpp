/*
 * Forks a shell for the command and takes its exit status and peak memory from one wait4() call.
 * The output travels through a log in a temporary folder, so it is read before the function
 * returns.
 */
#include "testkit/peak_memory.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "testkit/testkit.h"

namespace testkit {

MeasuredRun runMeasured(const std::string& commandLine, int timeoutSeconds) {
    MeasuredRun r;
    TempDir dir;
    const std::string log = (dir / "out.txt").string();
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        // Stderr is duplicated from the reopened stdout, so both share one file position and
        // neither overwrites the other.
        if (!std::freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(126);
        alarm(unsigned(timeoutSeconds));  // kept across exec: a hung program ends by SIGALRM
        execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    while (wait4(pid, &status, 0, &ru) < 0) {
        if (errno != EINTR) return r;
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peakKb = ru.ru_maxrss;
    r.output = readFile(log);
    return r;
}

}  // namespace testkit
