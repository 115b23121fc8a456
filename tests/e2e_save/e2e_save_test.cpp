// Saves through the runtime binary: what one run writes, the next one reads; a run killed
// at any instant leaves every save whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/le.h"
#include "platform/files/mount.h"
#include "platform/system/environment.h"
#include "save/global_save.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "save/slot_saves.h"
#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

struct Game : testkit::Game {
    static testkit::PlayOptions options(int frames) { return {.frames = frames}; }
    std::string command(int frames) const { return testkit::playCommand(dir.path(), options(frames)); }
    int run(int frames, std::vector<int32_t>& vars) const {
        const auto r = play(options(frames));
        EXPECT_EQ(r.status, 0) << r.output;
        vars = r.vars;
        return r.status;
    }
};

using testkit::kIdle;

TEST(E2eSave, SlotVariablesAndDateComeBackInTheNextRun) {
    Game g;
    g.source(std::string(":start\n@20 = 1234\n@21 = -9\nIChgSaveReg 20, 2\nISave 3\n") + kIdle);
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(3, v), 0);
    ASSERT_EQ(std::filesystem::file_size(g.home() / "Save" / "ZN4P_s03.dat"), kSlotFileSize);
    g.source(std::string(":start\nILoadReg 100, 3, 20, 2\nIFileChk 3, 200\nIFileChk 4, 300\n") + kIdle);
    ASSERT_EQ(g.run(3, v), 0);
    EXPECT_EQ(v[100], 1234);
    EXPECT_EQ(v[101], -9);
    EXPECT_GE(v[200], 2026);
    EXPECT_GE(v[201], 1);
    EXPECT_LE(v[201], 12);
    EXPECT_GE(v[202], 1);
    EXPECT_EQ(v[301], 0);
}

// Run 1 reaches a page with a listed surface and character and saves it; run 2 loads the save
// and resumes at that page's IPageStart with the page start's variables, surface and
// character (variables from 2,000 on are not saved, so they tell the runs apart). The save
// lists are the running game's, so both runs set them first.
TEST(E2eSave, ALoadResumesAtTheSavedPageInTheNextRun) {
    Game g;
    g.source(
        std::string(
            ":start\nIFileSet 0, \"_system.gks\"\nIPageInit\nISurfSet 5\nIChrSet 6\nIFileChk 3, 2100\nIf @2101 > 0 \"load\"\n"
            "SMake 5, 40, 30, 0\nCMake 6, 5, 0, 0, 40, 30, 100, 50, 0, 0\n"
            "@20 = 5\nIPageStart 1\n@21 = @21 + 1\nIf @3000 > 0 \"resumed\"\nISave 3\n@20 = 99\n"
            "Jump \"idle\"\n"
            ":resumed\n@23 = @20 + 1000\nSChk 24, 5\nCChk 25, 6\nJump \"idle\"\n"
            ":load\n@3000 = 1\n@20 = 77\nILoad 3\n") +
        kIdle);
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(3, v), 0);
    EXPECT_EQ(v[20], 99);
    EXPECT_EQ(v[21], 1);
    ASSERT_EQ(std::filesystem::file_size(g.home() / "Save" / "ZN4P_s03.dat"), kSlotFileSize);
    const std::string saved = testkit::readFile(g.home() / "Save" / "ZN4P_s03.dat");
    ASSERT_EQ(g.run(4, v), 0);
    EXPECT_EQ(v[3000], 1);
    EXPECT_EQ(v[20], 5);  // as at the page start
    EXPECT_EQ(v[21], 1);  // the page ran once more from its start
    EXPECT_EQ(v[23], 1005);
    EXPECT_EQ(v[24], 1);                                                      // the surface was rebuilt
    EXPECT_EQ(v[25], 6);                                                      // and the character recreated
    EXPECT_EQ(testkit::readFile(g.home() / "Save" / "ZN4P_s03.dat"), saved);  // a load writes nothing
}

