// A script that never waits is cut by the work its commands do, not by their count alone: ten
// headless frames of a loop of costly commands (file checks, picture loads, calls into another
// module) run about as long as ten of a plain jump loop, and each stops at the same command on
// every run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/work_meter.h"
#include "script/runner.h"
#include "../graphics/picture_files.h"
#include "testkit/game_run.h"

namespace {

// The processor time of the children waited for so far.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Loop {
    const char* name;
    const char* before;  // lines before the loop
    const char* command;
    int64_t work;  // the least work one turn does, in plain commands
};

TEST(PassCut, TenHeadlessFramesOfCostlyNeverWaitingLoopsTakeAboutThoseOfAPlainJumpLoop) {
    constexpr int kFrames = 10;
    const Loop loops[] = {
        {"jump", "", "", 4},
        {"IFileChk of an empty slot", "", "IFileChk 0, 100", work::kFileOpen},
        {"IFileChk of a saved slot", "IPageStart 1\nISave 0\n", "IFileChk 0, 100",
         work::kFileOpen + 207036 / work::kBytesPerUnit},
        {"FileExist", "", "FileExist 100, 0, \"Graph\", \"pic\"", work::kFileOpen},
        {"LoadPic", "", "LoadPic 2, \"pic\"", 800 * 600 / work::kPixelsPerUnit},
        {"ExtCall ping-pong", "", "ExtCall \"pong\", \"back\"", 2 * work::kModuleSwitch},
    };
    const std::string pic = testpics::busyPng800x600();
    double jumpCpu = 0;
    for (const Loop& l : loops) {
        SCOPED_TRACE(l.name);
        testkit::Game g;
        g.file("Graph/pic.png", pic);
        g.file("pong.gks", ":back\nReturn\n");
        g.source(std::string(":start\n") + l.before + ":spin\n@2000 = @2000 + 1\n" + l.command + "\nJump \"spin\"\n");
        const double cpu0 = childCpuSeconds();
        const auto r = g.play({.frames = kFrames, .timeoutSeconds = 120});
        const double cpu = childCpuSeconds() - cpu0;
        ASSERT_EQ(r.status, 0) << r.output;
        const int64_t turns = r.vars[2000];
        // Every frame's pass is cut, and by the work done: no more turns than the budget pays for.
        EXPECT_GT(turns, kFrames - 1);
        EXPECT_LE(turns, kFrames * (kScrPassBudgetDefault / l.work + 1));
        // Cut at the same command on every run (the saved slot's date is the clock's).
        EXPECT_EQ(g.play({.frames = kFrames, .timeoutSeconds = 120}).vars[2000], turns);
        if (l.work == 4) jumpCpu = cpu;
        else EXPECT_LT(cpu, 4 * jumpCpu + 1.0) << "jump loop " << jumpCpu << " s";
    }
}

}  // namespace
