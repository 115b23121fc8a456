// The automatic display and the particles driven by scripts through the runtime binary; the
// variables are read back from --dump-vars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/golden.h"
#include "testkit/idle_loop.h"

namespace {

struct Game : testkit::Game {
    // Runs the start script headless for n passes; the exit status and the 5,000 variables.
    int run(const std::string& script, int frames, std::vector<int32_t>& vars, std::string* output = nullptr) const {
        source(script);
        const auto r = play({.frames = frames});
        if (output) *output = r.output;
        vars = r.vars;
        return r.status;
    }
};

using testkit::kIdle;

// A block of variables at 100 shaped as a character: x 400, y 300, z 100, scales 1.0, shown.
const std::string kBlock =
    "@106 = 400\n@107 = 300\n@108 = 100\n@109 = 5\n@117 = 1065353216\n@118 = 1065353216\n@123 = 1\n"
    "AutoDBCtrl 0, 0x100, 0, 0, 100\n";

TEST(E2eEffects, TweenOnAVariableBlockFrameByFrame) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // Each frame the script records x and y as the previous frame's update left them.
    const std::string script =
        ":start\n" + kBlock +
        "AutoDBCtrl 310, 0x200, 7, 0x1010, 0, 100, 0, 100, 50, 100, 7\n"
        "AutoDBCtrl 311, 0x300, 10, 0, 7\n"
        "AutoDBCtrl 320, 0x210, 7\n"
        "AutoDBCtrl 340, 0x110, 0\n"
        "@50 = 0\n:rec\nWait 1\n@50 = @50 + 1\n@(1000 + @50 * 2) = @106\n@(1001 + @50 * 2) = @107\n"
        "If @50 < 20 \"rec\"\n" +
        kIdle;
    ASSERT_EQ(g.run(script, 30, v, &out), 0) << out;
    EXPECT_EQ(v[310], 1);
    EXPECT_EQ(v[311], 1);
    // The step record read back word for word.
    const int32_t want[] = {0x1010, 0, 100, 0, 100, 50, 100, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v[size_t(320 + i)], want[i]) << i;
    EXPECT_EQ(v[336], -1);
    EXPECT_EQ(v[340], 0);
    EXPECT_EQ(v[341], 100);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(v[size_t(1000 + 2 * i)], 400 + 10 * std::min(i, 10)) << i;
        EXPECT_EQ(v[size_t(1001 + 2 * i)], 300 + 5 * std::min(i, 10)) << i;
    }
    EXPECT_EQ(v[109], 7);
    EXPECT_EQ(v[124], 1);
}

TEST(E2eEffects, WaitingForAHeldSlot) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // The held tween never ends: the wait without "all" passes it, the wait with "all" stays.
    const std::string script = ":start\n" + kBlock +
                               "AutoDBCtrl 0, 0x200, 7, 0x1010, 1, 100, 0, 100, 0, 100, 5\n"
                               "AutoDBCtrl 0, 0x300, 5, 0, 7\n"
                               "AutoDBCtrl 0, 0x340, -1, 0\n@60 = 1\n"
                               "AutoDBCtrl 0, 0x340, -1, 1\n@61 = 1\n" +
                               kIdle;
    ASSERT_EQ(g.run(script, 10, v, &out), 0) << out;
    EXPECT_EQ(v[60], 1);
    EXPECT_EQ(v[61], 0);
    EXPECT_GT(v[106], 500);  // still counting on past its end
    // The finish sub ends it, and the wait with "all" then passes.
    const std::string finish = ":start\n" + kBlock +
                               "AutoDBCtrl 0, 0x200, 7, 0x1010, 1, 100, 0, 100, 0, 100, 5\n"
                               "AutoDBCtrl 0, 0x300, 5, 0, 7\nWait 3\n"
                               "AutoDBCtrl 362, 0x341, -1, 1\n"
                               "AutoDBCtrl 0, 0x340, -1, 1\n@61 = 1\n" +
                               kIdle;
    ASSERT_EQ(g.run(finish, 10, v, &out), 0) << out;
    EXPECT_EQ(v[61], 1);
    EXPECT_EQ(v[362], 1);
}