TEST(E2eSave, GlobalFlagsAndValuesReachTheNextRunAtStartUp) {
    Game g;
    g.source(std::string(":start\nISaveGbl\nIGblFlgSet 77\n@50 = 31337\nIGblValSet 120, 50, 1\n") + kIdle);
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(3, v), 0);
    const std::string f = testkit::readFile(g.home() / "ZN4P_gbl.dat");
    ASSERT_EQ(f.size(), kGlobalFileSize);
    const auto* b = reinterpret_cast<const uint8_t*>(f.data());
    EXPECT_EQ(gsx::readLE32(b + kGlobalFlagsAt + 8), 1u << (77 - 64));
    EXPECT_EQ(gsx::readLE32s(b + kGlobalValuesAt + 4 * 120), 31337);
    // The second run reads them before its scripts start, with saving still off.
    g.source(std::string(":start\nIGblFlgGet 10, 77\nIGblValGet 11, 120, 1\nIGblFlgSet 78\n") + kIdle);
    ASSERT_EQ(g.run(3, v), 0);
    EXPECT_EQ(v[10], 1);
    EXPECT_EQ(v[11], 31337);
    EXPECT_EQ(testkit::readFile(g.home() / "ZN4P_gbl.dat"), f);  // saving was off: nothing written
}

// Run 1 names the game's own magic for the global save, sets a global value and flag, marks
// a page read and saves at a later page; the module is then changed so that it is shorter
// before that page. Run 2 (whose start-up read the global save with the default magic before
// any script ran) finds its global save untouched, loads the slot and resumes at the page.
TEST(E2eSave, AGameWithItsOwnMagicKeepsItsProgressAcrossAShorterModule) {
    Game g;
    const std::string head =
        ":start\nIFNameSet 0, \"\", \"ZN4P_gbl\", \"dat\", \"MYGAME01\"\nILoadGbl\nIGblValGet 2200, 7, 1\n"
        "IGblFlgGet 2201, 77\nIFileSet 0, \"_system.gks\"\nIPageInit\n";
    const std::string page = "@20 = 5\nIPageStart 5\n@21 = @21 + 1\nIf @3000 > 0 \"resumed\"\n";
    std::string padding;
    for (int i = 0; i < 300; ++i) padding += "@30 = @30 + 1\n";
    g.source(head + "@50 = 4321\nIGblValSet 7, 50, 1\nIGblFlgSet 77\nIPageStart 4\nIPageEnd 0, 0\n" + padding + page +
             "ISave 3\n@20 = 99\n" + kIdle);
    std::vector<int32_t> v;
    ASSERT_EQ(g.run(3, v), 0);
    EXPECT_EQ(v[21], 1);
    const std::string global = testkit::readFile(g.home() / "ZN4P_gbl.dat");
    ASSERT_EQ(global.size(), kGlobalFileSize);
    ASSERT_EQ(std::filesystem::file_size(g.home() / "Save" / "ZN4P_s03.dat"), kSlotFileSize);

    g.source(head + "@3000 = 1\nILoad 3\nJump \"idle\"\n" + page + "Jump \"idle\"\n" +
             ":resumed\n@23 = @20 + 1000\nJump \"idle\"\n" + kIdle);
    ASSERT_EQ(g.run(4, v), 0);
    EXPECT_EQ(v[2200], 4321);
    EXPECT_EQ(v[2201], 1);
    EXPECT_EQ(v[20], 5);  // as at the page start
    EXPECT_EQ(v[21], 1);
    EXPECT_EQ(v[23], 1005);
    EXPECT_EQ(v[30], 300);  // run 1's padding ran before its save
    EXPECT_FALSE(std::filesystem::exists(g.home() / "ZN4P_gbl.dat.bad"));
    // Nothing changed in run 2, so nothing was written: the read mark of page 4 is still there.
    const std::string after = testkit::readFile(g.home() / "ZN4P_gbl.dat");
    EXPECT_EQ(after, global);
    ASSERT_EQ(after.size(), kGlobalFileSize);
    EXPECT_EQ(gsx::readLE32(reinterpret_cast<const uint8_t*>(after.data()) + kGlobalMarksAt), 1u << 4);
}

