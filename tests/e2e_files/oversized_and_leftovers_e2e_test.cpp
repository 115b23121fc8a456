// A source file far past what an author writes is refused by its size, in the runtime and in
// gsxc --check alike, without reading it; and the temporary files of writes a kill cut short
// are removed at the next start, and nothing else that looks like them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/regular_file.h"
#include "testkit/game_run.h"
#include "testkit/peak_memory.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(E2eOversized, ASparseGigabyteSourceIsRefusedByItsSizeByTheRuntimeAndTheCheck) {
    testkit::Game g;
    g.source(":start\n@1 = 1\nExtCall \"big\", \"there\"\n@2 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    fs::create_directories(g.dir / "Script");
    const fs::path big = g.dir / "Script" / "big.gks";
    testkit::writeFile(big, ":there\n@3 = 1\nReturn\n");
    ASSERT_EQ(::truncate(big.c_str(), off_t(1) << 30), 0);  // a gigabyte, almost all holes
    const std::string bound = std::to_string(gsx::kSourceFileMax);
    // Far below the gigabyte a whole read would take.
    constexpr int64_t kPeakKbLimit = 400 * 1024;
    const testkit::MeasuredRun r = testkit::runMeasured(
        "GSX_DEBUG_OUT=1 exec " + testkit::playCommand(g.dir.path(), {.frames = 6, .vars = true}), 120);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_LT(r.peakKb, kPeakKbLimit) << r.output;
    EXPECT_NE(r.output.find("is too large (more than " + bound + " bytes)"), std::string::npos) << r.output;
    const auto vars = testkit::readVars(g.dir / testkit::kVarsFile);
    EXPECT_EQ(vars[1], 1);
    EXPECT_EQ(vars[3], 0) << "the source was not run";
    const testkit::MeasuredRun c =
        testkit::runMeasured("exec " + q(testkit::builtProgram("gsxc")) + " --check " + q(g.dir.path()), 120);
    EXPECT_EQ(c.status, 1) << c.output;
    EXPECT_LT(c.peakKb, kPeakKbLimit) << c.output;
    EXPECT_NE(c.output.find("too large (more than " + bound + " bytes)"), std::string::npos) << c.output;
    EXPECT_EQ(c.output.find("nothing missing"), std::string::npos) << c.output;
}

TEST(E2eLeftovers, TemporaryFilesAKillLeftAreRemovedAtTheNextStartAndNothingElse) {
    testkit::Game g;
    g.source(":start\n@1 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    const char* leftovers[] = {".ZN4P_gbl.dat.gsx-Ab3dE9", "Save/.ZN4P_s01.dat.gsx-zzzzzz",
                               "ScrBin/.story.gkx.gsx-000000", "ScrBin/part/.more.gkx.gsx-q1W2e3"};
    // An author's own files, and names that only look alike.
    const char* kept[] = {".hidden",           ".ZN4P_gbl.dat.XXXXXX",    ".x.gsx-12345",
                          ".x.gsx-1234567",    "ZN4P_gbl.dat.gsx-abcdef", ".x.gsx-ab_def",
                          "Graph/.bg.png.tmp", "Save/notes.txt"};
    for (const char* f : leftovers) g.file(f, "half a file");
    for (const char* f : kept) g.file(f, "keep");
    const testkit::GameRun r = g.play({.frames = 2, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 1);
    for (const char* f : leftovers) EXPECT_FALSE(fs::exists(g.dir / f)) << f;
    for (const char* f : kept) EXPECT_TRUE(fs::exists(g.dir / f)) << f;
    EXPECT_NE(r.output.find("Removed 4 temporary files left by an interrupted write"), std::string::npos) << r.output;
}

}  // namespace
