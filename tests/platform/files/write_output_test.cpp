// A file the user names (a tool's output, a dump): replaced whole with the mode the umask
// gives, a device written as it stands, a folder refused, and a failed write that leaves
// the old file as it was and nothing beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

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

TEST(WriteOutput, ReplacesWholeWithTheUmasksMode) {
    testkit::TempDir d;
    const mode_t was = ::umask(027);
    EXPECT_EQ(write(d / "out.bin", "first"), "");
    EXPECT_EQ(write(d / "out.bin", "second"), "");
    ::umask(was);
    EXPECT_EQ(testkit::readFile(d / "out.bin"), "second");
    struct stat st {};
    ASSERT_EQ(::stat((d / "out.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(onlyFile(d, "out.bin"));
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
