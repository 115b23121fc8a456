// Every write stays inside its folder, even where a folder or a file on the way is a link that
// leads out; a link in the game's home leads only to a folder of the player's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "files_fixture.h"
#include "platform/files/loose_files.h"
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

// A link inside the game's home (a Save/ moved to another disk) is followed to a folder of the
// player's own; through one to a folder anyone may write nothing is written, moved or removed,
// and the refusal says why.
TEST_F(Writes, ALinkInTheHomeIsFollowedOnlyToAFolderOfThePlayersOwn) {
    testkit::TempDir own, shared;
    fs::permissions(shared.path(), fs::perms::all);
    testkit::writeFile(shared / "s.dat", "old");
    FPKinitSaveFolder();
    const fs::path home = FPKsaveRoot();
    ASSERT_FALSE(home.empty());
    fs::create_directory_symlink(shared.path(), home / "Save");
    const char data[4] = {1, 2, 3, 4};
    WriteResult why;
    EXPECT_FALSE(FPKwriteSave("Save\\s.dat", data, 4, false, &why));
    EXPECT_EQ(FPKwriteFailText(why), "a link in the game's home leads to a folder that is not the player's own");
    EXPECT_FALSE(FPKwriteSave("Save\\sub\\s.dat", data, 4, true));
    EXPECT_EQ(FPKkeepCopy("Save\\s.dat", ".bak"), KeepCopy::Failed);
    EXPECT_FALSE(FPKremoveSave("Save\\s.dat"));
    EXPECT_EQ(testkit::readFile(shared / "s.dat"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(shared.path()), fs::directory_iterator()), 1);
    fs::remove(home / "Save");
    fs::create_directory_symlink(own.path(), home / "Save");
    FPKforgetAllFolders();
    EXPECT_TRUE(FPKwriteSave("Save\\s.dat", data, 4, false));
    EXPECT_EQ(fs::file_size(own / "s.dat"), 4u);
    EXPECT_FALSE(fs::exists(dir / "Save"));
}

}  // namespace
