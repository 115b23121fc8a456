// The runtime binary plays game folders of script sources: variables dumped after N frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

struct Game {
    testkit::TempDir dir;
    void source(const std::string& name, const std::string& text) { testkit::writeFile(dir / name, text); }
    // Runs the game headless for n frames; the exit status, and the 5,000 variables.
    int run(int frames, std::vector<int32_t>& vars, std::string* output = nullptr, const std::string& env = "",
            const std::string& extra = "") {
        const auto r = testkit::play(dir.path(), {.frames = frames, .prefix = env, .extra = extra});
        if (output) *output = r.output;
        vars = r.vars;
        return r.status;
    }
};

using testkit::kIdle;

TEST(E2eScript, SourcesRunAndCountFrames) {
    Game g;
    g.source("_system.gks",
             std::string(":start\n@1 = (2 + 3) * 4\n@2 = 0\n:tick\n@2 = @2 + 1\nWait 1\nJump \"tick\"\n"));
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(10, v), 0);
    EXPECT_EQ(v[1], 20);
    // The first pass is the settle run of 63 logic frames; each later pass runs one.
    EXPECT_EQ(v[2], 63 + 9);
    // Kept in the game's cache home, not written into the game folder.
    EXPECT_TRUE(std::filesystem::exists(testkit::cacheHome(g.dir.path()) / "ScrBin" / "_system.gkx"));
    EXPECT_FALSE(std::filesystem::exists(g.dir / "ScrBin"));
    ASSERT_EQ(g.run(3, v), 0);
    EXPECT_EQ(v[1], 20);
}

TEST(E2eScript, ModulesCallEachOtherFromTheScriptFolder) {
    Game g;
    std::filesystem::create_directories(g.dir / "Script");
    g.source("_system.gks", std::string(":start\nExtCall \"lib\" \"add\"\n@3 = @1 + @2\n") + kIdle);
    g.source("Script/lib.gks", ":add\n@1 = 40\n@2 = 2\nReturn\n");
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(3, v), 0);
    EXPECT_EQ(v[3], 42);
}

