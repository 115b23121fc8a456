// The save's and the global save's writes under injected faults: each system call of the
// replace (create, write, flush, close, rename, folder flush) fails in turn with ENOSPC and
// with EIO, a write is cut short, and the process is killed before and after the rename.
// Each time the previous file is whole, the new one is whole or absent, the global save's
// waiting marks are written once the fault goes (and the failure was said under
// GSX_DEBUG_OUT), the player is told when a slot save could not be made, and a temporary file
// a kill left is removed by the next start's sweep.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/le.h"
#include "platform/files/replace_file.h"
#include "save/global_save.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "script/slots.h"
#include "save_fixture.h"

namespace {

// Before anything asks whether the debug output is shown.
const bool kDebugShown = (setenv("GSX_DEBUG_OUT", "1", 1), true);

enum class Fault { Error, ShortWrite, KillBeforeRename, KillAfterRename };
struct Case {
    WriteStep step;
    Fault fault;
    int error;
    bool newFileStays;  // the fault comes after the rename: the new file is the file
};

WriteStep gStep = WriteStep::Create;
Fault gFault = Fault::Error;
int gError = 0;

int inject(WriteStep step) {
    switch (gFault) {
        case Fault::Error: return step == gStep ? gError : 0;
        case Fault::ShortWrite: return step == WriteStep::Write ? kShortWrite : 0;
        case Fault::KillBeforeRename:
            if (step == WriteStep::Rename) _exit(0);
            return 0;
        case Fault::KillAfterRename:
            if (step == WriteStep::FolderSync) _exit(0);
            return 0;
    }
    return 0;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (int s = 0; s < kWriteStepCount; ++s)
        for (const int e : {ENOSPC, EIO})
            out.push_back({WriteStep(s), Fault::Error, e, WriteStep(s) == WriteStep::FolderSync});
    out.push_back({WriteStep::Write, Fault::ShortWrite, ENOSPC, false});
    out.push_back({WriteStep::Rename, Fault::KillBeforeRename, 0, false});
    out.push_back({WriteStep::FolderSync, Fault::KillAfterRename, 0, true});
    return out;
}

std::string describe(const Case& c) {
    const char* f[] = {"error", "short write", "kill before the rename", "kill after the rename"};
    return std::string(FPKwriteStepName(c.step)) + ": " + f[int(c.fault)] + " " + std::to_string(c.error);
}

bool killed(const Case& c) { return c.fault == Fault::KillBeforeRename || c.fault == Fault::KillAfterRename; }

// Runs write with the case's fault: in a child that dies on the way for a kill, else here.
// What the write returned (0 for a kill).
int32_t faulted(const Case& c, int32_t (*write)()) {
    gStep = c.step;
    gFault = c.fault;
    gError = c.error;
    if (!killed(c)) {
        FPKsetWriteFault(inject);
        const int32_t r = write();
        FPKsetWriteFault(nullptr);
        return r;
    }
    const pid_t child = fork();
    if (child == 0) {
        FPKsetWriteFault(inject);
        write();
        _exit(1);  // the kill did not come
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(c) << ": the kill did not come";
    return 0;
}

std::vector<std::string> leftovers(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (FPKisLeftoverTemp(e.path().filename().string())) out.push_back(e.path().string());
    return out;
}

double gMs = 0;
double fakeMs() { return gMs; }

class WriteFaults : public SaveVm {
protected:
    void TearDown() override {
        FPKsetWriteFault(nullptr);
        SAVsetMarkClock(nullptr);
        SaveVm::TearDown();
    }
};

uint32_t markWord(const std::string& file) {
    return file.size() == kGlobalFileSize
               ? gsx::readLE32(reinterpret_cast<const uint8_t*>(file.data()) + kGlobalMarksAt)
               : 0xFFFFFFFFu;
}

}  // namespace

TEST_F(WriteFaults, AFailedGlobalWriteLeavesTheOldFileAndWritesTheWaitingMarksOnceTheFaultGoes) {
    ASSERT_TRUE(kDebugShown && SYSdebugShown());
    SAVsetMarkClock(fakeMs);
    const std::filesystem::path file = home() / "ZN4P_gbl.dat";
    for (const Case& c : cases()) {
        SAVglobalInit();
        std::filesystem::remove(file);
        gMs = 100000;
        run("ISaveGbl\nISaveGbl\n");
        SAVmarkPageRead(7);
        gMs += 2000;
        SAVflushReadMarksIfDue();
        const std::string before = testkit::readFile(file);
        ASSERT_EQ(markWord(before), 0x80u) << describe(c);
        // Page 1 is read; its mark's write meets the fault.
        gMs += 2000;
        testing::internal::CaptureStderr();
        faulted(c, [] {
            SAVmarkPageRead(1);
            return int32_t(0);
        });
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string after = testkit::readFile(file);
        if (c.newFileStays) {
            EXPECT_EQ(markWord(after), 0x82u) << describe(c);
        } else {
            EXPECT_EQ(after, before) << describe(c) << ": the old file is whole";
        }
        if (killed(c)) {
            // The next start sweeps what the kill left.
            FPKremoveLeftoverTemps(home().string(), 3);
            EXPECT_TRUE(leftovers(home()).empty()) << describe(c);
            continue;
        }
        EXPECT_TRUE(leftovers(home()).empty()) << describe(c);
        if (c.newFileStays) continue;
        EXPECT_NE(said.find("Global save ZN4P_gbl.dat not written"), std::string::npos) << describe(c) << said;
        // The fault goes: the next due check writes the marks that waited, once.
        const int32_t writes = SAVglobalFileWrites();
        SAVflushReadMarksIfDue();  // within the second since the try: not yet
        EXPECT_EQ(SAVglobalFileWrites(), writes) << describe(c);
        gMs += 1000;
        SAVflushReadMarksIfDue();
        EXPECT_EQ(SAVglobalFileWrites(), writes + 1) << describe(c);
        EXPECT_EQ(markWord(testkit::readFile(file)), 0x82u) << describe(c) << ": the waiting mark is written";
        SAVflushReadMarksIfDue();
        gMs += 1000;
        SAVflushReadMarksIfDue();
        EXPECT_EQ(SAVglobalFileWrites(), writes + 1) << describe(c) << ": nothing waits any more";
    }
}

TEST_F(WriteFaults, AFailedSlotSaveLeavesTheOldSaveAndTellsThePlayer) {
    const std::filesystem::path file = home() / "Save" / "ZN4P_s03.dat";
    for (const Case& c : cases()) {
        std::filesystem::remove(file);
        gSave.snapshot.bytes.fill(0x11);
        ASSERT_EQ(SAVwriteSlot(3), 1) << describe(c);
        const std::string before = testkit::readFile(file);
        ASSERT_EQ(before.size(), kSlotFileSize);
        gSave.snapshot.bytes.fill(0x22);
        const size_t boxes = hh->answers->shown().size();
        const int32_t r = faulted(c, [] { return SAVwriteSlot(3); });
        const std::string after = testkit::readFile(file);
        SaveSnapshot back;
        SaveTime t{};
        const bool read = SAVreadSlot(3, back, t);
        ASSERT_TRUE(read) << describe(c) << ": the file is whole";
        if (c.newFileStays) {
            EXPECT_EQ(back.bytes[0], 0x22) << describe(c);
            if (!killed(c)) {
                EXPECT_EQ(r, 1) << describe(c);
            }
        } else {
            EXPECT_EQ(after, before) << describe(c) << ": the old save is whole";
            EXPECT_EQ(back.bytes[0], 0x11) << describe(c);
            if (!killed(c)) {
                EXPECT_EQ(r, 0) << describe(c);
                ASSERT_EQ(hh->answers->shown().size(), boxes + 1) << describe(c) << ": the player is told";
                EXPECT_NE(hh->answers->shown().back().text.find("could not be saved"), std::string::npos)
                    << hh->answers->shown().back().text;
            }
        }
        if (killed(c)) FPKremoveLeftoverTemps(home().string(), 3);
        EXPECT_TRUE(leftovers(home()).empty()) << describe(c);
    }
}

namespace {

int gCount = 0, gNth = 0;

// The fault of a case at the nth call of its step only: the taking-in's writes come one after
// another (the home's probe, the mark, each save, the cache's probe).
int injectNth(WriteStep step) {
    if (step != gStep || ++gCount != gNth) return 0;
    switch (gFault) {
        case Fault::KillBeforeRename:
        case Fault::KillAfterRename: _exit(0);
        default: return gError;
    }
}

}  // namespace

// The home's making and the taking-in of the saves a game folder came with, under a fault at
// each step of each of their writes and a kill before and after each rename: the home holds
// the game's saves whole or none of them (and then no save is kept this run), the game folder
// is never changed, and the next start takes them in whole.
TEST_F(WriteFaults, TheTakingInOfAGamesSavesIsWholeOrNoneAndDoneAtTheNextStart) {
    namespace fs = std::filesystem;
    std::string slot(kSlotFileSize, '\x33'), global(kGlobalFileSize, '\x44');
    testkit::writeFile(game / "Save" / "ZN4P_s00.dat", slot);
    testkit::writeFile(game / "ZN4P_gbl.dat", global);
    const fs::path h = home();
    struct NthCase {
        WriteStep step;
        Fault fault;
        int nth;
    };
    std::vector<NthCase> nth;
    for (const WriteStep s : {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename,
                              WriteStep::MakeFolder})
        for (int n = 1; n <= 5; ++n) nth.push_back({s, Fault::Error, n});
    for (int n = 1; n <= 3; ++n) {
        nth.push_back({WriteStep::Rename, Fault::KillBeforeRename, n});
        nth.push_back({WriteStep::FolderSync, Fault::KillAfterRename, n});
    }
    const auto whole = [&](const fs::path& at) {
        return fs::exists(at / "Save" / "ZN4P_s00.dat") && testkit::readFile(at / "Save" / "ZN4P_s00.dat") == slot &&
               fs::exists(at / "ZN4P_gbl.dat") && testkit::readFile(at / "ZN4P_gbl.dat") == global;
    };
    for (const NthCase& c : nth) {
        const std::string what = std::string(FPKwriteStepName(c.step)) + " #" + std::to_string(c.nth) +
                                 (c.fault == Fault::Error ? " fails" : " is killed");
        SCOPED_TRACE(what);
        fs::remove_all(h);
        gStep = c.step;
        gFault = c.fault;
        gError = EIO;
        gCount = 0;
        gNth = c.nth;
        if (c.fault == Fault::Error) {
            FPKsetWriteFault(injectNth);
            FPKinitSaveFolder();
            FPKsetWriteFault(nullptr);
            const bool anySlot = fs::exists(h / "Save" / "ZN4P_s00.dat"), anyGlobal = fs::exists(h / "ZN4P_gbl.dat");
            EXPECT_EQ(anySlot, anyGlobal) << "all or none";
            EXPECT_TRUE(whole(h) || FPKsaveRoot().empty()) << "what was taken in is whole, or no save is kept";
            EXPECT_TRUE(whole(h) || (!anySlot && !anyGlobal));
        } else {
            const pid_t child = fork();
            if (child == 0) {
                FPKsetWriteFault(injectNth);
                FPKinitSaveFolder();
                _exit(1);  // the kill did not come
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the kill did not come";
        }
        EXPECT_EQ(testkit::readFile(game / "Save" / "ZN4P_s00.dat"), slot) << "the game folder is never written";
        EXPECT_EQ(testkit::readFile(game / "ZN4P_gbl.dat"), global);
        // The next start, without the fault.
        FPKinitSaveFolder();
        EXPECT_EQ(FPKsaveRoot(), h.string());
        EXPECT_TRUE(whole(h)) << "the next start takes them in";
        EXPECT_TRUE(leftovers(h).empty());
        EXPECT_FALSE(fs::exists(h / ".gsx-taking-in"));
    }
}

namespace {

bool gSpent = false, gNextFile = false;
// The case's fault, for the first file written only (a short write cuts every write of it).
int injectOnce(WriteStep step) {
    if (gSpent && step == WriteStep::Create) gNextFile = true;
    if (gNextFile || (gSpent && gFault != Fault::ShortWrite)) return 0;
    const int r = inject(step);
    gSpent = gSpent || r != 0;
    return r;
}

}  // namespace

// The record of the module a slot save refers to is written before the slot: when that write
// meets the fault the save is not made, the player is told as for any failed save, and the
// old slot save stays whole.
TEST_F(WriteFaults, ARecordThatCannotBeWrittenLeavesTheOldSaveAndTellsThePlayer) {
    const std::filesystem::path file = home() / "Save" / "ZN4P_s03.dat";
    int mark = 0;
    for (const Case& c : cases()) {
        std::filesystem::remove(file);
        // Each save is made in a module image of its own, whose record is written first.
        const auto saveScript = [&] {
            return "IPageStart 1\n@1 = " + std::to_string(++mark) + "\nISave 3\nWait 100\n";
        };
        script(saveScript());
        ASSERT_EQ(frames(1), 1) << describe(c);
        const std::string before = testkit::readFile(file);
        ASSERT_EQ(before.size(), kSlotFileSize) << describe(c);
        const size_t boxes = hh->answers->shown().size();
        gStep = c.step;
        gFault = c.fault;
        gError = c.error;
        gSpent = gNextFile = false;
        script(saveScript());
        // Compiled and with no marks waiting, the save's first write is its record.
        ASSERT_NE(SCRslot(SCRloadScript(-1, name)), nullptr);
        SAVflushReadMarks();
        if (killed(c)) {
            const pid_t child = fork();
            if (child == 0) {
                FPKsetWriteFault(injectOnce);
                frames(1);
                _exit(1);  // the kill did not come
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(c) << ": the kill did not come";
            FPKremoveLeftoverTemps(home().string(), 3);
        } else {
            FPKsetWriteFault(injectOnce);
            frames(1);
            FPKsetWriteFault(nullptr);
            EXPECT_TRUE(gSpent) << describe(c);
        }
        SaveSnapshot back;
        SaveTime t{};
        ASSERT_TRUE(SAVreadSlot(3, back, t)) << describe(c) << ": the file is whole";
        if (c.newFileStays && !killed(c)) {
            // The record was written after all (only its folder's flush failed): so is the save.
            EXPECT_TRUE(testkit::readFile(file) != before) << describe(c);
            EXPECT_EQ(hh->answers->shown().size(), boxes) << describe(c);
        } else {
            EXPECT_TRUE(testkit::readFile(file) == before) << describe(c) << ": the old save is whole";
            if (!killed(c)) {
                ASSERT_EQ(hh->answers->shown().size(), boxes + 1) << describe(c) << ": the player is told";
                EXPECT_NE(hh->answers->shown().back().text.find("could not be saved"), std::string::npos)
                    << hh->answers->shown().back().text;
            }
        }
        EXPECT_TRUE(leftovers(home()).empty()) << describe(c);
    }
}
