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
    const fs::path data = g.home(), cache = testkit::cacheHome(g.dir.path());
    // Of this version (the writer named) and of an earlier one, the write probe of an earlier one too.
    const fs::path leftovers[] = {data / ".ZN4P_gbl.dat.gsx-Ab3dE9",
                                  data / "Save/.ZN4P_s01.dat.gsx-zzzzzz",
                                  data / ".ZN4P_gbl.dat.gsx-4242-0badf00d-Ab3dE9",
                                  data / ".gsx-probe.a1B2c3",
                                  cache / "ScrBin/.story.gkx.gsx-000000",
                                  cache / "ScrBin/part/.more.gkx.gsx-q1W2e3"};
    // A player's own files, and names that only look alike; the game folder is never written.
    const fs::path kept[] = {data / ".hidden",
                             data / ".ZN4P_gbl.dat.XXXXXX",
                             data / ".x.gsx-12345",
                             data / ".x.gsx-1234567",
                             data / "ZN4P_gbl.dat.gsx-abcdef",
                             data / ".x.gsx-ab_def",
                             data / ".x.gsx-12-abc-q1W2e3",
                             data / "Save/notes.txt",
                             g.dir / ".ZN4P_gbl.dat.gsx-Ab3dE9",
                             g.dir / "Save/.ZN4P_s01.dat.gsx-zzzzzz"};
    for (const fs::path& f : leftovers) testkit::writeFile(f, "half a file");
    for (const fs::path& f : kept) testkit::writeFile(f, "keep");
    const testkit::GameRun r = g.play({.frames = 2, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 1);
    for (const fs::path& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_NE(r.output.find("Removed 6 temporary files left by an interrupted write"), std::string::npos) << r.output;
}

}  // namespace
