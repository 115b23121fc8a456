// The temporary files of a replace: which names are theirs, and whose writer is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files/replace_file.h"
#include "testkit/testkit.h"

namespace {

// The writer part this process's temporary files carry: ".gsx-PID-HOST-".
std::string hostTag() {
    // The tag is cut from a real temporary name, so it is the one this machine gets. In
    // .x.gsx-4242-0badf00d-Ab3dE9, 27 characters long, the cut starts at 27 - 15 = 12 and returns
    // just 0badf00d.
    testkit::TempDir d;
    const std::string made = std::filesystem::path(FPKmakeTempFile(d.path().string(), "x")).filename().string();
    std::filesystem::remove(d / made);
    // ".x.gsx-PID-HOST-XXXXXX"
    return made.substr(made.size() - 6 - 1 - 8, 8);
}

TEST(TempNames, OnlyTheReplacesOwnNamesAreTemporaryFiles) {
    const std::string host = hostTag();
    // The refused names mostly break one rule each: a leading dot, a name before .gsx-, six
    // letters or digits at the end, a PID that is neither empty nor eleven digits long, and a host
    // tag of eight lower-case hex digits.
    const struct {
        std::string name;
        bool temp;
    } rows[] = {
        {".ZN4P_gbl.dat.gsx-Ab3dE9", true},                    // an earlier version's
        {".ZN4P_gbl.dat.gsx-4242-" + host + "-Ab3dE9", true},  // this version's
        {".a.gsx-1-0badf00d-zzzzzz", true},
        {".gsx-probe.a1B2c3", true},  // an earlier version's write probe
        {".a.gsx-", false},
        {"a.gsx-Ab3dE9", false},
        {".a.gsx-Ab3dE", false},
        {".a.gsx-ab_def", false},
        {".a.gsx-12-0badf00-abcdef", false},
        {".a.gsx-12-0BADF00D-abcdef", false},
        {".a.gsx--0badf00d-abcdef", false},
        {".a.gsx-12345678901-0badf00d-abcdef", false},
        {".gsx-12-0badf00d-abcdef", false},
        {".gsx-probe.a1B2c", false},
        {"", false},
        {".", false},
        {"abcdef", false},
    };
    for (const auto& r : rows) EXPECT_EQ(FPKisLeftoverTemp(r.name), r.temp) << r.name;
}

TEST(TempNames, AWritersFileIsGoneOnlyWhenItsProcessOfThisMachineIs) {
    const std::string host = hostTag();
    const pid_t child = ::fork();
    // _exit leaves at once, without running the exit handlers or flushing the buffers copied from
    // the test program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so its PID no longer belongs to a process; before that it
    // would still exist as a zombie. The parent of this test serves as a live writer.
    const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
    // With another host tag even a dead PID proves nothing, as it was counted on another machine;
    // the choice between two tags makes sure it differs from ours. PID 0 names no writer.
    const struct {
        std::string name;
        bool gone;
    } rows[] = {
        {".s.dat.gsx-" + dead + "-" + host + "-Ab3dE9", true},
        {".s.dat.gsx-" + alive + "-" + host + "-Ab3dE9", false},
        {".s.dat.gsx-" + dead + "-" + (host == "0badf00d" ? "0badf00e" : "0badf00d") + "-Ab3dE9", false},
        {".s.dat.gsx-Ab3dE9", false},  // no writer named: only a start alone removes it
        {".gsx-probe.a1B2c3", false},
        {".s.dat.gsx-0-" + host + "-Ab3dE9", false},
    };
    for (const auto& r : rows) EXPECT_EQ(FPKtempWriterGone(r.name), r.gone) << r.name;
}

}  // namespace