TEST(E2eEffects, StandPictureCodesAndBadSlots) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // Codes 5 (word 1 = 5), 312 (word 4 = 12), 1299 (word 13 = -1); d < 0 stores only.
    const std::string script = std::string(
                                   ":start\nAutoDBCtrl 0, 0x400, -1, 3, 5, 312, 1299, -1, 401\n"
                                   "AutoDBCtrl 320, 0x210, 3\n@50 = 7\nAutoDBCtrl 50, 0x401, 0, 25, 5\n") +
                               kIdle;
    ASSERT_EQ(g.run(script, 3, v, &out), 0) << out;
    EXPECT_EQ(v[321], 5);
    EXPECT_EQ(v[324], 12);
    EXPECT_EQ(v[325], 0);  // reading stopped at the negative code
    EXPECT_EQ(v[333], -1);
    EXPECT_EQ(v[50], -1);  // slot record 25 is no stand record
}

TEST(E2eEffects, TweenOnTheMainTasksLocalVariables) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // The main task's character 1500 always exists: a kind-17 link to it tweens its @@6 and
    // @@7, and the wait for the slot returns when the tween ends.
    const std::string script =
        ":start\n@@6 = 400\n@@7 = 300\n@@8 = 100\n"
        "AutoDBCtrl 0, 0x100, 0, 17, 1500\n"
        "AutoDBCtrl 0, 0x200, 7, 0x1010, 0, 100, 0, 100, 50, 100, 7\n"
        "AutoDBCtrl 0, 0x300, 10, 0, 7\n"
        "AutoDBCtrl 0, 0x340, -1, 0\n@60 = 1\n@61 = @@6\n@62 = @@7\n" +
        std::string(kIdle);
    ASSERT_EQ(g.run(script, 20, v, &out), 0) << out;
    EXPECT_EQ(v[60], 1);
    EXPECT_EQ(v[61], 500);
    EXPECT_EQ(v[62], 350);
}

TEST(E2eEffects, StandPictureStepsBelowZeroEndTheList) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // Codes: word 1 = 1, word 2 = -1, words 4 and 5 = 1, word 6 = -1. The first two steps
    // come out as 1 + 50 x (-20 + 2) = -899 and -799, then 1000 and 1900. The slot runs its
    // first entry and ends at the negative second one: step 1000, a held tween on the
    // variables at 100, never starts.
    const std::string script = ":start\n" + kBlock + "AutoDBCtrl 0, 0x100, 50, 0, 100\n" +
                               "AutoDBCtrl 0, 0x200, 1000, 0x1010, 1, 100, 0, 100, 0, 100, 5\n"
                               "AutoDBCtrl 0, 0x400, 0, 0, 1, 199, 301, 401, 599, -1\n"
                               "AutoDBCtrl 0, 0x340, -1, 1\n@60 = 1\n" +
                               std::string(kIdle);
    ASSERT_EQ(g.run(script, 10, v, &out), 0) << out;
    EXPECT_EQ(v[60], 1);
    EXPECT_EQ(v[106], 400);
}