TEST(E2eScript, CallStackOverflowEndsTheGame) {
    Game g;
    g.source("_system.gks", ":r\n@1 = @1 + 1\nCall \"r\"\n");
    std::vector<int32_t> v;
    std::string out;
    const int status = g.run(1000, v, &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(v[1], 33);
}

// A reservation that names no file is the module of the task that made it, whatever module a
// character task's Return entered in the frame before.
TEST(E2eScript, AReservationWithoutAFileIsTheReservingTasksModule) {
    for (const char* kind : {"1", "2"}) {
        SCOPED_TRACE(kind);
        Game g;
        g.source("_system.gks", std::string(":start\nCMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"watch\"\nWait 2\n"
                                            "ExtCall \"story\", \"story\"\n") +
                                    kIdle +
                                    ":watch\nCall \"hover\"\n@3 = @3 + 1\nWait 1\nJump \"watch\"\n:hover\nReturn\n");
        g.source("story.gks", std::string(":story\nWait 1\nReserveJump ") + kind +
                                  ", -1, \"\", \"there\"\nWaitR 1\n@1 = @1 + 1\n" + kIdle +
                                  ":there\n@2 = @2 + 1\nReturn\n");
        std::vector<int32_t> v;
        ASSERT_EQ(g.run(10, v), 0);
        EXPECT_EQ(v[2], 1);                       // the reserved label ran,
        EXPECT_EQ(v[1], kind[0] == '2' ? 1 : 0);  // and a reserved call came back
        EXPECT_GT(v[3], 5);
    }
}

// A character task that starts an animation on the main task moves the main task there; the
// main task stays off the task list, so it still runs once a frame.
TEST(E2eScript, AnAnimationStartedOnTheMainTaskMovesIt) {
    for (const char* start : {"CAnime 1500, \"x\"", "CExtAnime 1500, \"_system\", \"x\""}) {
        SCOPED_TRACE(start);
        Game g;
        g.source("_system.gks",
                 std::string(":start\nCMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"mover\"\n"
                             ":loop\nCall \"count\"\nWait 1\nJump \"loop\"\n:count\n@2 = @2 + 1\nReturn\n"
                             ":x\n@3 = @3 + 1\nWait 1\nJump \"x\"\n:mover\nWait 3\n") +
                     start + "\n@4 = 1\n" + kIdle);
        std::vector<int32_t> three, five;
        ASSERT_EQ(g.run(3, three), 0);
        ASSERT_EQ(g.run(5, five), 0);
        EXPECT_EQ(five[4], 1);
        EXPECT_EQ(five[2], 4);  // the main task left its loop on the mover's fourth frame
        EXPECT_GT(five[3], 50);
        EXPECT_EQ(five[3] - three[3], 2);  // and runs the label once a frame
    }
}

TEST(E2eScript, AMissingStartScriptFailsTheStart) {
    Game g;
    // A folder that looks like a game's (a pack where start-up mounts one, but no pack): one that
    // holds no game at all opens the launcher instead.
    g.source("ZN4P_Sys.fpk", "not a pack");
    std::vector<int32_t> v;
    EXPECT_NE(g.run(3, v), 0);
    EXPECT_FALSE(std::filesystem::exists(g.dir / "ScrBin"));
    EXPECT_FALSE(std::filesystem::exists(testkit::cacheHome(g.dir.path()) / "ScrBin"));
}

// Edits that file times do not show: saved in the same clock tick as the compile (or within a
// coarse file system's resolution), and a source copied in with its older time kept (a
// backup, an unpacked archive, a synced folder). Each run plays the edit.
TEST(E2eScript, EditsTheFileTimesMissStillRun) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* value;    // the edited source sets @1 to it
        int timeFromCompile;  // the edited source's time, in seconds after the compiled file's
    } cases[] = {
        {"the same tick", "22", 0},
        {"copied in with an older time, larger", "4444444", -600},
        {"copied in with an older time, the same size", "3", -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.source("_system.gks", std::string(":start\n@1 = 1\n") + kIdle);
        std::vector<int32_t> v;
        ASSERT_EQ(g.run(2, v), 0);
        ASSERT_EQ(v[1], 1);
        const auto bin = testkit::cacheHome(g.dir.path()) / "ScrBin" / "_system.gkx";
        g.source("_system.gks", std::string(":start\n@1 = ") + c.value + "\n" + kIdle);
        fs::last_write_time(g.dir / "_system.gks", fs::last_write_time(bin) + std::chrono::seconds(c.timeFromCompile));
        ASSERT_EQ(g.run(2, v), 0);
        EXPECT_EQ(v[1], std::stoi(c.value));
        // Compiled again and kept: shipped without the source, that compile plays the edit.
        testkit::writeFile(g.dir / "ScrBin" / "_system.gkx", testkit::readFile(bin));
        fs::remove(g.dir / "_system.gks");
        ASSERT_EQ(g.run(2, v), 0);
        EXPECT_EQ(v[1], std::stoi(c.value));
    }
}

// A source only touched, or saved again unchanged, reuses its compiled file as it stands.
TEST(E2eScript, AnUnchangedSourceKeepsItsCompiledFile) {
    namespace fs = std::filesystem;
    Game g;
    g.source("_system.gks", std::string(":start\n@1 = 5\n") + kIdle);
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(2, v), 0);
    const auto bin = testkit::cacheHome(g.dir.path()) / "ScrBin" / "_system.gkx";
    const auto compiledAt = fs::last_write_time(bin) - std::chrono::hours(1);
    fs::last_write_time(bin, compiledAt);
    g.source("_system.gks", std::string(":start\n@1 = 5\n") + kIdle);
    ASSERT_EQ(g.run(2, v), 0);
    EXPECT_EQ(v[1], 5);
    EXPECT_EQ(fs::last_write_time(bin), compiledAt);
}

}  // namespace

