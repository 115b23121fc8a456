/*
 * Runs short scripts that save variables to slot files and load them back, then checks the
 * variables, the files and the state in gSave and gScript. IChgSaveReg copies live variables into
 * the snapshot, ISave writes the snapshot to a slot, and ILoadReg and IFileChk read a slot back,
 * so a variable reaches the file only if it was copied before the save. Variables keep their
 * values from one run call to the next, and the pinned clock makes the saved dates predictable.
 */
#include <filesystem>

#include "common/le.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save_fixture.h"
#include "script/script_state.h"

namespace {

SaveTime pinned() { return SaveTime{2027, 3, 2, 9, 8, 7, 6, 5}; }

class SlotSaves : public SaveVm {
protected:
    void SetUp() override {
        SaveVm::SetUp();
        SAVsetClockSource(pinned);
    }
    std::filesystem::path slotFile(int n) const {
        char name[32];
        // The slot number is two upper-case hex digits, so slot 10 is ZN4P_s0A.dat.
        std::snprintf(name, sizeof name, "ZN4P_s%02X.dat", n);
        return home() / "Save" / name;
    }
};

}  // namespace

TEST_F(SlotSaves, SavedVariablesAndDateComeBack) {
    for (size_t i = 0; i < size_t(kThumbBytes); ++i) gSave.snapshot.bytes[snap::kThumb + i] = uint8_t(i * 7);
    // Ranges are clipped, not refused: 1998 with count 5 copies 1998 and 1999 only, and the two
    // calls with 2147483647 must not overflow when start and count are added.
    run("@10 = 111\n@11 = -2\n@1999 = 5\n@2000 = 6\nIChgSaveReg 10, 2\nIChgSaveReg 1998, 5\nIChgSaveReg -3, 4\n"
        "IChgSaveReg 1999, 2147483647\nIChgSaveReg -2147483647, 2147483647\nISave 3\n");
    ASSERT_EQ(std::filesystem::file_size(slotFile(3)), kSlotFileSize);
    run("@10 = 0\n@11 = 0\n@500 = -1\nILoadReg 500, 3, 10, 2\nIFileChk 3, 600\nILoadReg 4998, 3, 1999, 3\n@0 = @0\n");
    EXPECT_EQ(var(500), 111);
    EXPECT_EQ(var(501), -2);
    EXPECT_EQ(var(4998), 5);
    EXPECT_EQ(var(4999), 0);  // saved index 2000 lies outside the saved variables
    // IFileChk stores six values from the clock's eight: the third (2) and the last (5) are left
    // out.
    const int32_t date[6] = {2027, 3, 9, 8, 7, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(var(600 + i), date[i]) << i;
    EXPECT_EQ(SAVsnapshotVar(gSave.snapshot, 0), 0);  // IChgSaveReg -3, 4 copied only 0
    for (size_t i = 0; i < size_t(kThumbBytes); i += 997) ASSERT_EQ(gGraphics.thumbB[i], uint8_t(i * 7)) << i;
    // Slot 261 is slot 5's file.
    run("ISave 261\n");
    EXPECT_TRUE(std::filesystem::exists(slotFile(5)));
    EXPECT_EQ(gSave.slotDates[5].year, 2027);
    // The reserved area stays zero in the file.
    std::vector<uint8_t> f(kSlotFileSize);
    const std::string bytes = testkit::readFile(slotFile(3));
    // Copies kSlotFileSize bytes whatever the string holds, so it relies on the file_size
    // assertion above.
    std::memcpy(f.data(), bytes.data(), f.size());
    SaveSnapshot s{};
    std::array<uint8_t, 8> magic;
    // The magic made with number 1 also fits slot 3's file. A null result from the check below
    // means the image was accepted.
    SAVmakeFileName(1, &magic);
    ASSERT_EQ(SAVcheckSlotImage(f.data(), f.size(), magic, &s, nullptr), nullptr);
    for (size_t i = snap::kThumbReserved; i < snap::kSize; ++i) ASSERT_EQ(s.bytes[i], 0) << i;
}

TEST_F(SlotSaves, AHugeCountCopiesOnlyWhatLiesInsideBothTables) {
    run("@10 = 111\n@11 = -2\n@1999 = 5\nIChgSaveReg 0, 2000\nISave 3\n");
    // Target and source move together: -2 pairs with saved 8, so 0 gets saved 10 and 1989 gets
    // saved 1999. 1990 would need saved 2000 and keeps its 9.
    run("@0 = 0\n@1 = 0\n@1989 = 0\n@1990 = 9\nILoadReg -2, 3, 8, 0x7FFFFFFF\n");
    EXPECT_EQ(var(0), 111);
    EXPECT_EQ(var(1), -2);
    EXPECT_EQ(var(1989), 5);  // saved 1999, the last saved variable
    EXPECT_EQ(var(1990), 9);
    // The first load stops at variable 4999, the table's end. The second covers saved -2147483648
    // to -2, never reaches index 0, and so leaves @0 at 111.
    run("@4998 = 1\n@4999 = 1\nILoadReg 4998, 3, 10, 0x7FFFFFFF\nILoadReg 0, 3, -2147483648, 0x7FFFFFFF\n");
    EXPECT_EQ(var(4998), 111);
    EXPECT_EQ(var(4999), -2);
    EXPECT_EQ(var(0), 111);
}

TEST_F(SlotSaves, DamagedFilesCountAsEmptyAndStayUnchanged) {
    // Slot 2 is written under another magic, which gives a file that is whole but foreign. The
    // first magic is then set again for the checks.
    run("@7 = 42\nIChgSaveReg 7, 1\nISave 1\nIFNameSet 1, \"Save\", \"ZN4P_s\", \"dat\", \"OTHER100\"\nISave 2\n"
        "IFNameSet 1, \"Save\", \"ZN4P_s\", \"dat\", \"ZN4PS100\"\n");
    const std::string good = testkit::readFile(slotFile(1)), foreign = testkit::readFile(slotFile(2));
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = char(s[at] ^ 0x01);
        return s;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte long", good + 'x'},
        {"empty", ""},
        {"trailer length", flipped(kSlotPlainSize)},
        {"a snapshot byte (checksum)", flipped(100000)},
        {"the checksum", flipped(1)},
        {"another magic", foreign},
    };
    for (const auto& c : cases) {
        testkit::writeFile(slotFile(4), c.bytes);
        // A stale month that the check has to clear: month 0 marks an empty slot, while the year
        // variable keeps its 77.
        gSave.slotDates[4].month = 9;
        run("@900 = 77\n@901 = 77\n@800 = -5\nIFileChk 4, 900\nILoadReg 800, 4, 7, 1\n");
        EXPECT_EQ(var(901), 0) << c.what;
        EXPECT_EQ(var(900), 77) << c.what;
        EXPECT_EQ(var(800), -5) << c.what;
        EXPECT_EQ(gSave.slotDates[4].month, 0) << c.what;
        EXPECT_EQ(testkit::readFile(slotFile(4)), c.bytes) << c.what;
        // A load of it restores nothing and the game goes on.
        run("@7 = 1\nILoad 4\n");
        // Had the load restored slot data, @7 would be 42 and the sum 43.
        run("@903 = @7 + 1\n");
        EXPECT_EQ(var(903), 2) << c.what;
        EXPECT_EQ(gScript.requests & kRequestSlotLoad, 0u) << c.what;
        EXPECT_EQ(testkit::readFile(slotFile(4)), c.bytes) << c.what;
    }
    // Slot 1's bytes are accepted under slot 4's name, so the refusals above came from the damage
    // and not from the slot.
    testkit::writeFile(slotFile(4), good);
    run("IFileChk 4, 900\nILoadReg 800, 4, 7, 1\n");
    EXPECT_EQ(var(901), 3);
    EXPECT_EQ(var(800), 42);
    run("IFileChk 9, 900\n");  // no file
    EXPECT_EQ(var(901), 0);
    // A whole file whose snapshot holds no page start is refused as well.
    run("@7 = 1\nILoad 1\n");
    run("@903 = @7 + 1\n");
    EXPECT_EQ(var(903), 2);
    EXPECT_EQ(testkit::readFile(slotFile(1)), good);
}

TEST_F(SlotSaves, LoadRequests) {
    run("ILoad 5\n");
    EXPECT_EQ(gScript.requests, kRequestSlotLoad | 5u);
    run("ILoad -1\n");
    // The word is compared whole, so a 5 left over from the earlier request would fail here.
    EXPECT_EQ(gScript.requests, 0x2000000u);
    run("ILoadCall 0x800003, \"\", \"back\"\n");
    EXPECT_EQ(gScript.requests, kRequestSlotLoad | 0x800003u);
    EXPECT_EQ(gSave.loadCallLabel, "back");
    EXPECT_FALSE(gSave.loadCallScript.empty());
    // gScript outlives the test, so the pending request is dropped here.
    gScript.requests = 0;
}
