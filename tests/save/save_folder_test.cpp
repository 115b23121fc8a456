#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "common/le.h"
#include "platform/files/save_folder.h"
#include "platform/system/account_home.h"
#include "save/global_save.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/snapshot.h"
#include "save_fixture.h"

using SaveFolder = SaveVm;

namespace {

// A hang guard for reads of a named pipe: when the test has not finished after a generous
// while, it keeps opening the pipe for writing, which lets a reader blocked on it go on;
// fired says so.
class PipeGuard {
public:
    explicit PipeGuard(std::filesystem::path pipe) : pipe_(std::move(pipe)), thread_([this] { watch(); }) {}
    ~PipeGuard() {
        {
            std::lock_guard<std::mutex> l(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    void watch() {
        std::unique_lock<std::mutex> l(m_);
        if (cv_.wait_for(l, std::chrono::seconds(20), [this] { return done_; })) return;
        fired_ = true;
        // Opening for writing succeeds only while someone waits to read: tried until done.
        do {
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        } while (!cv_.wait_for(l, std::chrono::milliseconds(100), [this] { return done_; }));
    }
    std::filesystem::path pipe_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace

TEST_F(SaveFolder, SavesGoToTheGamesHomeNeverTheGameFolder) {
    EXPECT_EQ(std::filesystem::path(FPKsaveRoot()), testkit::saveHome(game.path()));
    ASSERT_TRUE(FPKwriteSave("Save\\a.dat", "abc", 3, true));
    EXPECT_EQ(testkit::readFile(home() / "Save" / "a.dat"), "abc");
    // A file already there in another case is replaced in its own case.
    ASSERT_TRUE(FPKwriteSave("save\\A.DAT", "de", 2, false));
    EXPECT_EQ(testkit::readFile(home() / "Save" / "a.dat"), "de");
    EXPECT_FALSE(FPKwriteSave("New\\b.dat", "x", 1, false));  // no folder made unasked
    EXPECT_FALSE(FPKwriteSave("..\\b.dat", "x", 1, true));
    uint8_t buf[3];
    EXPECT_EQ(FPKreadSave("Save\\a.dat", buf, 3), SaveRead::WrongSize);
    EXPECT_EQ(FPKreadSave("Save\\a.dat", buf, 2), SaveRead::Ok);
    EXPECT_EQ(FPKreadSave("Save\\none.dat", buf, 2), SaveRead::Missing);
    // No temporary file is left behind, and nothing is written into the game folder.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(home() / "Save")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(std::filesystem::exists(game / "Save"));
}

namespace {

namespace fs = std::filesystem;
constexpr const char* kSkip = "skip: ";

// Runs body in a forked child (which may drop its rights or mount what it likes without
// touching this process); what it returns comes back. A return starting with kSkip skips.
std::string inChild(const std::function<std::string()>& body) {
    int p[2];
    if (::pipe(p) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(p[0]);
        const std::string r = body();
        for (size_t at = 0; at < r.size();) {
            const ssize_t n = ::write(p[1], r.data() + at, r.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        ::_exit(0);
    }
    ::close(p[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "the child ended badly";
    return out;
}

}  // namespace

// The player's home folder as the account gives it, whatever HOME says: unset, a file, a
// folder that cannot be written, another's. The saves go under the account's home, nothing
// under /tmp, and a save made is found again.
TEST_F(SaveFolder, TheHomeIsFoundFromTheAccountWhateverHomeSays) {
    testkit::TempDir account, unwritable, other;
    testkit::writeFile(account / "plain", "x");
    const std::string r = inChild([&]() -> std::string {
        std::string bad;
        SYSsetAccountHome(account.path().string());
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CACHE_HOME");
        fs::permissions(unwritable.path(), fs::perms::owner_read | fs::perms::owner_exec);
        if (::getuid() == 0 && ::chown(other.path().c_str(), 65534, 65534) != 0) return "cannot give a folder away";
        const fs::path want = account.path() / ".local" / "share" / "gsx";
        const std::string plain = (account / "plain").string();
        enum Who { Anyone, NotRoot, Root };
        struct Row {
            const char* what;
            const char* home;  // nullptr: unset
            Who who;           // file modes do not stop root; only root can give a folder away
        } rows[] = {
            {"HOME unset", nullptr, Anyone},
            {"HOME a file", plain.c_str(), Anyone},
            {"HOME unwritable", unwritable.path().c_str(), NotRoot},
            {"HOME another's", other.path().c_str(), Root},
        };
        for (const Row& row : rows) {
            if ((row.who == NotRoot && ::getuid() == 0) || (row.who == Root && ::getuid() != 0)) continue;
            if (row.home) setenv("HOME", row.home, 1);
            else unsetenv("HOME");
            if (!SYSinitEnvironment(game.path().string())) return "no environment";
            const fs::path root = FPKsaveRoot();
            if (root.parent_path() != want) bad += std::string(row.what) + ": saves in " + root.string() + "\n";
            if (!FPKwriteSave("Save\\a.dat", "abc", 3, true) || !FPKsaveExists("Save\\a.dat"))
                bad += std::string(row.what) + ": the save is not kept\n";
            if (fs::exists("/tmp/.local/share/gsx/" + root.filename().string()))
                bad += std::string(row.what) + ": a home under /tmp\n";
        }
        if (fs::exists(game / "Save")) bad += "the game folder was written\n";
        return bad;
    });
    fs::permissions(unwritable.path(), fs::perms::owner_all);
    EXPECT_EQ(r, "");
}

// Anything but a regular file under a save's name counts as no save: a named pipe is not
// waited on, neither as a slot save nor as the global save.
TEST_F(SaveFolder, ANamedPipeCountsAsNoSave) {
    std::filesystem::create_directories(home() / "Save");
    const auto slot = home() / "Save" / "ZN4P_s00.dat", global = home() / "ZN4P_gbl.dat";
    ASSERT_EQ(::mkfifo(slot.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(global.c_str(), 0644), 0);
    {
        PipeGuard g1(slot), g2(global);
        run("@101 = 5\nIFileChk 0, 100\n@102 = 5\nILoadReg 102, 0, 0, 1\n");
        EXPECT_EQ(SAVreadGlobal(), 0);
        uint8_t buf[4];
        EXPECT_EQ(FPKreadSave("Save\\ZN4P_s00.dat", buf, 4), SaveRead::Missing);
        EXPECT_FALSE(g1.fired());
        EXPECT_FALSE(g2.fired());
    }
    EXPECT_EQ(var(101), 0);
    EXPECT_EQ(var(102), 5);
    EXPECT_TRUE(std::filesystem::is_fifo(slot));
    // The next write of the global save puts a real file in its place.
    gSave.global.on = 1;
    SAVsetGlobalFlag(4);
    EXPECT_TRUE(std::filesystem::is_regular_file(global));
    SAVglobalInit();
    EXPECT_EQ(SAVreadGlobal(), 1);
    EXPECT_FALSE(std::filesystem::exists(home() / "ZN4P_gbl.dat.bad"));
}

// A full disk (a small file system mounted over the save folder, in a child of its own): a
// write that does not fit leaves the save before it whole and no temporary file; the global
// save's change stays in memory and reaches the file with the next change that fits.
TEST_F(SaveFolder, AFullDiskLeavesTheLastSaveWhole) {
    fs::create_directories(home() / "Save");
    const std::string r = inChild([&]() -> std::string {
        const std::string save = (home() / "Save").string();
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", save.c_str(), "tmpfs", 0, "size=320k") != 0)
            return std::string(kSkip) + "mounting is not allowed here";
        std::string bad;
        const auto check = [&](bool ok, const char* what) {
            if (!ok) bad += std::string(what) + "\n";
        };
        gsx::writeLE32(&gSave.snapshot.bytes[snap::kVariables + 4 * 10], 1);
        check(SAVwriteSlot(3) == 1, "the first slot save fits");
        gsx::writeLE32(&gSave.snapshot.bytes[snap::kVariables + 4 * 10], 2);
        check(SAVwriteSlot(3) == 0, "the second does not");
        SaveSnapshot s;
        SaveTime t;
        check(SAVreadSlot(3, s, t) && SAVsnapshotVar(s, 10) == 1, "the first slot save is whole");
        gSave.saveNames[0].dir = "Save";
        gSave.global.on = 1;
        SAVsetGlobalValue(7, 1);
        check(fs::file_size(home() / "Save" / "ZN4P_gbl.dat") == kGlobalFileSize, "the global save fits");
        {
            const int fd = ::open((home() / "Save" / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const std::vector<char> block(4096, 'x');
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {}
            if (fd >= 0) ::close(fd);
        }
        SAVsetGlobalValue(7, 2);
        const std::string file = testkit::readFile(home() / "Save" / "ZN4P_gbl.dat");
        check(file.size() == kGlobalFileSize &&
                  gsx::readLE32s(reinterpret_cast<const uint8_t*>(file.data()) + kGlobalValuesAt + 28) == 1,
              "the global save on the full disk is the one before");
        check(SAVgetGlobalValue(7) == 2, "the change stays in memory");
        int entries = 0;
        for (const auto& e : fs::directory_iterator(home() / "Save")) entries += e.path().filename() != "filler";
        check(entries == 2, "no temporary file is left");
        fs::remove(home() / "Save" / "filler");
        SAVsetGlobalValue(8, 3);
        SAVglobalInit();
        check(SAVreadGlobal() == 1 && SAVgetGlobalValue(7) == 2 && SAVgetGlobalValue(8) == 3,
              "the next change writes both");
        return bad;
    });
    if (r.rfind(kSkip, 0) == 0) GTEST_SKIP() << r;
    EXPECT_EQ(r, "");
}