TEST(E2eEffects, ParticlesCountedThroughChipPrm) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // Counts the records whose key (word 1) is the emitter, the emitter itself left out.
    auto count = [](const std::string& k) {
        return "@430 = 0\n@431 = 2\n:cnt" + k + "\n@420 = 0\nChipPrm @431, 1, 420, 255\nIf @420 != @410 \"skip" + k +
               "\"\n@430 = @430 + 1\n:skip" + k + "\n@431 = @431 + 1\nIf @431 < 200 \"cnt" + k + "\"\n";
    };
    const std::string script =
        ":start\nChipAlloc 410, 0, 0, 1, 1500, 0, 65536\nChipPrm @410, 5, 2, 0\n"
        "ChipPrm @410, 27, 1000000, 0\nChipPrm @410, 29, 1000000, 0\nChipPrm @410, 31, 1000000, 0\n"
        "ChipPrm @410, 26, -1000000, 0\nChipPrm @410, 28, -1000000, 0\nChipPrm @410, 30, -1000000, 0\n"
        "Wait 1\n" +
        count("a") + "@440 = @430\nWait 1\n" + count("b") +
        "@441 = @430\n"
        "ChipUpdate 10\n" +
        count("c") +
        "@442 = @430\n"
        "ChipPrm @410, 101, 0, 35\nChipPrm @410, 101, 444, 255\nChipPrm 4097, 1, 445, 255\n"
        "ChipDel 0\n" +
        count("d") + "@443 = @430\n" + kIdle;
    ASSERT_EQ(g.run(script, 5, v, &out), 0) << out;
    EXPECT_EQ(v[410], 1);
    EXPECT_EQ(v[441] - v[440], 2);
    EXPECT_EQ(v[442] - v[441], 20);
    EXPECT_EQ(v[444], 0);  // unsigned division by 0 follows the shared rule
    EXPECT_EQ(v[445], 0);
    EXPECT_EQ(v[443], 0);
}

TEST(E2eEffects, ChipUpdateRunsAtMostFourThousandStepsAStatement) {
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // An emitter that never spawns: its word 4 counts the steps it was updated.
    const std::string script =
        std::string(
            ":start\nChipAlloc 410, 0, 0, 1, 1500, 0, 65536\nChipPrm @410, 3, 1000000, 0\n"
            "ChipUpdate 10\nChipPrm @410, 4, 420, 255\nChipUpdate 4097\nChipPrm @410, 4, 421, 255\n"
            "ChipUpdate 2000000000\nChipPrm @410, 4, 422, 255\nChipUpdate -5\nChipPrm @410, 4, 423, 255\n") +
        kIdle;
    ASSERT_EQ(g.run(script, 2, v, &out), 0) << out;
    EXPECT_EQ(v[420], 10);
    EXPECT_EQ(v[421], 10 + 4096);
    EXPECT_EQ(v[422], 10 + 2 * 4096);
    EXPECT_EQ(v[423], 10 + 2 * 4096);
}

// Word 7 = 1: each particle's first handler spawns again, so a spawn is a chain through every
// free record that fails at the end. 4,096 chains a step walked 16 million records (a minute).
TEST(E2eEffects, AStepOfSpawnChainsEnds) {
    Game g;
    const std::string script = std::string(
                                   ":start\nChipAlloc 410, 0, 0, 1, 1500, 0, 65536\nChipPrm @410, 7, 1, 0\n"
                                   "ChipPrm @410, 3, 0, 0\nChipPrm @410, 5, 4096, 0\nChipUpdate 3\n@1 = 1\n") +
                               kIdle;
    g.source(script);
    const auto r = g.play({.frames = 2, .timeoutSeconds = 20});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 1);
}

