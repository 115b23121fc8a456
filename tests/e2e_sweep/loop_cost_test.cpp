// Every command of the command table in a loop that never waits, with the command sweep's own
// arguments (several calls a turn, from the extremes) after a set-up of full-screen surfaces
// and large tables, in the main task and in a character's task while the main task waits a
// frame a turn. A pass is never cut: the loop runs until its counted work meets a runaway
// bound of ten frames' work, which ends the run. Getting there must cost at most four times
// what the plain jump loop's run costs in the same test, and a second run must stop at the
// same command: the work the frame's tasks may do is counted where the work is done, whatever
// the command, so that a never-waiting loop of any of them ends a headless run soon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame_driver.h"
#include "engine/main_loop.h"
#include "engine/window.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/random.h"
#include "save/progress_state.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/runner.h"
#include "script/variables.h"
#include "testkit/build_kind.h"
#include "testkit/testkit.h"
#include "sweep_args.h"

namespace {

using namespace sweep;

constexpr int64_t kFrames = 10;
constexpr int32_t kFirstCommand = 101;
constexpr int32_t kCallsPerTurn = 4;
// The loop's turns, and the call of its turn it had reached.
constexpr int32_t kVarTurns = 4980;
constexpr int32_t kVarAt = 4981;

// On top of the sweep's set-up: the page's picture, the character surface and the tables made
// large, so that what a command does with them is work worth counting.
const std::string kHeavy =
    "SMake 3, 800, 600\nSFillR 3, 0, 0, -1, -1, 0xFF808080\nCMake 3, 3, 0, 0, 800, 600, 0, 0, 0, 6\nCShow 3, 1\n"
    "RstExAlloc 1, 1048576\nPDiv16Alloc 2, 1024, 1024\nAxisMapCtrl 0, 4, 1024, 1024, 1000, 256\n"
    "PrmMapCtrl 0, 5, 6, 6, 6, 1\n";

bool callsOut(std::string_view name) {
    return name == "Call" || name == "ExtCall" || name == "CallSub" || name == "ExtCallSub";
}

// The loop of one command (index 0 is the plain jump loop), run by the main task or by
// character 900's task while the main task waits.
std::string loopScript(int32_t index, bool side) {
    std::string s = ":start\n" + kSetUp + kHeavy;
    if (side)
        s +=
            "SMake 90, 1, 1\nCMake 900, 90, 0, 0, 1, 1, 0, 0, 0, 1\nCAnime 900, \"spin\"\n:idle\nWait 1\nJump \"idle\"\n";
    const std::string turns = "@" + std::to_string(kVarTurns), at = "@" + std::to_string(kVarAt);
    s += ":spin\n" + turns + " = " + turns + " + 1\n";
    if (index > 0) {
        const ScrCommandEntry& e = gScrCommands[size_t(index)];
        const std::string_view name = e.name;
        std::mt19937 rng(uint32_t(index) * 2246822519u);
        for (int32_t k = 0; k < kCallsPerTurn; ++k) {
            const std::string next = "n" + std::to_string(k);
            if (isBlock(name)) {
                s += blockCall(rng, name, k);
            } else {
                std::string line(name);
                const int32_t count = argCount(rng, e);
                for (int32_t a = 0; a < count; ++a)
                    line += (a ? ", " : " ") + argument(rng, name, a, line.size(), next);
                if (name == "Return")
                    s += "Call \"r" + std::to_string(k) + "\"\nJump \"" + next + "\"\n:r" + std::to_string(k) + "\n";
                if (name == "CellTSet") line += "\nJump \"" + next + "\"\n:c" + next + "\nCellI 0, 0, 0, 0, 0, 0";
                if (name == "CellI") {
                    s += "CellTSet 2, \"c" + next + "\"\nJump \"" + next + "\"\n:c" + next + "\n";
                    line += "\nCellI 0, 0, 0, 0, 0, 0";
                }
                s += line + "\n";
            }
            s += ":" + next + "\n" + at + " = " + std::to_string(k + 1) + "\n";
            if (callsOut(name)) s += "ClrRet\n";
        }
    }
    return s + "Jump \"spin\"\n";
}

struct LoopRun {
    double cpuMs = 0;
    int32_t turns = 0, at = 0;
    std::string errors;
};

// Ten passes of the loop on the headless host, in this process; the sweep's keys and clicks
// every third pass answer what waits for them.
LoopRun runLoop(int32_t index, bool side) {
    LoopRun r;
    testkit::TempDir game;
    testkit::writeFile(game / "Graph" / "sweep.bmp", bmp());
    testkit::writeFile(game / "ScrBin" / "_system.gkx",
                       shippedImage(compiledScript(loopScript(index, side), r.errors)));
    host::HeadlessHost* hh = freshHeadlessGame();
    LaunchOptions o;
    o.gameFolder = game.path().string();
    o.lockName = "gsx-loop-cost-test-" + std::to_string(getpid());
    o.drainEventsBeforePass = true;
    o.passBound = kFrames * kScrFrameWork;
    o.beforePass = [&](int64_t p) {
        if (p > kFrames) return false;
        // The game seeds its random numbers from the date and time: one seed for every run, so
        // that a loop of random waits or effects goes as it did.
        if (p == 1) SYSseedRandom(1), SYSmtSeed(1);
        if (p % 3 == 0) press(hh, p);
        hh->scripted->beginPass(p);
        return true;
    };
    const double cpu0 = processCpuMs();
    WinMain(o);
    r.cpuMs = processCpuMs() - cpu0;
    r.turns = SCRgetVar(kVarTurns);
    r.at = SCRgetVar(kVarAt);
    host::uninstall();
    return r;
}

constexpr int32_t kChunkCommands = 8;
constexpr int32_t kChunks = (kScrCommandCount - kFirstCommand + kChunkCommands - 1) / kChunkCommands;

class LoopCost : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { testkit::pinFonts("ipa"); }
};

