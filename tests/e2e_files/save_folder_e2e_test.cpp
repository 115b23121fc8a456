// One home per player and game: the saves and the global save of a game live in the player's
// data folder, under a folder named by the game's identity, whoever may write the game folder
// today; nothing is ever written into the game folder. Each row plays a game as players do and
// reads back what the next start finds. Rows that need a second account run as nobody (and
// are skipped when the tests are not root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/cp932.h"
#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

namespace fs = std::filesystem;

using testkit::kIdle;
constexpr uid_t kNobody = 65534;

// Reads slot 0's @10 into @2000 (-1 when there is no slot 0) and global flag 7 into @2001;
// then, when value is not 0, saves @10 = value into slot 0 and sets flag 7 to flag.
std::string script(int value, int flag) {
    std::string s = ":start\nILoadGbl\n@2000 = -1\nILoadReg 2000, 0, 10, 1\nIGblFlgGet 2001, 7\n";
    if (value != 0)
        s += "@10 = " + std::to_string(value) + "\nIChgSaveReg 10, 1\nISave 0\nIGblFlgSet 7, " + std::to_string(flag) +
             "\n";
    return s + "@1 = 1\n" + kIdle;
}

// A player: the account the runs are made as and the environment they see.
struct Player {
    uid_t uid = ::getuid();
    std::map<std::string, std::string> env;  // "" unsets
    fs::path lock;                           // a lock folder of its own
    // The prefix of a run as this player.
    std::string prefix() const {
        std::string p = uid == ::getuid() ? "env "
                                          : "setpriv --reuid=" + std::to_string(uid) +
                                                " --regid=" + std::to_string(uid) + " --clear-groups env ";
        for (const auto& [k, v] : env)
            if (v.empty()) p += "-u " + k + " ";
        for (const auto& [k, v] : env)
            if (!v.empty()) p += k + "='" + v + "' ";
        return p + "GSX_LOCK_DIR='" + lock.string() + "' ";
    }
};

// The game folder's contents, name and bytes, to see that nothing was written there.
std::map<std::string, std::string> contents(const fs::path& game) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(game))
        out[fs::relative(e.path(), game).string()] = e.is_regular_file() ? testkit::readFile(e.path()) : "/";
    return out;
}

class Homes : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(game / "game");
        // Open to the second account: it passes through and writes its dumps and locks.
        for (const testkit::TempDir* d : {&game, &homes, &scratch})
            fs::permissions(d->path(), fs::perms::all | fs::perms::sticky_bit);
    }
    fs::path folder() const { return game / "game"; }
    // A player of this test's own: an account (this one, or nobody) and folders of its own.
    Player player(uid_t uid, const std::string& name) {
        const fs::path h = homes / name;
        for (const char* sub : {"data", "cache", "lock"}) fs::create_directories(h / sub);
        for (const fs::path& f : {h, h / "data", h / "cache", h / "lock"})
            if (uid != ::getuid() && ::lchown(f.c_str(), uid, uid) != 0) ADD_FAILURE() << "cannot chown " << f;
        Player p;
        p.uid = uid;
        p.lock = h / "lock";
        p.env = {
            {"HOME", h.string()}, {"XDG_DATA_HOME", (h / "data").string()}, {"XDG_CACHE_HOME", (h / "cache").string()}};
        return p;
    }
    // Plays the game at path with script(value, flag) as p; @2000 and @2001 after it, or why not.
    std::string play(const Player& p, const fs::path& path, int value, int flag, std::string* output = nullptr) {
        // The script is the game's: written as the one who owns the folder.
        const auto perms = fs::status(folder()).permissions();
        fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add);
        testkit::writeFile(folder() / "_system.gks", script(value, flag));
        fs::permissions(folder(), perms);
        const testkit::GameRun r = testkit::play(path, {.frames = 3, .prefix = p.prefix(), .scratch = scratch.path()});
        if (output) *output = r.output;
        if (r.status != 0 || r.vars[1] != 1) return "the run failed: " + r.output;
        return std::to_string(r.vars[2000]) + " " + std::to_string(r.vars[2001]);
    }
    void readOnly(bool on) {
        fs::permissions(folder(), on ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                     : fs::perms::all);
    }
    testkit::TempDir game, homes, scratch;
};

bool root() { return ::geteuid() == 0; }