TEST(E2eEffects, ChipUpdateCountsSpawnsThatFailInItsWork) {
    Game g;
    // An emitter that tries 4,096 spawns every step, each freed at once for want of a
    // character step: 4,096 steps would be 16 million tries in one statement.
    const std::string script = std::string(
                                   ":start\nChipAlloc 410, 0, 0, 1, 1500, 0, 65536\nChipPrm @410, 3, 0, 0\n"
                                   "ChipPrm @410, 5, 4096, 0\nChipPrm @410, 12, 0, 0\nChipUpdate 4096\n@1 = 1\n") +
                               kIdle;
    g.source(script);
    const auto r = g.play({.frames = 2, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 1);
    const size_t at = r.output.find("ChipUpdate:4096 steps cut to ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const int32_t steps = std::atoi(r.output.c_str() + at + 29);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 64);  // 2^18 tries of 4,096 a step
}

TEST(E2eEffects, ASpawnFreedAtOnceStepsOverTheLiveRecordsAboveIt) {
    Game g;
    // 1,500 live particles fill records 2 to 1,501; record 2 is then freed and every later
    // spawn fails (no character step), so each takes record 2 and looks for the next free
    // record above the 1,499 live ones: it knows them from the walk before and steps over.
    std::string script = ":start\nChipAlloc 410, 0, 0, 1, 1500, 0, 65536\n";
    for (int w = 26; w <= 31; ++w)
        script += "ChipPrm @410, " + std::to_string(w) + ", " + (w % 2 ? "268435456" : "-268435456") + ", 0\n";
    script +=
        "ChipPrm @410, 3, 0, 0\nChipPrm @410, 5, 1500, 0\nChipUpdate 1\n"
        "ChipPrm @410, 5, 4096, 0\nChipPrm @410, 12, 0, 0\nChipDel 2\nChipUpdate 4096\n@1 = 1\n";
    g.source(script + kIdle);
    const auto r = g.play({.frames = 2, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 1);
    const size_t at = r.output.find("ChipUpdate:4096 steps cut to ");
    ASSERT_NE(at, std::string::npos) << r.output;
    // Each step's 4,096 spawns and the one record each steps past before the block cut the
    // statement after 27 steps; a walk of the 1,499 a spawn would cut it after one or two.
    EXPECT_GE(std::atoi(r.output.c_str() + at + 29), 20);
}

}  // namespace

// Goldens checked by eye: GSX_UPDATE_GOLDEN=1 writes them instead of comparing.
namespace {

namespace fs = std::filesystem;
const fs::path kData = testkit::sourceDir() / "tests" / "data" / "effects";

// Runs the script and compares its last frame with the golden; with exact = false (runs that
// draw random numbers seeded from the clock) only whether any pixel differs from it is
// returned.
int32_t expectGolden(const std::string& name, const std::string& script, int frames, bool exact = true) {
    testkit::Game g;
    fs::copy(kData / "Graph", g.dir / "Graph", fs::copy_options::recursive);
    fs::copy(kData / "Dat", g.dir / "Dat", fs::copy_options::recursive);
    g.file("_system.gks", script);
    const auto r = g.play({.frames = frames, .vars = false, .frame = true});
    EXPECT_EQ(r.status, 0) << r.output;
    if (r.status != 0) return -1;
    const int32_t differ = testkit::goldenDifferences(r.frame, r.png, kData / (name + ".png"));
    if (exact) {
        EXPECT_EQ(differ, 0) << name;
    }
    return differ;
}

const std::string kScene =
    "LoadPic 1 \"bg\"\nLoadPic 2 \"ball\"\nLoadPic 3 \"box\"\n"
    "CMake 0, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n";

// Half-way through a cross-fade of 20 frames from the background alone to the background with
// a box on it: the old screen at alpha 127 over the new one.
TEST(E2eEffectsGolden, CrossFadeHalfWay) {
    const std::string script =
        ":start\n" + kScene +
        "Wait 70\nScrSnap 0, 1001\n"
        "CMake 1, 3, 0, 0, 48, 48, 300, 200, 0, 10\nCReduct 1, 524288\nCShow 1, 1\n"
        "AutoDBCtrl 0, 0x100, 0, 0, 100\nAutoDBCtrl 0, 0x200, 7, 0x1020, 0\nAutoDBCtrl 0, 0x300, 20, 0, 7\n" +
        kIdle;
    expectGolden("crossfade_half", script, 19);
}

// Character 1,050's picture on character 5 placed by the "ch_pos" table: row 1, the
// right-hand half (50 or more) and the near half (z below the table number), so values 12-15.
TEST(E2eEffectsGolden, PicturePlacedByPositionTable) {
    const std::string script = ":start\n" + kScene +
                               "CMake 5, 20, 0, 0, 1, 1, 400, 300, 0, 10\nCShow 5, 1\n"
                               "AutoDBCtrl 0, 0x100, 0, 16, 5\nAutoDBCtrl 0, 0x200, 7, 0x2000, 0, 3, 0, 1050, 0\n"
                               "AutoDBCtrl 0, 0x300, 0, 0, 7\nWait 2\nCWrk 5, 0, 0, 255\nCWrk 5, 1, 0, 255\n" +
                               kIdle;
    expectGolden("ch_pos", script, 3);
}

// The particles' random numbers are seeded from the clock, so these frames are for the eye:
// the sprites show over the background; the sparks (the line effect) and the flickering
// sprites (spawned below the view, rising slowly) show nothing yet after 60 frames.
TEST(E2eEffectsGolden, ParticlePresetsAfterSixtyFrames) {
    const char* presets[] = {"ChipAlloc 50, 0, 100, 1, 600, 2, 262144\n", "ChipAlloc 50, 1, 100, 1, 600\n",
                             "ChipAlloc 50, 2, 100, 1, 600, 2, 262144\n"};
    for (int k = 0; k < 3; ++k)
        expectGolden("chips_preset" + std::to_string(k), ":start\n" + kScene + "Wait 62\n" + presets[k] + kIdle, 61,
                     false);
    // Against the bare background, the sprites differ.
    EXPECT_GT(
        expectGolden("chips_preset1",
                     ":start\n" + kScene + "Wait 62\nChipAlloc 50, 0, 100, 1, 600, 2, 262144\n" + kIdle, 61, false),
        100);
}

}  // namespace

namespace {

// A cross-fade of 20 frames from the background alone to the background with a box on it,
// its step's flags given, then `then` (after the fade begins); the frame after `frames` passes.
testkit::GameRun crossFade(const std::string& flags, const std::string& then, int frames, const std::string& input) {
    testkit::Game g;
    fs::copy(kData / "Graph", g.dir / "Graph", fs::copy_options::recursive);
    fs::copy(kData / "Dat", g.dir / "Dat", fs::copy_options::recursive);
    g.file("_system.gks", ":start\n" + kScene +
                              "Wait 70\nScrSnap 0, 1001\n"
                              "CMake 1, 3, 0, 0, 48, 48, 300, 200, 0, 10\nCReduct 1, 524288\nCShow 1, 1\n"
                              "AutoDBCtrl 0, 0x100, 0, 0, 100\nAutoDBCtrl 0, 0x200, 7, 0x1020, " +
                              flags + "\nAutoDBCtrl 0, 0x300, 20, 0, 7\n" + then + kIdle);
    testkit::GameRun r = g.play({.frames = frames, .input = input, .vars = false, .frame = true});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.frame) << r.output;
    return r;
}

// A key in the middle of a cross-fade whose step finishes on a key ends the fade at its last
// picture, as does the script finishing the step; without that flag the key changes nothing.
TEST(E2eEffects, ACrossFadeFinishedEarlyEndsAtItsLastPicture) {
    const std::string key = "14 key down 0x1C\n15 key up 0x1C\n";
    const testkit::GameRun last = crossFade("0", "", 40, ""), mid = crossFade("0", "", 24, "");
    ASSERT_TRUE(last.frame && mid.frame);
    EXPECT_GT(mid.frame.differences(last.frame), 1000);  // at frame 24 the fade is still on
    struct Case {
        const char* what;
        std::string flags, then, input;
        bool ended;
    };
    const Case cases[] = {
        {"finishing on a key, a key", "0x1000000", "", key, true},
        {"finishing on a key and landing, a key", "0x11000000", "", key, true},
        {"finishing on a key, no key", "0x1000000", "", "", false},
        {"not finishing on a key, a key", "0", "", key, false},
        {"the script finishing the step", "0", "Wait 5\nAutoDBCtrl 0, 0x341, -1, 0\n", "", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const testkit::GameRun r = crossFade(k.flags, k.then, 24, k.input);
        if (!r.frame) continue;
        EXPECT_EQ(r.frame.differences(k.ended ? last.frame : mid.frame), 0);
    }
}

}  // namespace
