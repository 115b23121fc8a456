#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/files/save_folder.h"
#include "save/global_save.h"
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

TEST_F(SaveFolder, GameFolderWhenWritable) {
    EXPECT_EQ(std::filesystem::path(FPKsaveRoot()), std::filesystem::path(game.path()).lexically_normal());
    ASSERT_TRUE(FPKwriteSave("Save\\a.dat", "abc", 3, true));
    EXPECT_EQ(testkit::readFile(game / "Save" / "a.dat"), "abc");
    // A file already there in another case is replaced in its own case.
    ASSERT_TRUE(FPKwriteSave("save\\A.DAT", "de", 2, false));
    EXPECT_EQ(testkit::readFile(game / "Save" / "a.dat"), "de");
    EXPECT_FALSE(FPKwriteSave("New\\b.dat", "x", 1, false));  // no folder made unasked
    EXPECT_FALSE(FPKwriteSave("..\\b.dat", "x", 1, true));
    uint8_t buf[3];
    EXPECT_EQ(FPKreadSave("Save\\a.dat", buf, 3), SaveRead::WrongSize);
    EXPECT_EQ(FPKreadSave("Save\\a.dat", buf, 2), SaveRead::Ok);
    EXPECT_EQ(FPKreadSave("Save\\none.dat", buf, 2), SaveRead::Missing);
    // No temporary file is left behind.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(game / "Save")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST_F(SaveFolder, DataHomeWhenTheGameFolderIsReadOnly) {
    std::filesystem::permissions(game.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(game.path().c_str(), W_OK) == 0) {
        std::filesystem::permissions(game.path(), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user writes read-only folders";
    }
    testkit::TempDir data;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
    const std::filesystem::path root = FPKsaveRoot();
    EXPECT_EQ(root.parent_path(), data.path() / "gsx");
    EXPECT_EQ(root.filename().string().rfind(game.path().filename().string() + "-", 0), 0u);
    gGlobalSaveOn = 1;
    SAVsetGlobalFlag(3);
    EXPECT_TRUE(std::filesystem::exists(root / "ZN4P_gbl.dat"));
    SAVglobalInit();
    EXPECT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVgetGlobalFlag(3), 1);
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::permissions(game.path(), std::filesystem::perms::owner_all);
}

// Anything but a regular file under a save's name counts as no save: a named pipe is not
// waited on, neither as a slot save nor as the global save.
TEST_F(SaveFolder, ANamedPipeCountsAsNoSave) {
    std::filesystem::create_directories(game / "Save");
    const auto slot = game / "Save" / "ZN4P_s00.dat", global = game / "ZN4P_gbl.dat";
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
    gGlobalSaveOn = 1;
    SAVsetGlobalFlag(4);
    EXPECT_TRUE(std::filesystem::is_regular_file(global));
    SAVglobalInit();
    EXPECT_EQ(SAVreadGlobal(), 1);
    EXPECT_FALSE(std::filesystem::exists(game / "ZN4P_gbl.dat.bad"));
}
