#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/le.h"
#include "platform/files/scrambler.h"
#include "save/global_save.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/save_time.h"
#include "save/snapshot_services.h"
#include "script/runner.h"
#include "save_fixture.h"
#include "script/script_state.h"

namespace {

SaveTime pinned() { return SaveTime{2026, 12, 5, 18, 14, 30, 15, 0}; }

class GlobalSave : public SaveVm {
protected:
    void SetUp() override {
        SaveVm::SetUp();
        SAVsetClockSource(pinned);
    }
    std::filesystem::path file() const { return home() / "ZN4P_gbl.dat"; }
};

}  // namespace

TEST_F(GlobalSave, ChangesWithSavingOnReachTheFileAtTheirOffsets) {
    run("IGblFlgSet 5\nIGblValSet 10, 100, 1\n");
    EXPECT_FALSE(std::filesystem::exists(file()));  // saving is off
    run("ISaveGbl\n");
    EXPECT_FALSE(std::filesystem::exists(file()));  // the first call only turns saving on
    run("@100 = 77\n@101 = -3\nIGblValSet 20, 100, 2\nIGblFlgSet 3199\nIGblFlgSet 6, 0\n");
    SAVmarkPageRead(19999);
    SAVflushReadMarks();  // a mark right after a write waits; a save, the close and the end write it
    const std::string bytes = testkit::readFile(file());
    ASSERT_EQ(bytes.size(), kGlobalFileSize);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(gsx::readLE32(b + kGlobalFlagsAt), 1u << 5);
    EXPECT_EQ(gsx::readLE32(b + kGlobalFlagsAt + 396), 1u << 31);
    EXPECT_EQ(gsx::readLE32s(b + kGlobalValuesAt + 4 * 10), 0);
    EXPECT_EQ(gsx::readLE32s(b + kGlobalValuesAt + 4 * 20), 77);
    EXPECT_EQ(gsx::readLE32s(b + kGlobalValuesAt + 4 * 21), -3);
    EXPECT_EQ(gsx::readLE32(b + kGlobalMarksAt + 4 * 624), 1u << 31);
    uint8_t head[28];
    std::memcpy(head, b, 28);
    uint32_t len = 28;
    ASSERT_TRUE(FPKunscramble(head, len));
    EXPECT_EQ(len, 20u);
    const uint16_t want[6] = {2026, 12, 18, 14, 30, 15};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gsx::readLE16(head + 2 * i), want[i]);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 12), 8), "ZN4PG100");
    // A fresh start reads it back.
    SAVglobalInit();
    EXPECT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVgetGlobalFlag(5), 1);
    EXPECT_EQ(SAVgetGlobalFlag(3199), 1);
    EXPECT_EQ(SAVgetGlobalValue(21), -3);
    EXPECT_EQ(SAVisPageRead(19999), 1);
    EXPECT_EQ(SAVisPageRead(19998), 0);
}

// 100 new pages a frame apart: the marks reach the file about once a second, not twice a
// page, and the end writes the rest; a flag written meanwhile takes the waiting marks along.
double gFakeMs = 0;
double fakeMs() { return gFakeMs; }

TEST_F(GlobalSave, ARunOfNewPagesWritesTheMarksAboutOnceASecond) {
    SAVsetMarkClock(fakeMs);
    gFakeMs = 5000;
    run("ISaveGbl\nISaveGbl\n");
    const int32_t before = SAVglobalFileWrites();
    for (int32_t p = 0; p < 100; ++p) {
        run("IPageStart " + std::to_string(p) + "\nIPageEnd 0, 0\n");
        gFakeMs += 16;
    }
    const int32_t during = SAVglobalFileWrites() - before;
    EXPECT_GE(during, 1);
    EXPECT_LE(during, 3);
    auto marks = [&] {
        const std::string bytes = testkit::readFile(file());
        int32_t n = 0;
        for (int32_t p = 0; p < 100; ++p)
            n += (gsx::readLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + kGlobalMarksAt + 4 * (p / 32)) >>
                  (p % 32)) &
                 1;
        return n;
    };
    EXPECT_LT(marks(), 100);  // the last ones wait
    SAVflushReadMarks();
    EXPECT_EQ(marks(), 100);
    EXPECT_EQ(SAVglobalFileWrites() - before, during + 1);
    SAVflushReadMarks();  // nothing waits: nothing written
    EXPECT_EQ(SAVglobalFileWrites() - before, during + 1);
    // A flag is written at once, with the marks made since.
    run("IPageStart 200\nIPageEnd 0, 0\nIGblFlgSet 8\n");
    EXPECT_EQ(SAVglobalFileWrites() - before, during + 2);
    SAVglobalInit();
    ASSERT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVisPageRead(200), 1);
    EXPECT_EQ(SAVgetGlobalFlag(8), 1);
    // A page waited on for a second writes its mark.
    run("ILoadGbl\nIGblFlgSet 9\nIPageStart 201\nIPageEnd 0, 0\n");
    EXPECT_EQ(SAVglobalFileWrites() - before, during + 3);
    gFakeMs += 1000;
    run("IPageStart 202\n");
    EXPECT_EQ(SAVglobalFileWrites() - before, during + 4);
    SAVglobalInit();
    ASSERT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVisPageRead(201), 1);
    SAVsetMarkClock(nullptr);
}

