// Every command of the command table, called a few hundred times by a compiled script with
// arguments drawn from the extremes, after a set-up that gives it something to work on; a
// quarter of the calls lose arguments in the compiled file, below what the compiler allows. Each
// command runs in a game of its own in this process on the headless host; every pass of the
// frame driver must return within a bound, and the game must run to its last call and end
// normally. Under the address sanitizer the same sweep runs with a wider bound and a quarter
// of the calls; under the thread sanitizer it is skipped.
//
// How the sweep goes on past the commands that would stop it:
// - a request to end the game (GameEnd, or a call that writes 1 into variable 10) is taken
//   back before each pass, and the game ends when the script's last line has run;
// - Wait and WaitR get no positive counts above 2, nor the frame counts of the timed source
//   changes CSrcA, CSrcAC and CCellA (a longer wait is the script's own pause, not work; with
//   0 frames these hold their task for good); the key presses and clicks sent every few
//   passes end key waits, and message boxes take their cancel button; IPageEnd gets wait 0
//   (its page wait is a key wait, and the cancel key hides the messages, which holds it);
//   Menu and SMenu get flags that let the cancel button or a stray release cancel, and Menu
//   polls;
// - CellTSet calls the next line as its definition, which a CellI ends; each CellI runs inside
//   a definition of its own;
// - jumps and calls are given the label on the line after them (in the sweep's own module),
//   and their frames are cleared there, so a jump or call that is taken lands on the next
//   call; a few with labels and files from the extremes run after the last mark;
// - Return returns from a call made for it;
// - GameEnd asks first (the box is answered no) but at the last call, which ends the game.
//
// Halfway through its calls each game switches to full screen (Alt+Return), so that the
// commands' full-screen paths are swept as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/well_known.h"
#include "engine/frame_driver.h"
#include "engine/main_loop.h"
#include "engine/window.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/variables.h"
#include "testkit/build_kind.h"
#include "testkit/testkit.h"
#include "sweep_args.h"

