// A load after an edit finds each saved position by aligning the module's statements as they
// were saved with its statements as they are now, so an inserted copy of a call, a page or a
// task's step is never taken for the original; what the edit removed refuses the load. Each
// game runs twice: the first saves slot 1 on page 5, then its scripts change, and the second
// loads the slot. Variables from 2,000 on are not saved, so they tell what the second run did.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/le.h"
#include "platform/files/scrambler.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "testkit/game_run.h"

namespace {

namespace fs = std::filesystem;

// Page 5 (or another number) marks which copy of it runs in 2204 and notes the step the task
// stands at in 2207; it saves only in the first run.
std::string page(int mark, int number = 5) {
    const std::string m = std::to_string(mark);
    return "IPageStart " + std::to_string(number) + "\n@2204 = @2204 * 10 + " + m +
           "\n@2207 = @1901\n@2202 = @2202 + 1\nIf @2101 > 0 \"on" + m + "\"\nISave 1\n:on" + m + "\nWait 1\n";
}
std::string mark(int m) { return "@2201 = @2201 * 10 + " + std::to_string(m) + "\n"; }
const std::string kRoutine = ":p5\n" + page(1) + "Return\n";
const std::string kTask = "CMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"beat\"\n";
// A step of the task's loop: it notes its number and, for the first four steps a run makes,
// appends it to 2403 in base 4.
std::string step(int k) {
    const std::string n = std::to_string(k);
    return "@1901 = " + n + "\n@2403 = @2403 * (1 + 3 * (@2405 < 4)) + " + n +
           " * (@2405 < 4)\n@2405 = @2405 + 1\nWait 1\n";
}

enum class Record { Kept, Missing, Damaged };
// A save without its places block, as the original program writes it; the same with a
// task's offset moved inside a statement.
enum class Strip { None, NoPlaces, NoPlacesInside };

struct Case {
    const char* name;
    bool pageInit;
    std::string savedBody, editedBody;    // _system.gks after its common start
    std::string savedStory, editedStory;  // story.gks
    int returnMark;                       // 2201 after the load; -1: the load is refused
    int pageMark = 1;                     // 2204 after the load
    Record record = Record::Kept;
    bool task = false;  // the task's loop is steps 3, 1, 2 after the edit
    bool ring = false;  // the load takes the save from the quick-save ring's file
    Strip strip = Strip::None;
    int firstRunPages = 1;  // the pages the first run starts
};

// A page that only some first runs save on: a page that runs twice saves on its first time.
std::string pageOnce(int number, int mark) {
    const std::string m = std::to_string(mark), n = std::to_string(number);
    return "IPageStart " + n + "\n@2204 = @2204 * 100 + " + m + "\n@2202 = @2202 + 1\nIf @2101 > 0 \"s" + n +
           "\"\nIf @2206 > 0 \"s" + n + "\"\n@2206 = 1\nISave 1\n:s" + n + "\nWait 1\n";
}
// A page that never saves, with a body of its own.
std::string plainPage(int number, int body) {
    return "IPageStart " + std::to_string(number) + "\n@2205 = @2205 * 100 + " + std::to_string(body) + "\nWait 1\n";
}

// The slot file with its places block gone (the frames above each stack's depth zeroed, as
// in a file the original program wrote); with `inside`, a task's offset moved one instruction
// on, into its statement.
std::string stripped(const std::string& slotFile, bool inside) {
    SYSsetupScramblerKeys();
    std::vector<uint8_t> f(slotFile.begin(), slotFile.end());
    const std::array<uint8_t, 8> magic = {'Z', 'N', '4', 'P', 'S', '1', '0', '0'};
    auto snapshot = std::make_unique<SaveSnapshot>();
    const char* why = SAVcheckSlotImage(f.data(), f.size(), magic, snapshot.get(), nullptr);
    EXPECT_EQ(why, nullptr) << why;
    uint8_t* b = snapshot->bytes.data();
    for (size_t st = 0; st < size_t(kCallStackCount); ++st) {
        const int32_t depth = gsx::readLE32s(b + snap::kStackDepths + 4 * st);
        for (size_t fr = size_t(std::clamp(depth, 0, kCallFrames)); fr < size_t(kCallFrames); ++fr)
            std::memset(b + snap::kCallStacks + snap::kCallFrame * (st * kCallFrames + fr), 0, snap::kCallFrame);
    }
    bool moved = !inside;
    for (size_t i = 0; i < snap::kCharEntries && !moved; ++i) {
        uint8_t* pc = b + snap::kChars + snap::kCharEntry * i + offsetof(CharRec, pc);
        if (gsx::readLE32s(pc) == -1) continue;
        gsx::writeLE32(pc, gsx::readLE32(pc) + 8);
        moved = true;
    }
    EXPECT_TRUE(moved);
    std::memcpy(&f[24], b, snap::kSize);
    uint32_t sum = 0;
    for (size_t at = 24; at < kSlotPlainSize; at += 4) sum += gsx::readLE32(&f[at]);
    gsx::writeLE32(&f[0], sum);
    FPKsetKey2(0);
    uint32_t len = uint32_t(kSlotPlainSize);
    EXPECT_EQ(FPKscramble(f.data(), f.size(), len), 1);
    return std::string(f.begin(), f.end());
}

// The quick-save ring's file of the game below, holding one entry: the slot's snapshot.
constexpr const char* kRingName = "qring00.dat";
std::string ringFile(const std::string& slotFile) {
    SYSsetupScramblerKeys();  // the keys the runtime saves with
    std::vector<uint8_t> slot(slotFile.begin(), slotFile.end());
    const std::array<uint8_t, 8> slotMagic = {'Z', 'N', '4', 'P', 'S', '1', '0', '0'};
    auto snapshot = std::make_unique<SaveSnapshot>();
    const char* why = SAVcheckSlotImage(slot.data(), slot.size(), slotMagic, snapshot.get(), nullptr);
    EXPECT_EQ(why, nullptr) << why;
    std::vector<uint8_t> f(kRingFileSize, 0);
    std::memcpy(&f[kRingFileSnaps], snapshot->bytes.data(), snap::kSize);
    gsx::writeLE16(&f[kRingFileTimes], 2026);
    gsx::writeLE32(&f[kRingFileCount], 1);
    gsx::writeLE32(&f[kRingFileCount + 4], 1);
    std::memcpy(&f[4], "QRINGMAG", 8);
    gsx::writeLE32(&f[0], SAVringChecksum(f.data()));
    uint32_t len = uint32_t(kRingFilePlainSize);
    EXPECT_EQ(FPKscramble(f.data(), f.size(), len), 1);
    return std::string(f.begin(), f.end());
}

struct Game : testkit::Game {
    void write(const Case& k, bool edited) const {
        std::string s = ":start\nIFileSet 0, \"_system.gks\"\nIFileSet 1, \"story.gks\"\n";
        if (k.pageInit) s += "IPageInit\n";
        // The task a save restores is listed before the load.
        s += "IChrSet 900\n";
        s += "IFileChk 1, 2100\nIf @2101 > 0 \"load\"\n";
        s += edited ? k.editedBody : k.savedBody;
        s += ":idle\n@2300 = @2300 + 1\nWait 1\nJump \"idle\"\n:load\n";
        s += k.ring ? "IFNameSet 2, \"\", \"qring\", \"dat\", \"QRINGMAG\"\nIQSaveCtrl 1\nILoad 0x800000\n"
                    : "ILoad 1\n";
        s += "Wait 1\n@2203 = 1\nJump \"idle\"\n";
        source(s);
        file("story.gks", ":story\n" + (edited ? k.editedStory : k.savedStory));
    }
    // The first run, which saves the slot on page 5: the step the task stood at, -1 when the
    // run went otherwise.
    int saveOnPage5(const fs::path& slot, int pages = 1) const {
        const testkit::GameRun first = play({.frames = 12});
        EXPECT_EQ(first.status, 0) << first.output;
        EXPECT_EQ(first.vars[2202], pages);
        EXPECT_TRUE(fs::exists(slot));
        return first.status == 0 && first.vars[2202] == pages && fs::exists(slot) ? first.vars[2207] : -1;
    }
    std::vector<fs::path> records() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(home() / "Save"))
            if (e.path().filename().string().rfind("ZN4P_sP", 0) == 0) out.push_back(e.path());
        return out;
    }
};

