#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files/save_folder.h"
#include "save/global_save.h"
#include "save_fixture.h"

using SaveFolder = SaveVm;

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