TEST_F(GlobalSave, UnchangedValuesAndEmptyRangesWriteNothing) {
    gSave.global.on = 1;
    run("IGblValSet 0, 100, 0\nIGblValSet 0, 100, -5\nIGblFlgSet 4, 0\nIGblValSet 3, 100, 1\n");
    EXPECT_FALSE(std::filesystem::exists(file()));
    run("IGblFlgSet 4\n");
    const auto t = std::filesystem::last_write_time(file());
    std::filesystem::remove(file());
    run("IGblFlgSet 4, 1\nIGblValSet 398, 4998, 5\nIGblValSet -1, 100, 1\nIGblFlgSet 3200\nIGblFlgSet -1\n");
    EXPECT_FALSE(std::filesystem::exists(file())) << (void*)&t;
    // Ranges that leave either table copy only what lies inside both.
    run("@4999 = 9\nIGblValSet 399, 4999, 3\n@200 = 5\nIGblValGet 4998, 398, 5\n");
    EXPECT_EQ(SAVgetGlobalValue(399), 9);
    EXPECT_EQ(var(4998), 0);
    EXPECT_EQ(var(4999), 9);
    run("IGblFlgGet 300, 4\nIGblFlgMsk 4\nIGblFlgGet 301, 4\n");
    EXPECT_EQ(var(300), 1);
    EXPECT_EQ(var(301), 0);
}

TEST_F(GlobalSave, DamagedFilesAreRefusedUntouchedAndKeptBesideTheFirstWrite) {
    gSave.global.on = 1;
    SAVsetGlobalValue(7, 1234);
    const std::string good = testkit::readFile(file());
    std::string otherMagic;
    {
        gSave.saveNames[0].magic = {'Z', 'N', '4', 'P', 'G', '2', '0', '0'};
        SAVsetGlobalValue(7, 1235);
        otherMagic = testkit::readFile(file());
        gSave.saveNames = SAVdefaultSaveNames();
    }
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = char(s[at] ^ 0x10);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte long", good + '\0'},
        {"empty", ""},
        {"trailer length", flipped(20)},
        {"a byte of the scrambled magic", flipped(14)},
        {"another magic", otherMagic},
    };
    for (const auto& c : cases) {
        testkit::writeFile(file(), c.bytes);
        std::filesystem::remove(home() / "ZN4P_gbl.dat.bad");
        SAVglobalInit();
        SAVsetGlobalValue(7, 55);
        EXPECT_EQ(SAVreadGlobal(), 0) << c.what;
        EXPECT_EQ(SAVgetGlobalValue(7), 55) << c.what;
        // A read moves, renames and changes nothing.
        EXPECT_EQ(testkit::readFile(file()), c.bytes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(home() / "ZN4P_gbl.dat.bad")) << c.what;
        // "ILoadGbl" turns saving on; the first change replaces the file and keeps the old one
        // beside it, later changes leave that copy alone.
        run("ILoadGbl\nIGblFlgSet 9\n");
        EXPECT_EQ(testkit::readFile(home() / "ZN4P_gbl.dat.bad"), c.bytes) << c.what;
        run("IGblFlgSet 10\n");
        EXPECT_EQ(testkit::readFile(home() / "ZN4P_gbl.dat.bad"), c.bytes) << c.what;
        SAVglobalInit();
        EXPECT_EQ(SAVreadGlobal(), 1) << c.what;
        EXPECT_EQ(SAVgetGlobalFlag(9), 1) << c.what;
    }
    SAVglobalInit();
    std::filesystem::remove(file());
    EXPECT_EQ(SAVreadGlobal(), 0);  // missing: nothing set aside
    gSave.global.on = 1;
    SAVsetGlobalFlag(11);
    EXPECT_EQ(testkit::readFile(home() / "ZN4P_gbl.dat.bad"), cases[5].bytes);
}