// The steps 2403 holds, first first.
std::vector<int> steps(int32_t v) {
    std::vector<int> out;
    for (; v > 0; v /= 4) out.insert(out.begin(), v % 4);
    return out;
}

TEST(E2eAlignedLoad, EveryPlaceIsFoundByAligningTheStatementsAsSavedWithThemAsTheyAre) {
    const std::string call = "Call \"p5\"\n" + mark(1) + "Jump \"idle\"\n";
    const std::string atEnd = "@30 = @30 + 1\n";
    const std::string twoPages =
        "Wait 2\n" + page(1) + mark(1) + "Jump \"idle\"\n:second\n" + page(2) + mark(2) + "Jump \"idle\"\n";
    const std::string onePage = "Wait 2\n" + page(1) + mark(1) + "Jump \"idle\"\n";
    const std::string beat = ":beat\n@2400 = @2400 + 1\nWait 1\nJump \"beat\"\n";
    const std::string computed = "GetLabel \"back\", 1950, 1960\nCallPush \"_system\", @1960\nJump \"p5\"\n:back\n" +
                                 mark(1) + "Jump \"idle\"\n";
    const std::string reserved = "ReserveJump 2, -1, \"\", \"p5\"\nWaitR 1\n" + mark(1) + "Jump \"idle\"\n";
    const std::string other = ":other\nCall \"p5\"\n" + mark(6) + "Return\n";
    const std::string pulse = "CMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"pulse\"\n";  // the task's loop renamed
    const Case cases[] = {
        {"a call of the label added above, in an untaken branch", false, call + kRoutine,
         "If2 @10 > 0\nCall \"p5\"\n" + mark(9) + "GameEnd 0\nEndIf\n" + call + kRoutine, "", "", 1},
        {"a call of the label added above, loaded from the quick-save ring", false, call + kRoutine,
         "If2 @10 > 0\nCall \"p5\"\n" + mark(9) + "GameEnd 0\nEndIf\n" + call + kRoutine, "", "", 1, 1, Record::Kept,
         false, true},
        {"a call of the label added above, in a taken branch", false, call + kRoutine,
         "If2 @10 == 0\nCall \"p5\"\n" + mark(8) + "EndIf\n" + call + kRoutine, "", "", 1},
        {"an ExtCall of the label added above", false, call + kRoutine,
         "If2 @10 > 0\nExtCall \"story\", \"p5\"\n" + mark(7) + "GameEnd 0\nEndIf\n" + call + kRoutine, kRoutine,
         kRoutine, 1},
        {"the saved call removed, another call of the label kept", false, call + kRoutine + other,
         mark(1) + "Jump \"idle\"\n" + kRoutine + other, "", "", -1},
        {"a page starting twice, with the page table, lines added at the top", true, twoPages, atEnd + atEnd + twoPages,
         "", "", 1},
        {"a page starting twice, no page table, lines added at the top", false, twoPages, atEnd + atEnd + twoPages, "",
         "", 1},
        {"a copy of the page added before the saved one", false, onePage,
         "If2 @10 > 0\n" + page(9) + "EndIf\n" + onePage, "", "", 1},
        {"a step of the same shape added at the top of a task's loop", false,
         kTask + onePage + ":beat\n" + step(1) + step(2) + "Jump \"beat\"\n",
         kTask + onePage + ":beat\n" + step(3) + step(1) + step(2) + "Jump \"beat\"\n", "", "", 1, 1, Record::Kept,
         true},
        {"lines added right after the label before a task's place", false, kTask + onePage + beat,
         kTask + onePage + ":beat\n" + atEnd + atEnd + beat.substr(6), "", "", 1},
        {"a CallSub, a line added at the end", false, "CallSub \"p5\", 1\n" + mark(1) + "Jump \"idle\"\n" + kRoutine,
         "CallSub \"p5\", 1\n" + mark(1) + "Jump \"idle\"\n" + kRoutine + atEnd, "", "", 1},
        {"a computed-label call, a line added at the end", false, computed + kRoutine, computed + kRoutine + atEnd, "",
         "", 1},
        {"a reserved call, a line added at the end", false, reserved + kRoutine, reserved + kRoutine + atEnd, "", "",
         1},
        {"the record missing, the module edited", false, call + kRoutine, call + kRoutine + atEnd, "", "", -1, 1,
         Record::Missing},
        {"the record missing, the module unchanged", false, call + kRoutine, call + kRoutine, "", "", 1, 1,
         Record::Missing},
        {"the record damaged, the module edited", false, call + kRoutine, call + kRoutine + atEnd, "", "", -1, 1,
         Record::Damaged},
        {"the record damaged, the module unchanged", false, call + kRoutine, call + kRoutine, "", "", 1, 1,
         Record::Damaged},
        {"a save without places, the scripts it was made with", false, call + kRoutine, call + kRoutine, "", "", 1, 1,
         Record::Kept, false, false, Strip::NoPlaces},
        {"a save without places, a task's offset inside a statement", false, kTask + onePage + beat,
         kTask + onePage + beat, "", "", -1, 1, Record::Kept, false, false, Strip::NoPlacesInside},
        {"pages renumbered by a page put in before the saved one's", false,
         "Wait 2\n" + plainPage(5, 50) + plainPage(6, 60) + page(7, 7) + mark(1) + "Jump \"idle\"\n" + plainPage(8, 80),
         "Wait 2\n" + plainPage(5, 50) + plainPage(6, 99) + plainPage(7, 60) + page(7, 8) + mark(1) +
             "Jump \"idle\"\n" + plainPage(9, 80),
         "", "", -1, 7},
        {"pages renumbered by a page taken out before the saved one", false,
         "Wait 2\n" + plainPage(5, 50) + page(6, 6) + mark(1) + "Jump \"idle\"\n" + plainPage(7, 70) + plainPage(8, 80),
         "Wait 2\n" + page(6, 5) + mark(1) + "Jump \"idle\"\n" + plainPage(6, 70) + plainPage(7, 80), "", "", -1, 6},
        {"scenes that open with the same call swapped", false,
         "Call \"say\"\n@2201 = @2201 * 100 + 11\nCall \"say\"\n@2201 = @2201 * 100 + 22\nJump \"idle\"\n:say\n" +
             pageOnce(90, 90) + "Return\n",
         "Call \"say\"\n@2201 = @2201 * 100 + 22\nCall \"say\"\n@2201 = @2201 * 100 + 11\nJump \"idle\"\n:say\n" +
             pageOnce(90, 90) + "Return\n",
         "", "", -1, 90, Record::Kept, false, false, Strip::None, 2},
        {"the block of the saved call moved below another", false,
         "Jump \"go\"\n:x\n@2310 = 1\n@2311 = 2\n@2312 = 3\n@2313 = 4\nJump \"idle\"\n:go\n" + call + kRoutine,
         "Jump \"go\"\n:go\n" + call + ":x\n@2310 = 1\n@2311 = 2\n@2312 = 3\n@2313 = 4\nJump \"idle\"\n" + kRoutine, "",
         "", 1},
        {"a label between the saved call and what it runs next renamed", false,
         "Call \"p5\"\n:after\n" + mark(1) + "Jump \"idle\"\n" + kRoutine,
         "Call \"p5\"\n:later\n" + mark(1) + "Jump \"idle\"\n" + kRoutine, "", "", 1},
        {"the label the saved call names renamed, and the call with it", false, call + kRoutine,
         "Call \"q5\"\n" + mark(1) + "Jump \"idle\"\n:q5\n" + page(1) + "Return\n", "", "", 1},
        {"the label renamed, the saved call naming another label", false, call + kRoutine + ":q5\n@2201 = 77\nReturn\n",
         "Call \"q5\"\n" + mark(1) + "Jump \"idle\"\n:p6\n" + page(1) + "Return\n:q5\n@2201 = 77\nReturn\n", "", "",
         -1},
        {"the label a task's next jump names renamed, and the jump with it", false, kTask + onePage + beat,
         pulse + onePage + ":pulse\n@2400 = @2400 + 1\nWait 1\nJump \"pulse\"\n", "", "", 1},
        {"the label a task's next jump names renamed, the jump naming another", false, kTask + onePage + beat,
         pulse + onePage + ":pulse\n@2400 = @2400 + 1\nWait 1\nJump \"other\"\n:other\n@2401 = 1\nJump \"pulse\"\n", "",
         "", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Game g;
        g.write(k, false);
        const fs::path slot = g.home() / "Save" / "ZN4P_s01.dat";
        const int savedStep = g.saveOnPage5(slot, k.firstRunPages);
        ASSERT_GE(savedStep, 0);
        if (k.strip != Strip::None)
            testkit::writeFile(slot, stripped(testkit::readFile(slot), k.strip == Strip::NoPlacesInside));
        const std::string saved = testkit::readFile(slot);
        const std::vector<fs::path> records = g.records();
        EXPECT_FALSE(records.empty());
        for (const fs::path& p : records) {
            if (k.record == Record::Missing) fs::remove(p);
            if (k.record != Record::Damaged) continue;
            std::string bytes = testkit::readFile(p);
            ASSERT_GT(bytes.size(), 40u);
            bytes[30] = char(bytes[30] ^ 1);
            testkit::writeFile(p, bytes);
        }
        if (k.ring) testkit::writeFile(g.home() / kRingName, ringFile(saved));
        g.write(k, true);
        const testkit::GameRun r = g.play({.frames = 14, .prefix = "GSX_DEBUG_OUT=1 "});
        if (k.ring) {
            EXPECT_FALSE(fs::exists(g.home() / kRingName)) << r.output;  // the ring file was read
        }
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(testkit::readFile(slot), saved);
        EXPECT_GT(r.vars[2300], 5);  // the game went on
        const bool refused = k.returnMark < 0;
        EXPECT_EQ(r.output.find("Load refused: ") != std::string::npos, refused) << r.output;
        EXPECT_EQ(r.vars[2203], refused ? 1 : 0);  // a refused load left the game where it was,
        EXPECT_EQ(r.vars[2202], refused ? 0 : 1);  // else page 5 ran once after the load
        if (k.strip != Strip::None) {
            const bool said = r.output.find(refused ? "which is not the start of a statement"
                                                    : "The save keeps no places") != std::string::npos;
            EXPECT_TRUE(said) << r.output;
        }
        if (refused) {
            if (k.record != Record::Kept) {
                EXPECT_NE(r.output.find("the save was made before _system.gks changed and cannot be placed"),
                          std::string::npos)
                    << r.output;
            }
            continue;
        }
        EXPECT_EQ(r.vars[2204], k.pageMark);
        EXPECT_EQ(r.vars[2201], k.returnMark);  // the line after the call, or after the page, ran once
        if (k.task) {
            // The task goes on with the step after the one it stood at, in the loop as it is now.
            const std::vector<int> ran = steps(r.vars[2403]);
            ASSERT_EQ(ran.size(), 4u) << r.vars[2403];
            EXPECT_EQ(ran[0], savedStep == 1 ? 2 : 3) << "saved at step " << savedStep;
            const int order[] = {3, 1, 2};
            for (size_t i = 1; i < ran.size(); ++i) {
                const int prev = ran[i - 1] == 3 ? 0 : ran[i - 1];
                EXPECT_EQ(ran[i], order[(prev + 1) % 3]) << r.vars[2403];
            }
        } else if (k.savedBody.find(":beat") != std::string::npos) {
            EXPECT_GT(r.vars[2400], 5);  // the task runs its own loop
        }
    }
}

}  // namespace

