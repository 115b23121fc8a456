// A load resumes at the saved page: run 1 plays looping music, reaches a page, changes
// variables, stops the music and saves; run 2 loads the slot and goes on from that page's
// IPageStart with the variables it started with and the music playing again. The quick-save
// ring takes one push a page from the page hook, and a loaded ring page does not push itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

std::vector<int16_t> wavSamples(const std::string& w) {
    std::vector<int16_t> s;
    // The data chunk after the RIFF header and its other chunks.
    size_t at = 12;
    while (at + 8 <= w.size()) {
        uint32_t len = 0;
        std::memcpy(&len, w.data() + at + 4, 4);
        if (w.compare(at, 4, "data") == 0) {
            const size_t n = std::min<size_t>(len, w.size() - at - 8) / 2;
            s.resize(n);
            std::memcpy(s.data(), w.data() + at + 8, n * 2);
            return s;
        }
        at += 8 + len + (len & 1);
    }
    return s;
}

struct Game : testkit::Game {
    std::vector<int32_t> vars;
    std::string audio;
    int run(int passes, bool withAudio = false) {
        const auto r = play({.frames = passes, .audio = withAudio});
        EXPECT_EQ(r.status, 0) << r.output;
        vars = r.vars;
        audio = r.audio;
        return r.status;
    }
};

using testkit::kIdle;

TEST(E2ePageLoad, ALoadResumesAtTheSavedPageWithItsVariablesAndMusic) {
    Game g;
    std::filesystem::create_directories(g.dir / "Sound");
    const auto sh = testkit::run("cd '" + g.dir.path().string() +
                                 "' && sox -D -n -r 44100 -b 16 -c 2 t.wav synth 0.5 sine 300:900 vol 0.3 && "
                                 "oggenc -Q -q 2 -o Sound/bgm01.ogg t.wav && oggdec -Q -o ref.wav Sound/bgm01.ogg");
    ASSERT_EQ(sh.status, 0) << sh.output;
    // One script for both runs: the second finds slot 1 and loads it; the page then runs
    // again from its start, and past it the slot is there, so nothing is stopped or saved.
    testkit::writeFile(g.dir / "_system.gks",
                       ":start\nIFileSet 0, \"_system.gks\"\nIFileSet 6, \"Sound\\\\bgm01\"\nIPageInit\n"
                       "IFileChk 1, 200\nIf @201 > 0 \"load\"\n"
                       "MPlay 3, \"bgm01\", 0, -1, 100, 100\n@20 = 1\nWait 5\n"
                       "IPageStart 5\n@21 = @21 + 1\n@20 = 2\n@22 = @22 + 1\n"
                       "IFileChk 1, 300\nIf @301 > 0 \"idle\"\nMStop 3\nISave 1\n" +
                           kIdle + ":load\n@40 = 7\nILoad 1\n@41 = 1\n" + kIdle);
    ASSERT_EQ(g.run(20), 0);
    EXPECT_EQ(g.vars[21], 1);
    ASSERT_TRUE(std::filesystem::exists(g.home() / "Save" / "ZN4P_s01.dat"));
    ASSERT_EQ(g.run(120, true), 0);
    EXPECT_EQ(g.vars[21], 1);  // the page start's 0, then once through the page
    EXPECT_EQ(g.vars[20], 2);
    EXPECT_EQ(g.vars[40], 0);  // run 2's own variables before the load are gone
    EXPECT_EQ(g.vars[41], 0);  // the load did not go on after ILoad
    // The music plays again from its start, sample for sample as oggdec decodes it.
    const auto ref = wavSamples(testkit::readFile(g.dir / "ref.wav"));
    const auto got = wavSamples(g.audio);
    ASSERT_GT(ref.size(), 1000u);
    size_t at = 0, lead = 0;
    while (at < got.size() && got[at] == 0) ++at;
    while (lead < ref.size() && ref[lead] == 0) ++lead;
    ASSERT_GE(at, lead);
    at -= lead;
    at &= ~size_t(1);
    ASSERT_LE(at + ref.size(), got.size());
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(got[at + i], ref[i]) << "sample " << i;
}

TEST(E2ePageLoad, TheRingTakesOnePushAPageAndALoadedPageDoesNotPushAgain) {
    Game g;
    // The hook pushes the page's snapshot; a page start after a ring load does not.
    testkit::writeFile(g.dir / "hook.gks", ":push\nISave 0x800000\nReturn\n");
    testkit::writeFile(g.dir / "_system.gks",
                       ":start\nIFileSet 0, \"_system.gks\"\nIPageInit\nIQSaveCtrl 128, \"hook\", \"push\"\n@23 = 1\n"
                       "IPageStart 1, 0x1000000\nISave 0x800000\nIPageStart 2, 0x1000000\nIPageStart 3, 0x1000000\n"
                       "IQSaveCtrl 16, 100\nIf @2100 > 0 \"idle\"\n@2100 = 1\nILoad 0x800001\n" +
                           kIdle);
    ASSERT_EQ(g.run(10), 0);
    // Three pages, three pushes (the second ISave on page 1 was refused); the load of ring
    // number 1 (page 2) resumes there and pages 2 and 3 run again: page 2 pushes nothing,
    // page 3 pushes after entry 1. Variable 2100 is past the saved ones: it keeps the run
    // from loading twice.
    EXPECT_EQ(g.vars[100], 3);
}

}  // namespace