// 100 new pages, one a frame: the marks that wait for the file are written at the end, and a
// run in which a script ends the game writes them too.
TEST(E2eSave, TheEndWritesTheReadMarksStillWaiting) {
    for (const bool gameEnd : {false, true}) {
        SCOPED_TRACE(gameEnd ? "GameEnd" : "--frames");
        Game g;
        std::string s = ":start\nISaveGbl\nISaveGbl\n";
        for (int p = 0; p < 100; ++p) s += "IPageStart " + std::to_string(p) + "\nIPageEnd 0, 0\nWait 1\n";
        s += gameEnd ? "@10 = 1\nWait 1\n" : "";
        g.source(s + kIdle);
        std::vector<int32_t> v;
        ASSERT_EQ(g.run(400, v), 0);
        const std::string file = testkit::readFile(g.home() / "ZN4P_gbl.dat");
        ASSERT_EQ(file.size(), kGlobalFileSize);
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(gsx::readLE32(reinterpret_cast<const uint8_t*>(file.data()) + kGlobalMarksAt + 4 * w),
                      0xFFFFFFFFu);
        EXPECT_EQ(gsx::readLE32(reinterpret_cast<const uint8_t*>(file.data()) + kGlobalMarksAt + 12), 0xFu);
    }
}

// A named pipe under a save's name is no save: neither start-up nor "IFileChk" waits on it.
TEST(E2eSave, NamedPipesUnderSaveNamesAreNotWaitedOn) {
    Game g;
    std::filesystem::create_directories(g.home() / "Save");
    ASSERT_EQ(::mkfifo((g.home() / "ZN4P_gbl.dat").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((g.home() / "Save" / "ZN4P_s00.dat").c_str(), 0644), 0);
    g.source(std::string(":start\n@101 = 5\nIFileChk 0, 100\nILoadGbl\nIGblValGet 102, 7, 1\n@103 = 1\n") + kIdle);
    auto o = Game::options(3);
    o.timeoutSeconds = 30;
    const auto r = g.play(o);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[101], 0);
    EXPECT_EQ(r.vars[103], 1);
    EXPECT_TRUE(std::filesystem::is_fifo(g.home() / "Save" / "ZN4P_s00.dat"));
}

// Kills the runtime at random instants while it saves without pause; every save file is
// whole afterwards, old or new.
TEST(E2eSave, AKillAtAnyInstantLeavesEverySaveWhole) {
    Game g;
    g.source(
        ":start\nISaveGbl\n:loop\n@1 = @1 + 1\nIChgSaveReg 1, 1\nISave 1\nISave 2\nIGblValSet 5, 1, 1\n"
        "IGblFlgSet 9, @1 % 2\nWait 1\nJump \"loop\"\n");
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> ms(150, 900);
    for (int round = 0; round < 8; ++round) {
        const int wait = ms(rng);
        // The random instant counts from the first slot file, so that even a slow build (the
        // sanitizers) is killed while it saves rather than before it ever did.
        const std::string first = (g.home() / "Save" / "ZN4P_s01.dat").string();
        testkit::run(g.command(1000000) + " >/dev/null 2>&1 & p=$!; for i in $(seq 600); do [ -e '" + first +
                         "' ] && break; sleep 0.05; done; sleep " + std::to_string(wait / 1000.0) +
                         "; kill -KILL $p; wait $p",
                     60);
        ASSERT_TRUE(SYSinitEnvironment(g.dir.path().string()));
        SYSsetupScramblerKeys();
        SAVinit();
        SAVglobalInit();
        for (int slot : {1, 2}) {
            if (!std::filesystem::exists(g.home() / "Save" / (std::string("ZN4P_s0") + char('0' + slot) + ".dat")))
                continue;
            SaveSnapshot s;
            SaveTime t;
            EXPECT_TRUE(SAVreadSlot(slot, s, t)) << "round " << round << " slot " << slot << " after " << wait << " ms";
        }
        if (std::filesystem::exists(g.home() / "ZN4P_gbl.dat")) {
            EXPECT_EQ(SAVreadGlobal(), 1) << "round " << round << " after " << wait << " ms";
        }
        EXPECT_FALSE(std::filesystem::exists(g.home() / "ZN4P_gbl.dat.bad"));
    }
    EXPECT_TRUE(std::filesystem::exists(g.home() / "Save" / "ZN4P_s01.dat"));
}

}  // namespace
