// Long and hostile headless runs: memory that does not grow with game time, an advance of any
// size, the audio dump streamed, a failed start that says why, and no lock files left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/build_kind.h"
#include "testkit/game_run.h"
#include "testkit/peak_memory.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

std::string gsx() { return "exec '" + testkit::builtProgram("gsx").string() + "'"; }
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

struct Game {
    Game() { testkit::writeFile(dir / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n"); }
    std::string run(const std::string& input, const std::string& more = "") {
        testkit::writeFile(dir / "in.txt", input);
        return gsx() + " " + q(dir.path()) + " --headless --frames 5 --input " + q(dir / "in.txt") + " " + more;
    }
    testkit::TempDir dir;
};

uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Three minutes of game time are 31 MB of mixed audio: kept, they would show in the peak.
constexpr int kAdvanceMs = 180000;
constexpr int64_t kSlackKb = 8 * 1024;

TEST(LongRun, GameTimeCostsNoMemoryWithOrWithoutTheAudioDump) {
    Game g;
    const auto base = testkit::runMeasured(g.run("1 advance 1\n"));
    ASSERT_EQ(base.status, 0) << base.output;
    const auto idle = testkit::runMeasured(g.run("2 advance " + std::to_string(kAdvanceMs) + "\n"));
    ASSERT_EQ(idle.status, 0) << idle.output;
    EXPECT_LT(idle.peakKb, base.peakKb + kSlackKb) << "without --dump-audio nothing is kept";
    const auto wav = g.dir / "out.wav";
    const auto dumped =
        testkit::runMeasured(g.run("2 advance " + std::to_string(kAdvanceMs) + "\n", "--dump-audio " + q(wav)));
    ASSERT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_LT(dumped.peakKb, base.peakKb + kSlackKb) << "the dump is streamed to its file";
    // The file holds all of it, with its sizes written at the end.
    const std::string w = testkit::readFile(wav);
    ASSERT_GT(w.size(), 44u + uint64_t(kAdvanceMs) * 176400 / 1000);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(le32(w, 40), w.size() - 44);
    EXPECT_EQ((w.size() - 44) % 4, 0u);
}

TEST(LongRun, AnAdvanceOfAnySizeIsCapped) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the long run is too slow under ThreadSanitizer; the plain and ASan builds run it";
#endif
    Game g;
    for (const char* ms : {"4294967295", "100000000", "9223372036854775807"}) {
        const auto r = testkit::runMeasured(g.run(std::string("1 advance ") + ms + "\n2 advance " + ms + "\n"), 120);
        EXPECT_EQ(r.status, 0) << ms << "\n" << r.output;
        EXPECT_LT(r.peakKb, 512 * 1024) << ms;
    }
}

TEST(LongRun, AFailedStartSaysWhyOnStandardError) {
    testkit::TempDir game;
    // A pack where the start-up looks for one, but no pack: the folder looks like a game's
    // (a folder that holds no game at all opens the launcher instead).
    testkit::writeFile(game / "ZN4P_Sys.fpk", "not a pack");
    unsetenv("GSX_DEBUG_OUT");
    const auto r =
        testkit::run("'" + testkit::builtProgram("gsx").string() + "' " + q(game.path()) + " --headless --frames 3");
    EXPECT_EQ(r.status, 6);
    EXPECT_NE(r.output.find("gsx: the game could not start: the start script _system.gks"), std::string::npos)
        << r.output;
}

TEST(LongRun, RunsLeaveNoLockFileBehind) {
    testkit::TempDir runtime;
    Game g;
    const std::string env = "export GSX_LOCK_DIR=" + q(runtime.path()) + "; ";
    for (const std::string& how : {g.run(""), g.run("3 close\n")}) {
        const auto r = testkit::run(env + how);
        EXPECT_EQ(r.status, 0) << r.output;
    }
    const auto failed = testkit::run(env + gsx() + " " + q(runtime / "missing") + " --headless --frames 2");
    EXPECT_EQ(failed.status, 4);
    EXPECT_TRUE(fs::is_empty(runtime.path()));
}

TEST(LongRun, AScriptThatNeverWaitsEndsTheRunAtTheBoundNamingItsStatement) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a thousand frames' work is too slow under a sanitizer; the plain build runs it";
#endif
    if (testkit::kCountedBuild) GTEST_SKIP() << testkit::kCountedBuildSkip;
    testkit::TempDir game;
    // A command run by its handler each turn: the bound's thousand frames of work come soon.
    testkit::writeFile(game / "_system.gks", ":start\n@1 = 0\n:spin\n@1 = @1 + 1\nMdlLoad 1, 2\nJump \"spin\"\n");
    const std::string run = "'" + testkit::builtProgram("gsx").string() + "' " + q(game.path()) +
                            " --headless --frames 3 --dump-vars " + q(game / "vars.bin");
    int32_t turns = -1;
    // The pass is never cut, whatever --frames says; the same turn ends it with the debug
    // output on or off.
    for (const char* debug : {"GSX_DEBUG_OUT=1 ", "GSX_DEBUG_OUT= "}) {
        const auto r = testkit::run(debug + run, 600);
        EXPECT_EQ(r.status, 9) << debug << "\n" << r.output;
        EXPECT_NE(r.output.find("gsx: _system.gks:6: the script never waits: `Jump \"spin\"` ran the work of 1000 "
                                "frames in one pass"),
                  std::string::npos)
            << debug << "\n"
            << r.output;
        const std::vector<int32_t> vars = testkit::readVars(game / "vars.bin");
        EXPECT_GT(vars[1], 1000000) << debug;
        if (turns >= 0) {
            EXPECT_EQ(vars[1], turns) << debug;
        }
        turns = vars[1];
    }
}

}  // namespace