// Start-up reads the global save with the default magic before any script runs; a game that
// names its own magic finds its file afterwards, unchanged and with nothing set aside.
TEST_F(GlobalSave, AGameWithItsOwnMagicFindsItsFileAfterTheStartUpRead) {
    const std::string own = "IFNameSet 0, \"\", \"ZN4P_gbl\", \"dat\", \"MYGAME01\"\n";
    run(own + "ILoadGbl\n@50 = 4321\nIGblValSet 7, 50, 1\nIGblFlgSet 21\n");
    SAVmarkPageRead(123);
    SAVflushReadMarks();
    const std::string written = testkit::readFile(file());
    ASSERT_EQ(written.size(), kGlobalFileSize);
    gSave.saveNames = SAVdefaultSaveNames();
    SAVglobalInit();
    EXPECT_EQ(SAVreadGlobal(), 0);
    EXPECT_EQ(testkit::readFile(file()), written);
    run(own + "ILoadGbl\nIGblValGet 100, 7, 1\nIGblFlgGet 101, 21\n");
    EXPECT_EQ(var(100), 4321);
    EXPECT_EQ(var(101), 1);
    EXPECT_EQ(SAVisPageRead(123), 1);
    run("IGblFlgSet 22\n");
    EXPECT_FALSE(std::filesystem::exists(home() / "ZN4P_gbl.dat.bad"));
    gSave.saveNames = SAVdefaultSaveNames();
    SAVglobalInit();
    EXPECT_EQ(SAVreadGlobal(), 0);  // still the game's own magic
    run(own + "ILoadGbl\nIGblFlgGet 103, 22\nIGblValGet 104, 7, 1\n");
    EXPECT_EQ(var(103), 1);
    EXPECT_EQ(var(104), 4321);
}

TEST_F(GlobalSave, FileNames) {
    EXPECT_EQ(SAVmakeFileName(-1), "ZN4P_gbl.dat");
    EXPECT_EQ(SAVmakeFileName(5), "Save\\ZN4P_s05.dat");
    EXPECT_EQ(SAVmakeFileName(261), "Save\\ZN4P_s05.dat");
    EXPECT_EQ(SAVmakeFileName(0xAB), "Save\\ZN4P_sAB.dat");
    EXPECT_EQ(SAVmakeFileName(kSaveKindRing), "00.");
    std::array<uint8_t, 8> m{};
    SAVmakeFileName(3, &m);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data()), 8), "ZN4PS100");
    run("IFNameSet 1, \"\", \"sv\", \"bin\", \"MAGIC\"\nIFNameSet 0, \"Data\\\\\", \"g\", \"dat\", \"\"\n");
    EXPECT_EQ(SAVmakeFileName(1), "sv01.bin");
    SAVmakeFileName(1, &m);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data()), 8), std::string("MAGIC\0\0\0", 8));
    EXPECT_EQ(SAVmakeFileName(-1), "Data\\g.dat");
    // Names that could leave the save folder are refused whole.
    run("IFNameSet 1, \"..\", \"x\", \"dat\", \"M\"\nIFNameSet 1, \"/tmp\", \"x\", \"dat\", \"M\"\n"
        "IFNameSet 2, \"a:b\", \"x\", \"dat\", \"M\"\nIFNameSet 3, \"d\", \"x\", \"dat\", \"M\"\n");
    EXPECT_EQ(SAVmakeFileName(1), "sv01.bin");
    EXPECT_EQ(SAVmakeFileName(kSaveKindRing), "00.");
    // The global save follows its folder, made on the first write.
    gSave.global.on = 1;
    SAVsetGlobalFlag(1);
    EXPECT_TRUE(std::filesystem::exists(home() / "Data" / "g.dat"));
}

