// A game folder that cannot be written keeps its saves in the data home, under a folder named
// after the game folder; a game folder name of any length leaves room for that folder's hash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/cp932.h"
#include "testkit/game_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kIdle = ":idle\nWait 1\nJump \"idle\"\n";

// 80 Japanese characters: 240 bytes in UTF-8, a legal name on Windows and here.
std::string longJapaneseName() {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "長";
    return s;
}

TEST(E2eSaveFolder, AReadOnlyGameFolderWithALongJapaneseNameKeepsItsSaves) {
    testkit::TempDir top, data, scratch;
    const fs::path game = top / longJapaneseName();
    fs::create_directories(game);
    std::string prefix =
        "XDG_DATA_HOME='" + data.path().string() + "' GSX_LOCK_DIR='" + scratch.path().string() + "' GSX_DEBUG_OUT=1 ";
    if (::geteuid() == 0) {
        // File modes do not stop root: the runs are nobody's, and the game folder stays root's.
        for (const fs::path& p : {data.path(), scratch.path()}) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups env " + prefix;
    }
    const auto play = [&](const std::string& script) {
        fs::permissions(game, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::remove_all(game / "ScrBin");
        testkit::writeFile(game / "_system.gks", script);
        if (::geteuid() != 0) fs::permissions(game, fs::perms::owner_read | fs::perms::owner_exec);
        return testkit::play(game, {.frames = 3, .prefix = prefix, .scratch = scratch.path()});
    };
    testkit::GameRun r = play(":start\nISave 0\nIFileChk 0, 100\n@1 = 1\n" + kIdle);
    fs::permissions(game, fs::perms::owner_all);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1], 1) << r.output;
    const std::string said = "The game folder cannot be written; saves are kept in ";
    const size_t at = r.output.find(said);
    ASSERT_NE(at, std::string::npos) << r.output;
    const fs::path kept = r.output.substr(at + said.size(), r.output.find('\n', at) - at - said.size());
    std::error_code ec;
    EXPECT_TRUE(fs::is_directory(kept, ec)) << "said before it exists: " << kept;
    EXPECT_LE(kept.filename().string().size(), 255u);
    EXPECT_EQ(kept.parent_path(), data.path() / "gsx");
    EXPECT_EQ(kept.filename().string().rfind(longJapaneseName().substr(0, 3 * 70), 0), 0u)
        << "named after the game folder, cut at a character: " << kept.filename();
    EXPECT_TRUE(gsx::isUtf8(kept.filename().string()));
    EXPECT_NE(r.vars[101], 0) << "the save is there to check\n" << r.output;
    EXPECT_EQ(r.output.find("not written"), std::string::npos) << r.output;

    r = play(":start\nIFileChk 0, 100\n@1 = 1\n" + kIdle);
    fs::permissions(game, fs::perms::owner_all);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.vars[101], 0) << "the next run finds the save\n" << r.output;
    EXPECT_TRUE(fs::is_regular_file(kept / "Save" / "ZN4P_s00.dat", ec));
}

}  // namespace