namespace {

using namespace sweep;

// A pass of the plain build must return within this much of the game's processor time
// (not the wall clock, which a busy machine stretches several times over); the sanitizer build
// runs several times slower, and makes a quarter of the calls. A build with gcov's counters is
// slowed too, and takes the sanitizer's bound with all of the calls.
constexpr bool kSlowBuild = kSanitized || testkit::kCountedBuild;
constexpr double kPassBoundMs = kSlowBuild ? 5000.0 : 250.0;
constexpr int32_t kFirstCommand = 101;
constexpr int32_t kCallsPerCommand = kSanitized ? 60 : 240;
constexpr int32_t kCallsPerPass = 2;
// Variables the sweep keeps for itself: the set-up's hold counter, the calls done, the end.
constexpr int32_t kVarHold = 4989;
constexpr int32_t kVarCalls = 4990;
constexpr int32_t kVarDone = 4991;
constexpr int32_t kDoneMark = 0x5EE9;

// Commands whose work hides behind one sub-command and the state it finds: a set-up of their
// own, lines before each call that put the extremes where the call looks, the first
// arguments drawn from (an empty one: from the extremes), and labels after the script's end.
struct Focus {
    const char* name;
    const char* setUp;
    const char* eachCall;
    std::vector<const char*> firsts;
    const char* tail;
};

const Focus kFocus[] = {
    // The queue searches start one past a position variable that holds the largest number.
    {"EvtCtrl",
     "EvtCtrl 0\nEvtCtrl 4, \"x\", 5, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0\n"
     "EvtCtrl 4, \"y\", 7, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0\nEvtCtrl 24, 0, 1\nEvtCtrl 24, 4, 1\n",
     "@0 = 0x7FFFFFFF\n@1 = 0x7FFFFFFF\n@2 = 0x7FFFFFFE\n@64 = 4\n@100 = 0x80000000\n@255 = 0x7FFFFFFF\n",
     {"22", "23", ""},
     ""},
    // The thumb on a track under the pointer the sweep presses, over the most entries.
    {"HistoryCtrl",
     "SMake 70, 40, 40\nCellTSet 70, \"sweeptrack\"\nCMake 70, 70, 0, 0, 40, 40, 300, 100, 0, 20\n",
     "@180 = 0x7FFFFFFF\nHistoryCtrl 1, 4986, 0, 0x1B11, 70, -1, -1, 70, 0\n",
     {"64", "64", "15", ""},
     ":sweeptrack\nCellI 300, 100, 40, 400, 0, 0\nCellI 0, 0, 0, 0, 0, 0\n"},
};

const Focus* focusOf(std::string_view name) {
    for (const Focus& f : kFocus)
        if (name == f.name) return &f;
    return nullptr;
}

// A pause of 70 logic frames: longer than the run of frames a start or a display switch makes
// in one pass.
std::string hold(const std::string& label) {
    const std::string v = "@" + std::to_string(kVarHold);
    return v + " = 0\n:" + label + "\n" + v + " = " + v + " + 1\nWait 1\nIf " + v + " < 70 \"" + label + "\"\n";
}

// The start script for one command.
std::string sweepScript(int32_t index) {
    const ScrCommandEntry& e = gScrCommands[size_t(index)];
    const std::string_view name = e.name;
    std::mt19937 rng(uint32_t(index) * 2654435761u);
    const Focus* focus = focusOf(name);
    std::string s = ":start\n" + kSetUp + (focus ? focus->setUp : "");
    // The first pass runs many logic frames to catch up on the start: the calls begin after it.
    s += hold("hold");
    for (int32_t k = 0; k < kCallsPerCommand; ++k) {
        const std::string next = "n" + std::to_string(k);
        // Halfway, the switch to full screen runs its settle frames while the calls wait.
        if (k == kCallsPerCommand / 2) s += hold("again");
        if (isBlock(name)) {
            s += blockCall(rng, name, k);
        } else {
            const int32_t count = argCount(rng, e);
            std::string line(name);
            for (int32_t a = 0; a < count; ++a) {
                std::string arg = argument(rng, name, a, line.size(), next);
                if (a == 0 && focus) {
                    const char* first = focus->firsts[rng() % focus->firsts.size()];
                    if (*first) arg = first;
                }
                line += (a ? ", " : " ") + arg;
            }
            if (focus) s += focus->eachCall;
            if (name == "Return") {
                // A return from a call of its own, else the task would end at the first.
                s += "Call \"r" + std::to_string(k) + "\"\nJump \"" + next + "\"\n:r" + std::to_string(k) + "\n";
            }
            if (name == "CellTSet") line += "\nJump \"" + next + "\"\n:c" + next + "\nCellI 0, 0, 0, 0, 0, 0";
            if (name == "CellI") {
                // Inside a definition of its own, which the last line ends should this not.
                s += "CellTSet 2, \"c" + next + "\"\nJump \"" + next + "\"\n:c" + next + "\n";
                line += "\nCellI 0, 0, 0, 0, 0, 0";
            }
            if (name == "GameEnd") {
                // Each call but the last asks first, and the box's answer is no; the last ends the game.
                if (k + 1 < kCallsPerCommand) line = std::string("GameEnd ") + (k % 2 ? "0x80000000" : "1");
                else line = "@" + std::to_string(kVarCalls) + " = " + std::to_string(k + 1) + "\nGameEnd 0";
            }
            s += line + "\n";
        }
        s += ":" + next + "\n@" + std::to_string(kVarCalls) + " = " + std::to_string(k + 1) + "\n";
        // Calls land on the next line: their frames go, else the 33rd would stop the task.
        if (name == "Call" || name == "ExtCall" || name == "CallSub" || name == "ExtCallSub") s += "ClrRet\n";
        if ((k + 1) % kCallsPerPass == 0) s += "Wait 1\n";
    }
    s += "@" + std::to_string(kVarDone) + " = " + std::to_string(kDoneMark) + "\n";
    // Past the end mark, jumps and calls to labels from the extremes: where they land, the
    // game ends at the next pass.
    if (labelArgs(name)) {
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t count = argCount(rng, e);
            std::string line(name);
            for (int32_t a = 0; a < count; ++a) line += (a ? ", " : " ") + argument(rng, name, a, line.size(), "");
            s += line + "\n";
        }
    }
    s += ":idle\nWait 1\nJump \"idle\"\n";
    if (focus) s += focus->tail;
    return s;
}