TEST_P(LoopCost, ANeverWaitingLoopOfEachCommandMeetsTheBoundAboutAsSoonAsAPlainJumpLoop) {
    if (kSanitized || kThreadSanitizer) GTEST_SKIP() << "costs are compared on the plain build";
    if (testkit::kCountedBuild) GTEST_SKIP() << testkit::kCountedBuildSkip;
    const int32_t first = kFirstCommand + GetParam() * kChunkCommands;
    const int32_t end = std::min(first + kChunkCommands, kScrCommandCount);
    for (const bool side : {false, true}) {
        SCOPED_TRACE(side ? "in a character's task" : "in the main task");
        // The plain loop twice, its cheaper run the measure: the first may pay for a cold cache.
        const LoopRun j1 = runLoop(0, side), j2 = runLoop(0, side);
        ASSERT_EQ(j1.errors, "");
        ASSERT_GT(j1.turns, 0);
        const double jumpMs = std::min(j1.cpuMs, j2.cpuMs);
        for (int32_t i = first; i < end; ++i) {
            const char* name = gScrCommands[size_t(i)].name;
            const LoopRun a = runLoop(i, side);
            EXPECT_EQ(a.errors, "") << name;
            EXPECT_LT(a.cpuMs, 4 * jumpMs + 1000.0)
                << name << ": " << a.turns << " turns; plain jumps " << jumpMs << " ms";
            const LoopRun b = runLoop(i, side);
            // Where a loop stops is the work meter's only for a loop that never waits: the waits
            // and timed source changes hold the task for frames, as many as the frame pacer runs.
            // The cache's budget follows the memory the machine has free, which a game may read.
            const std::string_view n(name);
            const bool waits = isWait(n) || n == "CSrcA" || n == "CSrcAC" || n == "CCellA";
            if (!waits && n != "SCashCtrl") {
                EXPECT_EQ(b.turns, a.turns) << name;
                EXPECT_EQ(b.at, a.at) << name;
            }
            if (std::getenv("GSX_LOOP_COST_VERBOSE"))
                std::fprintf(stderr, "%-12s %s %8.1f ms (jumps %.1f ms), %d turns\n", name, side ? "side" : "main",
                             a.cpuMs, jumpMs, a.turns);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, LoopCost, ::testing::Range(0, kChunks), [](const auto& run) {
    return std::string("From") + gScrCommands[size_t(kFirstCommand + run.param * kChunkCommands)].name;
});

}  // namespace