namespace {

TEST(E2eScript, CompileErrorsReachTheDebugOutputWithFileAndLine) {
    Game g;
    g.source("_system.gks", ":start\n@1 = 7\nFoo 2\n" + std::string(kIdle));
    std::vector<int32_t> v;
    std::string out;
    ASSERT_EQ(g.run(3, v, &out, "GSX_DEBUG_OUT=1 "), 0) << out;
    EXPECT_NE(out.find("_system.gks:3: Script Compile Error:Undefined command. [Foo 2]"), std::string::npos) << out;
    EXPECT_EQ(v[1], 7);  // the game still starts
}

// A shell prefix that runs the game under a ceiling of address space and processor time, so
// that a command that allocates or walks without bound fails the run. Sanitizer builds
// reserve far more address space than any ceiling allows, and run without one.
std::string ceiling(int megabytes, int seconds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)megabytes, (void)seconds;
    return "";
#else
    return "ulimit -v " + std::to_string(megabytes * 1024) + "; ulimit -t " + std::to_string(seconds) + "; ";
#endif
}

// The text stored from variable i.
std::string text(const std::vector<int32_t>& v, size_t i) {
    std::string s;
    for (; i < v.size(); ++i)
        for (int b = 0; b < 4; ++b) {
            const char c = char(uint32_t(v[i]) >> (8 * b));
            if (!c) return s;
            s += c;
        }
    return s;
}

TEST(E2eScript, RegSetNumPadsNoFurtherThanItsArea) {
    Game g;
    g.source("_system.gks", std::string(":start\n"
                                        "RegSetNum 110, 4, 0, 2000000000, 10, 0, 5\n"
                                        "RegSetNum 120, 4, 0, -2147483648, 10, 0, 5\n"
                                        "RegSetNum 130, 4, 1, 2000000000, 10, 0, 5\n"
                                        "RegSetNum 140, 4, 0, 15, 10, 1, -42\n") +
                                kIdle);
    std::vector<int32_t> v;
    std::string out;
    ASSERT_EQ(g.run(2, v, &out, ceiling(1024, 20)), 0) << out;
    EXPECT_EQ(text(v, 110), std::string(15, ' '));
    EXPECT_EQ(text(v, 120), std::string(15, '0'));
    std::string wide;
    for (int i = 0; i < 7; ++i) wide += "\x81\x40";  // the eighth would be cut in half
    EXPECT_EQ(text(v, 130), wide);
    EXPECT_EQ(text(v, 140), std::string(12, ' ') + "-42");
}

TEST(E2eScript, RegFillAndRegCopyStopAtTheTable) {
    // Counts of two thousand million steps, almost all of them outside the table.
    Game g;
    g.source("_system.gks", std::string(":start\n"
                                        "RegSet 200, 1, 2, 3, 4, 5, 6\n"
                                        "RegSet 300, 9, 9, 9, 9, 9\n"
                                        "RegFill 4980, 2147483647, 7\n"
                                        "RegFill -2147483647, 2147483647, 8\n"
                                        "RegCopy 4995, 200, 2147483647\n"
                                        "RegCopy 300, -2147483647, 2147483647\n"
                                        "@1 = 1\n") +  // the run got here
                                kIdle);
    std::vector<int32_t> v;
    std::string out;
    ASSERT_EQ(g.run(2, v, &out, ceiling(1024, 3)), 0) << out;
    EXPECT_EQ(v[1], 1);
    for (int i = 4980; i < 4995; ++i) EXPECT_EQ(v[size_t(i)], 7) << i;
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 4995, v.end()), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 300, v.begin() + 305), std::vector<int32_t>(5, 9));
    EXPECT_EQ(v[0], 0);
}

TEST(E2eScript, AScriptThatNeverWaitsIsNotCutAndEndsTheRunAtTheBound) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a thousand frames' work is too slow under a sanitizer; the plain build runs it";
#endif
    Game g;
    g.source("_system.gks", ":start\n@1 = 0\n:spin\n@1 = @1 + 1\nMdlLoad 1, 2\nJump \"spin\"\n");
    // The closes of passes 2 and 3 never come: the first pass runs on until its work meets
    // the bound, which ends the run naming the statement.
    const auto r = testkit::play(
        g.dir.path(),
        {.frames = 1000, .input = "2 close\n3 close\n", .prefix = "GSX_DEBUG_OUT=1 ", .timeoutSeconds = 600});
    const std::string& out = r.output;
    ASSERT_EQ(r.status, 9) << out;
    EXPECT_GT(r.vars[1], 1000000);
    EXPECT_NE(
        out.find(
            "Script Loop Error:no wait in the work of 1000 frames; the run ends.\n[_system.gks:6] [Jump \"spin\"]"),
        std::string::npos)
        << out;
}

