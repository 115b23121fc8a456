// A script that never waits is never cut: its pass runs until its counted work reaches the
// runaway bound, which then ends the run. The work is counted by what the commands do, not by
// their count alone: a never-waiting loop of costly commands (file checks, picture loads, calls
// into another module, tables, effects, fonts, sounds, movies) meets a bound of ten frames' work
// after about as much processor time as a plain jump loop, at the same command on every run.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/main_loop.h"
#include "platform/system/work_meter.h"
#include "script/runner.h"
#include "script/variables.h"
#include "../graphics/picture_files.h"
#include "testkit/build_kind.h"
#include "testkit/fresh_game.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

constexpr int kFrames = 10;
constexpr int64_t kBound = kFrames * kScrFrameWork;

// The game played twice in this process with a bound of ten frames' work: the loop's turns
// (variable 2000) in each, and the processor time of the first.
struct TenFrames {
    int64_t turns = 0, again = 0;
    double cpu = 0;
};
TenFrames playToTheBound(const testkit::Game& g) {
    TenFrames t;
    const testkit::HereRun r = testkit::playHere(g.dir.path(), 1000, kBound);
    EXPECT_EQ(r.code, kExitRunaway);
    t.cpu = r.cpuMs / 1000.0;
    t.turns = SCRgetVar(2000);
    EXPECT_EQ(testkit::playHere(g.dir.path(), 1000, kBound).code, kExitRunaway);
    t.again = SCRgetVar(2000);
    return t;
}

struct Loop {
    const char* name;
    const char* before;  // lines before the loop
    const char* command;
    int64_t work;  // the least work one turn does, in plain commands
};

TEST(PassBound, CostlyNeverWaitingLoopsMeetTheBoundAboutAsSoonAsAPlainJumpLoop) {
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
        const TenFrames t = playToTheBound(g);
        // The one pass ran on, and was ended by the work done: no more turns than the bound pays for.
        EXPECT_GT(t.turns, kFrames - 1);
        EXPECT_LE(t.turns, kBound / l.work + 1);
        // Ended at the same command on every run (the saved slot's date is the clock's).
        EXPECT_EQ(t.again, t.turns);
        if (l.work == 4) jumpCpu = t.cpu;
        else EXPECT_LT(t.cpu, 4 * jumpCpu + 1.0) << "jump loop " << jumpCpu << " s";
    }
}

// A loop body that does much work in one command, and what it needs made first.
struct HeavyLoop {
    const char* name;
    const char* before;
    const char* command;
};

// The heaviest arguments of commands whose work is a table built, an effect drawn, a filter
// run, a font rebuilt, a sound decoded or a movie opened: a never-waiting loop of each, in the
// main task and in a character's task while the main task waits a frame a turn, meets the bound
// of ten frames' work at most four times as late as the plain jump loop, and at the same
// command on a second run.
// One case a loop and a task, each beside its own jump loop, so that no case runs long on a
// loaded machine.
constexpr size_t kHeavyLoops = 10;
const HeavyLoop* heavyLoops(size_t& count) {
    // A full-screen page on surface 1, and character 5: an 800 x 600 picture of its own,
    // drawn by Write with the effect the row gives it, each cell one pixel.
    static const std::string effectChar =
        "SMake 1, 800, 600\nSMake 5, 800, 600\nSFillR 5, 0, 0, -1, -1, 0xFF336699\n"
        "CMake 5, 5, 0, 0, 800, 600, 0, 0, 0, 5\n";
    static const std::string mosaic = effectChar +
                                      "CExtDraw 5, 20\nCExtPrm 5, 0, 5, 0\nCExtPrm 5, 3, 1, 0\nCExtPrm 5, 4, 1, 0\n"
                                      "CExtPrm 5, 9, 1, 0\nCExtPrm 5, 10, 1, 0\nCExtPrm 5, 11, 1, 0\n"
                                      "CExtPrm 5, 12, 1, 0\nCShow 5, 1\n";
    static const std::string pictures = "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF336699\n";
    // The movie plays once opened, or the loop is never reached and counts no turn.
    static const std::string movieOpens =
        "MovieS 0, 0, \"m\", 0, 0, -1, -1, 1, 0\nMovieS 128, 0, \"\", 2001\nIf @2001 == 1 \"opened\"\n"
        ":shut\nWait 1\nJump \"shut\"\n:opened\nMovieS 1, 0\n";
    static const HeavyLoop loops[] = {
        {"PrmMapCtrl", "", "PrmMapCtrl 0, 7, 8, 8, 8, 1"},
        {"RstExAuto", "RstExAlloc 7, 4194304\n", "RstExAuto 7, 0x222222, 0, 4194304, 100, 0, 64, 0, 0, 0"},
        {"AxisMapCtrl", "", "AxisMapCtrl 0, 6, 2048, 2048, 1000, 256"},
        {"PDiv16Auto", "PDiv16Alloc 8, 2048, 2048\n", "PDiv16Auto 8, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"},
        {"Write with a mosaic", mosaic.c_str(), "Write 1, 5"},
        {"ColFilter", pictures.c_str(), "ColFilter 1, 1, 128, 1"},
        {"ScrSnap 17", pictures.c_str(), "ScrSnap 17, 1"},
        {"FontCtrl 0, 0", "", "FontCtrl 0, 0"},
        {"PcmPlay of a long Ogg", "", "PcmPlay 2, \"long\", -1, -1, 100, 100"},
        {"MovieS open and close", movieOpens.c_str(), "MovieS 0, 0, \"m\", 0, 0, -1, -1, 1, 0\nMovieS 1, 0"},
    };
    static_assert(std::size(loops) == kHeavyLoops);
    count = std::size(loops);
    return loops;
}