// A game folder read-only at one start, writable at the next and read-only again: every start
// finds the saves of the one before.
TEST_F(Homes, AFolderWritableOrNotKeepsOneHome) {
    // As root the folder's modes stop no one: the runs are nobody's, who can write it only when
    // it is open to all.
    const Player p = player(root() ? kNobody : ::getuid(), "p");
    readOnly(false);
    EXPECT_EQ(play(p, folder(), 1, 0), "-1 0");
    readOnly(true);
    EXPECT_EQ(play(p, folder(), 2, 1), "1 0");
    readOnly(false);
    EXPECT_EQ(play(p, folder(), 0, 0), "2 1") << "the writable folder's start found the read-only one's saves";
    readOnly(true);
    EXPECT_EQ(play(p, folder(), 0, 0), "2 1");
    readOnly(false);
    EXPECT_FALSE(fs::exists(folder() / "Save"));
    EXPECT_FALSE(fs::exists(folder() / "ZN4P_gbl.dat"));
    EXPECT_FALSE(fs::exists(folder() / "ScrBin"));
}

// Root plays an installed game: nothing is written under it, and another account that never
// played sees nothing of root's; each of two players keeps saves of their own.
TEST_F(Homes, TwoPlayersOfAnInstalledGameKeepTheirOwnSaves) {
    if (!root()) GTEST_SKIP() << "a second account needs root";
    readOnly(true);  // as installed: root's, 0755
    const auto before = contents(folder());
    const Player admin = player(0, "root"), other = player(kNobody, "nobody");
    EXPECT_EQ(play(admin, folder(), 5, 1), "-1 0");
    EXPECT_EQ(contents(folder()).size(), before.size() + 1) << "only the test's own script is new";
    EXPECT_FALSE(fs::exists(folder() / "Save"));
    EXPECT_FALSE(fs::exists(folder() / "ZN4P_gbl.dat"));
    EXPECT_FALSE(fs::exists(folder() / "ScrBin"));
    EXPECT_EQ(play(other, folder(), 0, 0), "-1 0") << "the other account sees root's save";
    EXPECT_EQ(play(other, folder(), 6, 0), "-1 0");
    EXPECT_EQ(play(admin, folder(), 0, 0), "5 1");
    EXPECT_EQ(play(other, folder(), 0, 0), "6 0");
}

// HOME unset, a file or a folder the player cannot write: the account's home decides, here
// one (nobody's) that does not exist. No save can be kept, the player is told why, and nothing
// is made where anyone else would find it.
TEST_F(Homes, HomeUnsetAFileOrUnwritableLeaksNoSave) {
    if (!root()) GTEST_SKIP() << "an account without a home needs root";
    readOnly(true);
    const fs::path file = homes / "a-file";
    testkit::writeFile(file, "x");
    const fs::path unwritable = homes / "unwritable";
    fs::create_directories(unwritable);  // root's
    const Player nobody = player(kNobody, "nobody");
    for (const char* home : {"", "file", "unwritable"}) {
        SCOPED_TRACE(home);
        Player p = nobody;
        p.env = {{"HOME", std::string(home) == "file"         ? file.string()
                          : std::string(home) == "unwritable" ? unwritable.string()
                                                              : ""},
                 {"XDG_DATA_HOME", ""},
                 {"XDG_CACHE_HOME", ""}};
        std::string out;
        EXPECT_EQ(play(p, folder(), 3, 1, &out), "-1 0");
        EXPECT_NE(out.find("no save can be kept"), std::string::npos) << out;
        EXPECT_EQ(play(p, folder(), 0, 0), "-1 0");
        const fs::path leaked = fs::path("/tmp/.local/share/gsx") / fs::path(testkit::saveHome(folder())).filename();
        EXPECT_FALSE(fs::exists(leaked)) << leaked;
        std::error_code ec;
        fs::remove_all(leaked, ec);
    }
    EXPECT_FALSE(fs::exists(folder() / "Save"));
    EXPECT_FALSE(fs::exists(folder() / "ZN4P_gbl.dat"));
}

// The game reached through a link is the same game: one home.
TEST_F(Homes, TheGameByTwoPathsHasOneHome) {
    const Player p = player(root() ? kNobody : ::getuid(), "p");
    fs::create_directory_symlink(folder(), game / "link");
    readOnly(true);
    EXPECT_EQ(play(p, game / "link", 4, 1), "-1 0");
    EXPECT_EQ(play(p, folder(), 0, 0), "4 1") << "the real folder's start found the link's saves";
    readOnly(false);
}