// A "#" written after a backslash is one character of text: the line escape after it and
// the block's end still count, and the statements after the block run.
TEST(E2eScript, AnEscapedHashInMessageTextEndsWhereTheBlockDoes) {
    Game g;
    g.source("_system.gks", std::string(":start\n"
                                        "{10\nab\\#\\ncd\n}\n@1 = 5\n"
                                        "{10\nNo.\\#}\n@2 = 6\n") +
                                kIdle);
    std::vector<int32_t> v;
    std::string out;
    ASSERT_EQ(g.run(200, v, &out, "GSX_DEBUG_OUT=1 "), 0) << out;
    EXPECT_EQ(v[1], 5) << out;
    EXPECT_EQ(v[2], 6) << out;
}

// A game may ship its compiled scripts under their source names, loose or in an archive: such
// a file runs as compiled. One made against another command table is refused, not compiled.
TEST(E2eScript, ACompiledScriptUnderItsSourceNameRuns) {
    namespace fs = std::filesystem;
    testkit::TempDir work;
    testkit::writeFile(work / "src.gks", std::string(":start\n@1 = 20\n") + kIdle);
    const fs::path image = work / "_system.gks";
    const auto r = testkit::run("'" + testkit::builtProgram("gsxc").string() + "' '" + (work / "src.gks").string() +
                                "' -o '" + image.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string compiled = testkit::readFile(image);
    ASSERT_EQ(compiled.substr(0, 4), "GSX1");
    std::string stale = compiled;
    stale[4] = char(stale[4] ^ 1);  // the signature of another command table
    struct Case {
        const char* what;
        bool archived;
        const std::string& bytes;
        bool runs;
    } cases[] = {
        {"loose", false, compiled, true},
        {"in an archive", true, compiled, true},
        {"another command table's", false, stale, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        if (c.archived) {
            const auto packed = testkit::run("'" + testkit::builtProgram("gsxpack").string() + "' create '" +
                                             (g.dir / "ZN4P_Sys.fpk").string() + "' '" + image.string() + "'");
            ASSERT_EQ(packed.status, 0) << packed.output;
        } else {
            testkit::writeFile(g.dir / "_system.gks", c.bytes);
        }
        std::vector<int32_t> v;
        std::string out;
        const int status = g.run(3, v, &out, "GSX_DEBUG_OUT=1 ");
        EXPECT_EQ(out.find("Compile Error"), std::string::npos) << out;
        if (c.runs) {
            ASSERT_EQ(status, 0) << out;
            EXPECT_EQ(v[1], 20) << out;
            EXPECT_FALSE(fs::exists(g.dir / "ScrBin" / "_system.gkx"));
        } else {
            EXPECT_NE(status, 0) << out;
            EXPECT_NE(out.find("Script Load Error"), std::string::npos) << out;
        }
    }
}

TEST(Gsxc, CompilesOrReportsWithLines) {
    testkit::TempDir d;
    const std::string gsxc = "'" + testkit::builtProgram("gsxc").string() + "' ";
    testkit::writeFile(d / "ok.gks", ":start\n@1 = 2 + 3\n");
    auto r = testkit::run(gsxc + "'" + (d / "ok.gks").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string bin = testkit::readFile(d / "ok.gkx");
    ASSERT_GE(bin.size(), 40u);
    EXPECT_EQ(bin.substr(0, 4), "GSX1");
    r = testkit::run(gsxc + "'" + (d / "ok.gks").string() + "' -o '" + (d / "out.bin").string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(testkit::readFile(d / "out.bin"), bin);

    testkit::writeFile(d / "bad.gks", "Wait 1\nFoo 2\n@1 = 1 +\n");
    r = testkit::run(gsxc + "'" + (d / "bad.gks").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("bad.gks:2: Script Compile Error:Undefined command. [Foo 2]"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("bad.gks:3: Script Compile Error:Invalid right param num."), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(d / "bad.gkx"));
    EXPECT_EQ(testkit::run(gsxc).status, 2);
}

}  // namespace
