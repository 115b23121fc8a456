#pragma once
// Runs a program and reads its peak resident memory from the kernel's own account of it.
#include <cstdint>
#include <string>

namespace testkit {

struct MeasuredRun {
    int status = -1;     // exit status, or 128 + signal
    int64_t peakKb = 0;  // the largest resident set of the program (and what it waited for)
    std::string output;  // stdout and stderr together
};
// Runs the command line through /bin/sh (which should exec the program), waiting at most
// timeoutSeconds; the program is killed after that.
MeasuredRun runMeasured(const std::string& commandLine, int timeoutSeconds = 120);

}  // namespace testkit
