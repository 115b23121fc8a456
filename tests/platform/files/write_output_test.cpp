// A file the user names (a tool's output, a dump): replaced whole with the mode the umask
// gives, the umask never changed to read it, a device written as it stands, a folder refused, and a failed write that
// leaves the old file as it was and nothing beside it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/replace_file.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

WriteStep gFailAt = WriteStep::Create;
int failAt(WriteStep step) { return step == gFailAt ? EIO : 0; }

std::string write(const fs::path& p, const std::string& bytes) {
    return FPKwriteOutput(p.string(), bytes.data(), bytes.size());
}

bool onlyFile(const testkit::TempDir& d, const std::string& name) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(d.path())) n += e.path().filename() == name ? 1 : 100;
    return n == 1;
}

// The umask is the process's, shared by its threads: while a write runs, each change of it is
// seen by a file made at that instant, as another thread would make one.
std::string gProbeDir;
int gUmaskCalls = 0;
std::vector<mode_t> gProbeModes;

}  // namespace

extern "C" mode_t umask(mode_t mask) noexcept {
    static const auto real = reinterpret_cast<mode_t (*)(mode_t)>(::dlsym(RTLD_NEXT, "umask"));
    const mode_t was = real(mask);
    if (!gProbeDir.empty()) {
        ++gUmaskCalls;
        const std::string probe = gProbeDir + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0) gProbeModes.push_back(st.st_mode & 0777);
        if (fd >= 0) ::close(fd);
        ::unlink(probe.c_str());
    }
    return was;
}

namespace {

TEST(WriteOutput, ReplacesWholeWithTheUmasksModeAndNeverChangesTheUmask) {
    struct Case {
        mode_t umask, want;
    };
    for (const Case c : {Case{022, 0644}, Case{027, 0640}, Case{077, 0600}, Case{002, 0664}}) {
        SCOPED_TRACE(c.umask);
        testkit::TempDir d, probes;
        const mode_t was = ::umask(c.umask);
        gProbeDir = probes.path().string();
        gUmaskCalls = 0;
        gProbeModes.clear();
        EXPECT_EQ(write(d / "out.bin", "first"), "");
        EXPECT_EQ(write(d / "out.bin", "second"), "");
        gProbeDir.clear();
        ::umask(was);
        EXPECT_EQ(gUmaskCalls, 0);
        for (const mode_t m : gProbeModes) EXPECT_EQ(m, c.want) << "a file made meanwhile";
        EXPECT_EQ(testkit::readFile(d / "out.bin"), "second");
        struct stat st {};
        ASSERT_EQ(::stat((d / "out.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.want);
        EXPECT_TRUE(onlyFile(d, "out.bin"));
    }
}

TEST(WriteOutput, DevicesAndFoldersAreNotReplaced) {
    testkit::TempDir d;
    EXPECT_EQ(write("/dev/null", "anything"), "");
    EXPECT_EQ(write("/dev/full", "anything"), "cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));
    fs::create_directory(d / "folder");
    EXPECT_EQ(write(d / "folder", "x"), "cannot write " + (d / "folder").string() + ": it is a folder");
    EXPECT_EQ(write(d.path().string() + "/", "x"), "cannot write " + d.path().string() + "/: it is a folder");
    EXPECT_NE(write(d / "missing" / "x", "x").find("cannot write "), std::string::npos);
}

TEST(WriteOutput, AFailedStepLeavesTheOldFile) {
    for (const WriteStep step :
         {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        testkit::TempDir d;
        testkit::writeFile(d / "out.bin", "old");
        gFailAt = step;
        FPKsetWriteFault(failAt);
        const std::string why = write(d / "out.bin", "new contents");
        FPKsetWriteFault(nullptr);
        EXPECT_EQ(why, "cannot write " + (d / "out.bin").string() + ": " + std::strerror(EIO))
            << FPKwriteStepName(step);
        EXPECT_EQ(testkit::readFile(d / "out.bin"), "old") << FPKwriteStepName(step);
        EXPECT_TRUE(onlyFile(d, "out.bin")) << FPKwriteStepName(step);
    }
}

}  // namespace