// A pass that never returns would hang the sweep: past this the watchdog names the command
// and ends the process.
constexpr double kHangMs = kSlowBuild ? 300000.0 : 30000.0;

class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              while (!stop_.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  const int64_t since = passStart_.load();
                  if (since == 0) continue;
                  const double ms = double(nowNs() - since) / 1e6;
                  if (ms > kHangMs) {
                      std::fprintf(stderr, "sweep: a pass of %s has run for %.0f ms; giving up\n",
                                   gScrCommands[size_t(command_.load())].name, ms);
                      std::fflush(stderr);
                      std::_Exit(1);
                  }
              }
          }) {}
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    void passBegins(int32_t command) {
        command_ = command;
        passStart_ = nowNs();
    }
    void idle() { passStart_ = 0; }

private:
    static int64_t nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> passStart_{0};
    std::atomic<int32_t> command_{0};
    std::thread thread_;
};

struct Swept {
    int32_t index = 0;
    int32_t exit = -1;
    int32_t calls = 0;
    bool done = false;
    int64_t passes = 0;
    int64_t fullScreenPasses = 0;
    double slowestMs = 0;
    double totalMs = 0;
    std::string compileErrors;
};

// Commands whose arguments steer the sweep itself keep the counts the compiler gave them.
bool keepsItsCounts(std::string_view name) {
    for (const char* n : {"CellTSet", "CellI", "Return", "GameEnd", "Menu", "SMenu", "IPageEnd", "CSrcA", "CSrcAC",
                          "CCellA", "Wait", "WaitR"})
        if (name == n) return true;
    return labelArgs(name) || isBlock(name);
}

// The script compiled here, as a shipped compiled file, with a quarter of the command's calls
// given fewer arguments than the compiler allows (as a damaged or hand-made file may): the
// handler must take its defaults. Compile errors go to errors.
std::string compiled(int32_t index, const std::string& source, std::string& errors) {
    ScrImage img = compiledScript(source, errors);
    if (!keepsItsCounts(gScrCommands[size_t(index)].name)) {
        std::mt19937 rng(uint32_t(index) + 7);
        for (ScrToken& t : img.tokens)
            if (!SCRisOperand(t) && t.code == index && t.count > 0 && rng() % 4 == 0)
                t.count = uint8_t(rng() % t.count);
    }
    return shippedImage(img);
}

// The table is swept in ten runs of 31 commands, each a test of its own, so that the runs go
// side by side and each stays well within a test's time limit under the sanitizer.
constexpr int32_t kChunkCommands = 31;
constexpr int32_t kChunks = (kScrCommandCount - kFirstCommand + kChunkCommands - 1) / kChunkCommands;

class Sweep : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { testkit::pinFonts("ipa"); }

    Swept sweep(int32_t index, Watchdog& dog) {
        Swept r;
        r.index = index;
        const bool endsGame = std::string_view(gScrCommands[size_t(index)].name) == "GameEnd";
        // A game folder of its own: nothing compiled or saved by the last command is seen.
        testkit::TempDir game;
        testkit::writeFile(game / "Graph" / "sweep.bmp", bmp());
        const std::string source = sweepScript(index);
        testkit::writeFile(game / "ScrBin" / "_system.gkx", compiled(index, source, r.compileErrors));
        // GSX_SWEEP_KEEP=FOLDER keeps a copy of each script there.
        if (const char* keep = std::getenv("GSX_SWEEP_KEEP"))
            testkit::writeFile(std::filesystem::path(keep) / (std::string(gScrCommands[size_t(index)].name) + ".gks"),
                               source);
        host::HeadlessHost* hh = freshHeadlessGame();
        using Clock = std::chrono::steady_clock;
        double lastCpuMs = 0;
        const Clock::time_point start = Clock::now();
        const int64_t maxPasses = 100 + 2 * kCallsPerCommand / kCallsPerPass + 400;
        LaunchOptions o;
        o.gameFolder = game.path().string();
        o.lockName = "gsx-sweep-test-" + std::to_string(getpid());
        o.drainEventsBeforePass = true;
        bool switched = false;
        o.beforePass = [&](int64_t p) {
            const double nowCpuMs = processCpuMs();
            if (p > 1) r.slowestMs = std::max(r.slowestMs, nowCpuMs - lastCpuMs);
            lastCpuMs = nowCpuMs;
            dog.passBegins(index);
            r.passes = p;
            if (gPlatform.fullScreen) ++r.fullScreenPasses;
            if (!endsGame) SCRsetVar(kVarGameEnd, 0);
            if (SCRgetVar(kVarDone) == kDoneMark || p > maxPasses) return false;
            if (!switched && SCRgetVar(kVarCalls) >= kCallsPerCommand / 2) {
                switched = true;
                altReturn(hh, p);
            }
            if (p % 3 == 0) press(hh, p);
            hh->scripted->beginPass(p);
            return true;
        };
        dog.passBegins(index);
        r.exit = WinMain(o);
        dog.idle();
        r.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        r.calls = SCRgetVar(kVarCalls);
        r.done = SCRgetVar(kVarDone) == kDoneMark || (endsGame && r.calls == kCallsPerCommand);
        host::uninstall();
        return r;
    }

    static void altReturn(host::HeadlessHost* hh, int64_t p) {
        host::Event e;
        e.type = host::EventType::KeyDown;
        e.key = 0x1C;
        e.value = host::ModAlt;
        hh->scripted->schedule(p, e);
        e.type = host::EventType::KeyUp;
        hh->scripted->schedule(p + 1, e);
    }
};