TEST_F(GlobalSave, HugeCountsCopyOnlyWhatLiesInsideBothTables) {
    for (int32_t i = 0; i < 5; ++i) gGlobalValues[size_t(i)] = 10 + i;
    run("@4994 = -7\nIGblValGet 4990, -5, 0x7FFFFFFF\n");
    EXPECT_EQ(var(4994), -7);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(var(4995 + i), 10 + i) << i;
    run("@0 = 70\n@4 = 74\n@5 = 75\nIGblValSet 395, 0, 0x7FFFFFFF\nIGblValSet -2147483648, 0, 0x7FFFFFFF\n");
    EXPECT_EQ(SAVgetGlobalValue(395), 70);
    EXPECT_EQ(SAVgetGlobalValue(399), 74);
    EXPECT_EQ(SAVgetGlobalValue(394), 0);
    run("IGblValSet 0, 4998, 0x7FFFFFFF\n");
    EXPECT_EQ(SAVgetGlobalValue(0), var(4998));
    EXPECT_EQ(SAVgetGlobalValue(1), var(4999));
    EXPECT_EQ(SAVgetGlobalValue(2), 12);
}

namespace {

bool markOnDisk(const std::filesystem::path& file, int32_t page) {
    const std::string bytes = std::filesystem::exists(file) ? testkit::readFile(file) : std::string();
    if (bytes.size() != kGlobalFileSize) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    return (gsx::readLE32(b + kGlobalMarksAt + 4 * size_t(page / 32)) >> (page % 32)) & 1;
}

}  // namespace

// A read mark waiting behind the second between writes reaches the file before the file is
// read again: by ILoadGbl, by a load, and by another run of the game at its start (which this
// one, polling as each frame does, writes it for). No time passes meanwhile.
TEST_F(GlobalSave, AWaitingMarkIsOnDiskBeforeTheFileIsReadAgain) {
    SAVsetMarkClock(fakeMs);
    gFakeMs = 5000;
    run("ISaveGbl\nISaveGbl\n");
    gFakeMs += 1000;
    run("IPageStart 3\nIPageEnd 0, 0\nIPageStart 4\nIPageEnd 0, 0\n");
    ASSERT_TRUE(markOnDisk(file(), 3));
    ASSERT_FALSE(markOnDisk(file(), 4)) << "the second mark waits";
    run("ILoadGbl\n");
    EXPECT_TRUE(markOnDisk(file(), 4)) << "ILoadGbl";
    EXPECT_EQ(SAVisPageRead(4), 1);

    run("@10 = 1\nIChgSaveReg 10, 1\nISave 0\nIPageStart 5\nIPageEnd 0, 0\n");
    ASSERT_FALSE(markOnDisk(file(), 5));
    gScript.requests = kRequestSlotLoad | 0;
    SAVperformLoad();
    EXPECT_TRUE(markOnDisk(file(), 5)) << "a load";

    run("IPageStart 6\nIPageEnd 0, 0\n");
    ASSERT_FALSE(markOnDisk(file(), 6));
    testkit::writeFile(game / "_system.gks", ":start\nILoadGbl\n@1 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    std::atomic<bool> done{false};
    testkit::RunResult second;
    std::thread start([&] {
        second = testkit::run("GSX_LOCK_DIR='" + game.path().string() + "' '" + testkit::builtProgram("gsx").string() +
                              "' '" + game.path().string() + "' --headless --frames 2");
        done = true;
    });
    while (!done) {
        SAVflushReadMarksIfAsked();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    start.join();
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(markOnDisk(file(), 6)) << "a second start";
}

// An abrupt end writes what the last whole frame left waiting, and nothing made after it (in
// the middle of the pass that was cut off).
TEST_F(GlobalSave, AnAbruptEndWritesOnlyWhatTheLastWholeFrameLeftWaiting) {
    run("ISaveGbl\nISaveGbl\n");
    SAVmarkPageRead(100);
    SAVflushReadMarks();
    SAVmarkPageRead(101);  // waits: a mark right after a write
    SAVtakeWaiting();      // the frame ends
    SAVmarkPageRead(102);  // the next pass, which never ends
    SAVwriteWaiting();
    SAVglobalInit();
    ASSERT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVisPageRead(100), 1);
    EXPECT_EQ(SAVisPageRead(101), 1);
    EXPECT_EQ(SAVisPageRead(102), 0);
    // Nothing waiting at a frame's end: the end writes nothing.
    run("ISaveGbl\nISaveGbl\n");
    SAVflushReadMarks();
    std::filesystem::remove(file());
    SAVtakeWaiting();
    SAVwriteWaiting();
    EXPECT_FALSE(std::filesystem::exists(file()));
}
