// Every write the runtime makes stays inside its folder, even where a folder or a file on the
// way is a link that leads out.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "files_fixture.h"
#include "platform/files/save_folder.h"

namespace {

using Writes = GameFolder;
namespace fs = std::filesystem;

bool emptyFolder(const fs::path& p) { return fs::is_empty(p); }

TEST_F(Writes, FilesAndFoldersAreNotWrittenThroughALinkThatLeadsOut) {
    testkit::TempDir outside;
    fs::create_directory_symlink(outside.path(), dir / "ScrBin");
    FPKsave("ScrBin\\a.gkx", "gkx", 3);
    EXPECT_EQ(gFileError, kFileCreateFailed);
    EXPECT_EQ(FPKmakeDirs("ScrBin\\sub\\a.gkx"), 0);
    EXPECT_EQ(FPKmakeDirs("ScrBin\\"), 0);
    EXPECT_TRUE(emptyFolder(outside.path()));

    // One level further down: a real folder holding the link.
    fs::create_directories(dir / "data");
    fs::create_directory_symlink(outside.path(), dir / "data" / "out");
    FPKsave("data\\out\\x.dat", "x", 1);
    EXPECT_EQ(gFileError, kFileCreateFailed);
    EXPECT_EQ(FPKmakeDirs("data\\out\\deeper\\x.dat"), 0);
    EXPECT_TRUE(emptyFolder(outside.path()));

    // A link that stays inside the game folder is followed as before.
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "alias");
    FPKsave("alias\\y.dat", "y", 1);
    EXPECT_EQ(gFileError, kFileOk);
    EXPECT_EQ(testkit::readFile(dir / "real" / "y.dat"), "y");
    EXPECT_EQ(FPKmakeDirs("alias\\sub\\z.dat"), 1);
    EXPECT_TRUE(fs::is_directory(dir / "real" / "sub"));
}

TEST_F(Writes, AFileThatIsALinkIsReplacedNotWrittenThrough) {
    testkit::TempDir outside;
    testkit::writeFile(outside / "victim.txt", "keep");
    fs::create_directories(dir / "ScrBin");
    fs::create_symlink(outside / "victim.txt", dir / "ScrBin" / "a.gkx");
    FPKsave("ScrBin\\a.gkx", "gkx", 3);
    EXPECT_EQ(gFileError, kFileOk);
    EXPECT_EQ(testkit::readFile(outside / "victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "ScrBin" / "a.gkx"));
    EXPECT_EQ(testkit::readFile(dir / "ScrBin" / "a.gkx"), "gkx");
}

TEST_F(Writes, SavesAreNotWrittenMovedOrRemovedThroughALinkThatLeadsOut) {
    testkit::TempDir outside;
    testkit::writeFile(outside / "s.dat", "old");
    fs::create_directory_symlink(outside.path(), dir / "Save");
    FPKinitSaveFolder();
    ASSERT_EQ(fs::canonical(FPKsaveRoot()), fs::canonical(dir.path()));
    const char data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(FPKwriteSave("Save\\s.dat", data, 4, false));
    EXPECT_FALSE(FPKwriteSave("Save\\sub\\s.dat", data, 4, true));
    EXPECT_EQ(FPKkeepCopy("Save\\s.dat", ".bak"), KeepCopy::Failed);
    EXPECT_FALSE(FPKremoveSave("Save\\s.dat"));
    EXPECT_EQ(testkit::readFile(outside / "s.dat"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(FPKwriteSave("Other\\s.dat", data, 4, true));
    EXPECT_EQ(fs::file_size(dir / "Other" / "s.dat"), 4u);
}

}  // namespace