// Save/ in the home a link to another folder of the player's (another disk, a synced folder):
// the saves go there and come back.
TEST_F(Homes, ASaveFolderLinkedToThePlayersOwnFolderIsFollowed) {
    const Player p = player(root() ? kNobody : ::getuid(), "p");
    readOnly(true);
    const fs::path data = p.env.at("XDG_DATA_HOME");
    const fs::path synced = homes / "p" / "synced";
    fs::create_directories(synced);
    if (root() && ::chown(synced.c_str(), kNobody, kNobody) != 0) FAIL() << "cannot chown";
    // Where the home lies (the same for this version and the one before, for a folder without links).
    const fs::path home = data / "gsx" / fs::path(testkit::saveHome(folder())).filename();
    fs::create_directories(home);
    fs::create_directory_symlink(synced, home / "Save");
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (root() && ::lchown(e.path().c_str(), kNobody, kNobody) != 0) FAIL() << "cannot chown";
    if (root() && ::lchown(data.c_str(), kNobody, kNobody) != 0) FAIL() << "cannot chown";
    std::string out;
    EXPECT_EQ(play(p, folder(), 7, 1, &out), "-1 0");
    EXPECT_EQ(out.find("could not be saved"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_regular_file(synced / "ZN4P_s00.dat")) << out;
    EXPECT_EQ(play(p, folder(), 0, 0), "7 1");
    readOnly(false);
}

// A game copied from Windows with its saves: they are taken in at the first start, play on,
// and are never written there; saves put in the game folder later are not taken in again.
TEST_F(Homes, AGamesOwnSavesAreTakenInOnceAndNeverWrittenBack) {
    const Player first = player(::getuid(), "first"), p = player(::getuid(), "p");
    readOnly(false);
    // Saves made elsewhere, as Windows had them: copied into the game folder.
    EXPECT_EQ(play(first, folder(), 8, 1), "-1 0");
    const fs::path made =
        fs::path(first.env.at("XDG_DATA_HOME")) / "gsx" / fs::path(testkit::saveHome(folder())).filename();
    fs::create_directories(folder() / "Save");
    fs::copy_file(made / "Save" / "ZN4P_s00.dat", folder() / "Save" / "ZN4P_s00.dat");
    fs::copy_file(made / "ZN4P_gbl.dat", folder() / "ZN4P_gbl.dat");
    testkit::writeFile(folder() / "_system.gks", script(0, 0));
    const auto before = contents(folder());
    EXPECT_EQ(play(p, folder(), 9, 0), "8 1") << "the game's own saves are read";
    EXPECT_EQ(play(p, folder(), 0, 0), "9 0") << "and played on";
    testkit::writeFile(folder() / "_system.gks", script(0, 0));
    EXPECT_EQ(contents(folder()), before) << "nothing is written into the game folder";
    // Another save copied in later is not taken in: the home is the player's now.
    fs::remove(folder() / "ZN4P_gbl.dat");
    EXPECT_EQ(play(p, folder(), 0, 0), "9 0");
}

// A game folder of a long Japanese name: its home is named after it, cut at a character so
// that the name fits 255 bytes with the hash; `gsx --where` says where it is.
TEST_F(Homes, AGameOfALongJapaneseNameHasAHomeNamedAfterIt) {
    std::string name;
    for (int i = 0; i < 80; ++i) name += "長";
    const fs::path g = game / name;
    fs::create_directories(g);
    testkit::writeFile(g / "_system.gks", script(1, 1));
    const Player p = player(::getuid(), "p");
    const testkit::RunResult where =
        testkit::run(p.prefix() + "'" + testkit::builtProgram("gsx").string() + "' --where '" + g.string() + "'");
    ASSERT_EQ(where.status, 0) << where.output;
    const fs::path data = where.output.substr(0, where.output.find('\n'));
    EXPECT_EQ(data.parent_path(), fs::path(p.env.at("XDG_DATA_HOME")) / "gsx");
    EXPECT_LE(data.filename().string().size(), 255u);
    EXPECT_EQ(data.filename().string().rfind(name.substr(0, 3 * 70), 0), 0u) << data.filename();
    EXPECT_TRUE(gsx::isUtf8(data.filename().string()));
    const testkit::GameRun r = testkit::play(g, {.frames = 3, .prefix = p.prefix(), .scratch = scratch.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(data / "Save" / "ZN4P_s00.dat")) << r.output;
    EXPECT_FALSE(fs::exists(g / "Save"));
}

}  // namespace