namespace {

// A game that saves on page 5, inside a Call, or loads a slot; `tasks` character tasks run
// in modules of their own. Lines put after the game's end make another image of _system.gks.
struct RecordGame : testkit::Game {
    int tasks = 0;
    void write(const std::string& saves, int load, const std::string& extra) const {
        std::string s = ":start\nIFileSet 0, \"_system.gks\"\n";
        for (int k = 0; k < tasks; ++k) s += "IChrSet " + std::to_string(900 + k) + "\n";
        if (load > 0) s += "ILoad " + std::to_string(load) + "\nWait 1\n@2203 = 1\nJump \"idle\"\n";
        for (int k = 0; k < tasks; ++k) {
            const std::string n = std::to_string(900 + k);
            s += "CMake " + n + ", 0, 0, 0, 1, 1, 0, 0\nCExtAnime " + n + ", \"t" + std::to_string(k) + "\", \"go\"\n";
        }
        s += "Call \"p5\"\n@2201 = @2201 * 10 + 1\nJump \"idle\"\n:p5\nIPageStart 5\n@2202 = @2202 + 1\n" + saves +
             "Wait 1\nReturn\n:idle\n@2300 = @2300 + 1\nWait 1\nJump \"idle\"\n" + extra;
        source(s);
    }
    void task(int k, const std::string& extra) const {
        const std::string v = "@" + std::to_string(2400 + k);
        file("t" + std::to_string(k) + ".gks", ":go\n" + v + " = " + v + " + 1\nWait 1\nJump \"go\"\n" + extra);
    }
    testkit::GameRun go() const { return play({.frames = 10, .prefix = "GSX_DEBUG_OUT=1 "}); }
    fs::path slot(int n) const { return home() / "Save" / ("ZN4P_s0" + std::to_string(n) + ".dat"); }
    std::vector<fs::path> records() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(home() / "Save"))
            if (e.path().filename().string().rfind("ZN4P_sP", 0) == 0) out.push_back(e.path());
        return out;
    }
    // A load of the slot into _system.gks edited since: resumed on page 5 and back from its Call.
    void expectResumed(int n, const std::string& extra) const {
        write("", n, extra);
        const testkit::GameRun r = go();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Load refused"), std::string::npos) << r.output;
        EXPECT_EQ(r.vars[2202], 1) << r.output;
        EXPECT_EQ(r.vars[2201], 1);
        EXPECT_EQ(r.vars[2203], 0);
        for (int k = 0; k < tasks; ++k) EXPECT_GT(r.vars[size_t(2400 + k)], 2) << "task " << k;
    }
};