TEST_P(Sweep, EveryCommandReturnsWithinTheBoundAndTheGameRunsToItsEnd) {
    // The sweep looks for work without bound and for memory faults, not for races; under the
    // thread sanitizer it would take most of an hour.
    if (kThreadSanitizer) GTEST_SKIP() << "not run under the thread sanitizer";
    std::vector<Swept> all;
    Watchdog dog;
    // GSX_SWEEP_ONLY=Name,Name sweeps those commands alone (to look into one).
    const char* only = std::getenv("GSX_SWEEP_ONLY");
    const int32_t first = kFirstCommand + GetParam() * kChunkCommands;
    const int32_t end = std::min(first + kChunkCommands, kScrCommandCount);
    for (int32_t i = first; i < end; ++i) {
        if (only && ("," + std::string(only) + ",").find("," + std::string(gScrCommands[size_t(i)].name) + ",") ==
                        std::string::npos)
            continue;
        if (std::getenv("GSX_SWEEP_VERBOSE")) std::fprintf(stderr, "sweeping %s\n", gScrCommands[size_t(i)].name);
        const Swept r = sweep(i, dog);
        EXPECT_EQ(r.compileErrors, "") << gScrCommands[size_t(i)].name;
        EXPECT_EQ(r.exit, kExitNormal) << gScrCommands[size_t(i)].name;
        EXPECT_LE(r.slowestMs, kPassBoundMs) << gScrCommands[size_t(i)].name;
        EXPECT_GT(r.fullScreenPasses, 0) << gScrCommands[size_t(i)].name;
        EXPECT_TRUE(r.done) << gScrCommands[size_t(i)].name << ": " << r.calls << " calls of " << kCallsPerCommand
                            << " in " << r.passes << " passes";
        all.push_back(r);
    }
    if (!only) {
        EXPECT_EQ(all.size(), size_t(end - first));
    }
    std::sort(all.begin(), all.end(), [](const Swept& a, const Swept& b) { return a.slowestMs > b.slowestMs; });
    int64_t calls = 0;
    for (const Swept& r : all) calls += r.calls;
    std::printf("swept %zu commands, %lld calls; slowest passes:\n", all.size(), (long long)calls);
    for (size_t i = 0; i < all.size() && i < 5; ++i)
        std::printf("  %-12s %8.1f ms (game %.0f ms, %lld passes)\n", gScrCommands[size_t(all[i].index)].name,
                    all[i].slowestMs, all[i].totalMs, (long long)all[i].passes);
}

INSTANTIATE_TEST_SUITE_P(Commands, Sweep, ::testing::Range(0, kChunks), [](const auto& run) {
    return std::string("From") + gScrCommands[size_t(kFirstCommand + run.param * kChunkCommands)].name;
});

}  // namespace