class HeavyPassBound : public ::testing::TestWithParam<std::tuple<size_t, bool>> {};

TEST_P(HeavyPassBound, ANeverWaitingLoopMeetsTheBoundAboutAsSoonAsAPlainJumpLoop) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer slows each kind of work by its own factor, so costs are compared on the plain build.
    GTEST_SKIP() << "costs are compared on the plain build";
#endif
    if (testkit::kCountedBuild) GTEST_SKIP() << testkit::kCountedBuildSkip;
    testkit::pinFonts("ipa");
    size_t count = 0;
    const HeavyLoop* loops = heavyLoops(count);
    const auto [index, side] = GetParam();
    ASSERT_LT(index, count);
    std::string error;
    const std::string longOgg = testkit::toneOgg(600, &error);
    ASSERT_FALSE(longOgg.empty()) << error;
    // A short movie with sound, made by the ffmpeg command line.
    testkit::TempDir movieDir;
    const testkit::RunResult made = testkit::run(
        "cd '" + movieDir.path().string() +
            "' && ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25"
            " -f lavfi -i sine=frequency=440:sample_rate=44100 -t 0.4 -c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg m.mpg",
        120);
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string movie = testkit::readFile(movieDir / "m.mpg");
    ASSERT_FALSE(movie.empty());
    const HeavyLoop jump{"jump", "", ""};
    double jumpCpu = 0;
    for (const HeavyLoop* l : {&jump, &loops[index]}) {
        SCOPED_TRACE(std::string(l->name) + (side ? " in a character's task" : " in the main task"));
        testkit::Game g;
        g.file("Sound/long.ogg", longOgg);
        g.file("Movie/m.mpg", movie);
        const std::string loop = std::string(":spin\n@2000 = @2000 + 1\n") + l->command + "\nJump \"spin\"\n";
        g.source(std::string(":start\n") + l->before +
                 (side ? "SMake 90, 1, 1\nCMake 900, 90, 0, 0, 1, 1, 0, 0, 0, 1\nCAnime 900, \"spin\"\n"
                         ":idle\nWait 1\nJump \"idle\"\n"
                       : "") +
                 loop);
        const TenFrames t = playToTheBound(g);
        // A turn may do more than a frame's work: the bound then comes after fewer turns.
        EXPECT_GT(t.turns, 1);
        EXPECT_EQ(t.again, t.turns);
        std::printf("%-24s %s: %lld turns in %.2f s\n", l->name, side ? "side" : "main", (long long)t.turns, t.cpu);
        if (l == &jump) jumpCpu = t.cpu;
        else EXPECT_LT(t.cpu, 4 * jumpCpu + 1.0) << "jump loop " << jumpCpu << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(EachLoopInEachTask, HeavyPassBound,
                         ::testing::Combine(::testing::Range<size_t>(0, kHeavyLoops), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& p) {
                             size_t count = 0;
                             const HeavyLoop* loops = heavyLoops(count);
                             std::string name = loops[std::get<0>(p.param)].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + (std::get<1>(p.param) ? "_InACharactersTask" : "_InTheMainTask");
                         });

}  // namespace