// Saves into slot 1, or slot 2 when slot 1 is there: one image for both.
const std::string kNextFree = "IFileChk 1, 2110\nIf @2111 > 0 \"two\"\nISave 1\nJump \"sd\"\n:two\nISave 2\n:sd\n";

struct RecordCase {
    const char* name;
    void (*run)(RecordGame& g);
};

TEST(E2eAlignedLoad, TheRecordsALoadNeedsAreWrittenFirstAndKeptWhileASaveRefersToThem) {
    const RecordCase cases[] = {
        {"the record cannot be written: the save is not made and the player is told",
         [](RecordGame& g) {
             g.write(kNextFree, 0, "");
             ASSERT_EQ(g.go().status, 0);  // slot 1 and the record of this image
             const std::vector<fs::path> r = g.records();
             ASSERT_EQ(r.size(), 1u);
             fs::remove(g.slot(1));
             fs::remove(r[0]);
             fs::create_directory(r[0]);  // the record's name cannot be written
             g.write(kNextFree, 0, "@30 = 1\n");
             ASSERT_EQ(g.go().status, 0);  // another image's save into slot 1
             const std::string old = testkit::readFile(g.slot(1));
             g.write(kNextFree, 0, "");
             const testkit::GameRun run = g.go();
             EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
             EXPECT_FALSE(fs::exists(g.slot(2))) << run.output;
             EXPECT_TRUE(testkit::readFile(g.slot(1)) == old);
         }},
        {"a slot that cannot be read while another is saved keeps every record",
         [](RecordGame& g) {
             g.write("ISave 1\nISave 2\n", 0, "");
             ASSERT_EQ(g.go().status, 0);
             const std::string two = testkit::readFile(g.slot(2));
             testkit::writeFile(g.slot(2), two.substr(0, 1000));  // cut short: a read that fails
             g.write("ISave 1\n", 0, "@30 = 1\n");
             ASSERT_EQ(g.go().status, 0);
             testkit::writeFile(g.slot(2), two);  // readable again
             g.expectResumed(2, "@31 = 1\n");
         }},
        {"a save that refers to 22 module images",
         [](RecordGame& g) {
             g.tasks = 21;
             for (int k = 0; k < g.tasks; ++k) g.task(k, "");
             g.write("ISave 1\n", 0, "");
             ASSERT_EQ(g.go().status, 0);
             EXPECT_EQ(g.records().size(), 22u);
             for (int k = 0; k < g.tasks; ++k) g.task(k, "@40 = 1\n");
             g.expectResumed(1, "@31 = 1\n");
         }},
        {"a damaged record is written again by the next save of its image",
         [](RecordGame& g) {
             g.write(kNextFree, 0, "");
             ASSERT_EQ(g.go().status, 0);
             const std::vector<fs::path> r = g.records();
             ASSERT_EQ(r.size(), 1u);
             std::string bytes = testkit::readFile(r[0]);
             ASSERT_GT(bytes.size(), 40u);
             bytes[40] = char(bytes[40] ^ 1);
             testkit::writeFile(r[0], bytes);
             ASSERT_EQ(g.go().status, 0);  // slot 2, the same image
             ASSERT_TRUE(fs::exists(g.slot(2)));
             g.expectResumed(1, "@31 = 1\n");
         }},
        {"the records of saves the player deleted go with the next save",
         [](RecordGame& g) {
             g.write("ISave 1\n", 0, "");
             ASSERT_EQ(g.go().status, 0);
             g.write("ISave 2\n", 0, "@30 = 1\n");
             ASSERT_EQ(g.go().status, 0);
             EXPECT_EQ(g.records().size(), 2u);
             fs::remove(g.slot(1));
             g.write("ISave 2\n", 0, "@32 = 1\n");
             ASSERT_EQ(g.go().status, 0);
             EXPECT_EQ(g.records().size(), 1u);
             g.expectResumed(2, "@33 = 1\n");
         }},
        {"a record larger than any file read whole is not read",
         [](RecordGame& g) {
             g.write("ISave 1\n", 0, "");
             ASSERT_EQ(g.go().status, 0);
             const std::vector<fs::path> r = g.records();
             ASSERT_EQ(r.size(), 1u);
             fs::resize_file(r[0], uintmax_t(600) << 20);  // sparse: no disk taken
             g.write("", 1, "@31 = 1\n");
             const testkit::GameRun run = g.go();
             EXPECT_NE(run.output.find("larger than any file read whole"), std::string::npos) << run.output;
             EXPECT_NE(run.output.find("Load refused: the save was made before"), std::string::npos) << run.output;
             EXPECT_EQ(run.vars[2203], 1);
             fs::remove(r[0]);
         }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordGame g;
        c.run(g);
    }
}

}  // namespace
