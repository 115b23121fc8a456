// The honest set-ups in a window, on a desktop of their own (Xvfb and openbox), with SDL's disk
// audio driver so that sounds are decoded as on a machine with a sound device: each ends in the
// frame it starts and no frame shows the bands half drawn, and with every handler slowed as on a
// slower machine the run leaves the same variables and the same last frame, which are those of
// the headless run.
#include <gtest/gtest.h>

#include <string>

#include "../e2e_script/honest_setups.h"
#include "desktop_script.h"
#include "testkit/build_kind.h"
#include "testkit/game_run.h"

namespace {

bool haveDesktopTools() {
    return testkit::run("command -v Xvfb && command -v openbox && command -v xprop", 10).status == 0;
}

// One run of the game in a window on a new desktop, its dumps in a scratch folder of its own.
testkit::GameRun windowRun(const testkit::Game& g, const std::string& program) {
    testkit::TempDir scratch;
    const testkit::PlayOptions o{.frames = honest::kPasses,
                                 .frame = true,
                                 .prefix = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ",
                                 .scratch = scratch.path(),
                                 .headless = false,
                                 .program = program};
    const std::string dir = scratch.path().string();
    const auto r = testkit::run(desktopStartFunction(dir) + "mkdir -p '" + dir + "/xdg'\nexport XDG_RUNTIME_DIR='" +
                                    dir + "/xdg'\nunset WAYLAND_DISPLAY\ndesktop 1280x1024 || exit 1\n" +
                                    testkit::playCommand(g.dir.path(), o) + "\necho \"exit $?\"\n",
                                300);
    testkit::GameRun run;
    run.status = r.status == 0 && r.output.find("exit 0") != std::string::npos ? 0 : 1;
    run.output = r.output;
    run.vars = testkit::readVars(scratch / testkit::kVarsFile, &run.varsBytes);
    run.frame = testkit::readFrame(scratch / testkit::kFrameFile);
    return run;
}

class HonestSetUpsInAWindow : public ::testing::TestWithParam<honest::SetUp> {};

TEST_P(HonestSetUpsInAWindow, EachEndsInTheFrameItStartsAndLeavesWhatItLeavesHeadlessSlowedOrNot) {
    if (!haveDesktopTools()) GTEST_SKIP() << "needs Xvfb, openbox and xprop";
    const honest::SetUp& row = GetParam();
    testkit::Game g;
    honest::make(g, row);
    const auto headless = g.play({.frames = honest::kPasses, .frame = true, .timeoutSeconds = 300});
    ASSERT_EQ(headless.status, 0) << headless.output;
    for (const char* program : {"gsx", "gsx_slowed"}) {
        SCOPED_TRACE(program);
        const auto w = windowRun(g, program);
        ASSERT_EQ(w.status, 0) << w.output;
        honest::expectHonest(row, w);
        EXPECT_EQ(w.vars, headless.vars) << "the variables against the headless run's";
        EXPECT_EQ(w.frame.differences(headless.frame), 0) << "the last frame against the headless run's";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HonestSetUpsInAWindow, ::testing::ValuesIn(honest::setUps()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
