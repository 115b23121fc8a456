// The launcher's game list: which folders hold a game, the titles, the bundled games first,
// what is kept across starts and how a folder that went is shown.
#include "launcher/game_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "host/key_codes.h"
#include "launcher/bundled.h"
#include "launcher/folder_browser.h"
#include "launcher/game_folder.h"
#include "launcher/launch.h"
#include "launcher/launcher_state.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;
using launcher::checkFolder;
using launcher::GameList;
using testkit::TempDir;
using testkit::writeFile;

namespace {

// The default source gives no title, so a game made with it is listed under its folder's name.
void makeGame(const fs::path& dir, const std::string& source = ":start\nGameEnd 0\n") {
    writeFile(dir / "Script" / "_system.gks", source);
}

// Runs a check in a child process as an account that file modes bind (root reads anything):
// nobody, when the tests run as root. What it says on failure goes to standard error.
bool asPlayer(const std::function<bool()>& check) {
    // The check hands back a bool because a gtest expectation that fails in the child is recorded
    // in the child's memory, and the parent would never see it.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id has been given up, the process may no longer
        // change its group. A failure here exits with 9, which the parent counts as a failed
        // check, so the check never runs with root's rights by accident.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(9);
        // _exit skips the exit handlers and stream flushing inherited from the parent, which would
        // otherwise run a second time in the child.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal fails the check too: WIFEXITED is false for it, whatever the rest
    // of the status holds.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every folder from the scratch folder down open to the other account.
void openToAll(const fs::path& top) {
    // The walk passes over symbolic links because fs::permissions follows them and would change a
    // folder outside the scratch one. Only folders are opened; files keep their mode. A test that
    // locks a folder has to do it after this call, which would open it again.
    fs::permissions(top, fs::perms::all);
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms::all);
}

// Names match without regard to case, in the folder part as well as the file part. A script counts
// only at the top, in Script or, as .gkx, in ScrBin; a system or add-on pack counts on its own,
// while a graphics pack or a script under Save does not.
TEST(LauncherFolder, FindsTheStartScriptWhereStartUpWould) {
    struct Case {
        std::string file;  // made in the folder ("" makes nothing, "/" ending: a folder)
        bool isGame;
    } cases[] = {
        {"Script/_system.gks", true},   {"script/_SYSTEM.GKS", true},
        {"_system.gks", true},          {"ScrBin/_system.gkx", true},
        {"SCRBIN/_System.gkx", true},   {"ZN4P_Sys.fpk", true},
        {"zn4p_ad3.FPK", true},         {"", false},
        {"Graph/bg.png", false},        {"Script/other.gks", false},
        {"Script/_system.gks/", false}, {"ZN4P_Grp.fpk", false},
        {"Save/_system.gks", false},
    };
    for (const Case& c : cases) {
        TempDir d;
        // The emptiness test has to come first, since back() on an empty string is undefined. The
        // case ending in a slash makes a folder that bears the start script's name, which must not
        // pass for the script.
        if (!c.file.empty() && c.file.back() == '/') fs::create_directories(d / c.file);
        else if (!c.file.empty()) writeFile(d / c.file, "x");
        const launcher::FolderCheck r = checkFolder(d.path().string());
        EXPECT_EQ(r.isGame, c.isGame) << c.file;
        // The reason is empty exactly when the folder is a game, so a caller can show it without a
        // further test. A folder that is refused for its contents names the script that was looked
        // for.
        EXPECT_EQ(r.reason.empty(), c.isGame) << c.file << ": " << r.reason;
        if (!c.isGame) {
            EXPECT_NE(r.reason.find("_system.gks"), std::string::npos) << r.reason;
        }
    }
}

// A pipe where the start script would be is no game, and looking at it does not wait.
TEST(LauncherFolder, APipeAsTheStartScriptIsNoGameAndNothingWaits) {
    TempDir d;
    fs::create_directories(d / "Script");
    // Opening a pipe to read blocks until some process opens it to write, and none does here. If
    // checkFolder opened it that way, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo((d / "Script" / "_system.gks").c_str(), 0600), 0);
    const launcher::FolderCheck r = checkFolder(d.path().string());
    EXPECT_FALSE(r.isGame);
    EXPECT_NE(r.reason.find("_system.gks"), std::string::npos) << r.reason;
}

TEST(LauncherFolder, SaysWhyAPathIsNoGameFolder) {
    TempDir d;
    writeFile(d / "file", "x");
    EXPECT_EQ(checkFolder((d / "file").string()).reason, "It is a file, not a folder.");
    EXPECT_EQ(checkFolder((d / "gone").string()).reason, "The folder is not there.");
    EXPECT_FALSE(checkFolder((d / "gone").string()).isGame);
}

TEST(LauncherFolder, AFolderThatCannotBeReadSaysSo) {
    TempDir d;
    makeGame(d / "locked");
    openToAll(d.path());
    // This comes after openToAll, which would undo it. The folders above stay open, so the refusal
    // comes from this folder and not from the way to it.
    fs::permissions(d / "locked", fs::perms::none);
    EXPECT_TRUE(asPlayer([&] {
        const launcher::FolderCheck r = checkFolder((d / "locked").string());
        // Printed in the child, as this is the one way the reason it got can reach the test log.
        std::fprintf(stderr, "reason: %s\n", r.reason.c_str());
        return !r.isGame && r.reason == "The folder cannot be read: Permission denied.";
    }));
    // Opened again because an account other than root cannot list a folder with no permissions,
    // and so could not empty it when the scratch folder is cleared.
    fs::permissions(d / "locked", fs::perms::all);
}

// The title is the string last put in the register that SetAppInfo 0 names: with "A" and then "B"
// in register 100, SetAppInfo 0, 100 gives "B". Naming register 200, which was never set, or a
// first argument of 256 gives none. Command names match in any case, a commented line does not
// count, and a comma or // inside quotes belongs to the text.
TEST(LauncherFolder, TitleIsTheNameTheGameGivesItself) {
    // "\x83Q\x81[\x83\x80" is ゲーム in CP932.
    struct Case {
        std::string source, title;
    } cases[] = {
        {":start\nRegSetStr 100, 16, \"My Story\"\nSetAppInfo 0, 100\n", "My Story"},
        {":start\nregsetstr 100,16,\"\x83Q\x81[\x83\x80\"\nsetappinfo 0,100\n", "ゲーム"},
        {":start\nRegSetStr 100, 16, \"A\"\nRegSetStr 100, 16, \"B\"\nSetAppInfo 0, 100\n", "B"},
        {":start\nRegSetStr 100, 16, \"Other\"\nSetAppInfo 0, 200\n", ""},
        {":start\nRegSetStr 100, 16, \"Version\"\nSetAppInfo 256, 100\n", ""},
        {":start\n// RegSetStr 100, 16, \"Hidden\"\nSetAppInfo 0, 100\n", ""},
        {":start\nRegSetStr 100, 16, \"a, b // c\"\r\nSetAppInfo 0, 100\r\n", "a, b // c"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::titleFromSource(c.source), c.title) << c.source;
        TempDir d;
        makeGame(d / "folder", c.source);
        // checkFolder puts the folder's name in place of an empty title, so a game in the list
        // always has something to show.
        EXPECT_EQ(checkFolder((d / "folder").string()).title, c.title.empty() ? "folder" : c.title) << c.source;
    }
}

// Each test gets its own bundled games and list file path. The root is declared first because the
// two paths after it are initialised from it, in the order of declaration.
struct Lists : ::testing::Test {
    TempDir root;
    fs::path bundled = root / "share/gsx/games";
    fs::path file = root / "data/gsx/games.list";
    Lists() {
        // One bundled game names itself and the other does not, so the lists expected below show
        // both sources of a title: "Demo" from the script and "tour" from the folder.
        makeGame(bundled / "demo", "RegSetStr 1, 8, \"Demo\"\nSetAppInfo 0, 1\n");
        makeGame(bundled / "tour");
    }
    // Builds a list from what is on disk and nothing else. Calling it again therefore stands for a
    // restart: whatever a test finds in the second list must have been written by the first.
    GameList start() const {
        GameList l(file.string(), bundled.string());
        l.load();
        return l;
    }
    static std::vector<std::string> titles(const GameList& l) {
        std::vector<std::string> t;
        for (const launcher::Game& g : l.games()) t.push_back(g.title + (g.missing ? " (missing)" : ""));
        return t;
    }
};

TEST_F(Lists, AFirstStartListsTheBundledGames) {
    const GameList l = start();
    EXPECT_EQ(titles(l), (std::vector<std::string>{"Demo", "tour"}));
    EXPECT_TRUE(l.games()[0].bundled);
    EXPECT_EQ(l.games()[0].path, (bundled / "demo").string());
    EXPECT_FALSE(fs::exists(file)) << "nothing was changed, so nothing is written";
}

TEST_F(Lists, AddedGamesFollowTheBundledOnesAndOutliveARestart) {
    makeGame(root / "mine" / "b");
    makeGame(root / "mine" / "a");
    GameList l = start();
    std::string why;
    // The three spellings of b, with a slash at the end, with a dot in the middle and plain, come
    // down to one stored path, which is how the repeated add is recognised. It still returns true,
    // as the game is in the list. Games stay in the order they were added: b before a.
    ASSERT_TRUE(l.add((root / "mine/b/").string(), why)) << why;
    ASSERT_TRUE(l.add((root / "mine/a").string(), why)) << why;
    ASSERT_TRUE(l.add((root / "mine/./b").string(), why)) << "an added game again changes nothing";
    EXPECT_TRUE(l.saved());
    EXPECT_EQ(titles(l), (std::vector<std::string>{"Demo", "tour", "b", "a"}));
    EXPECT_EQ(titles(start()), titles(l));
    EXPECT_EQ(start().games()[2].path, (root / "mine/b").string());
    // The file was replaced whole: no temporary file is left beside it.
    for (const auto& e : fs::directory_iterator(file.parent_path())) EXPECT_EQ(e.path(), file);
}

TEST_F(Lists, AFolderThatHoldsNoGameIsRefusedWithItsReason) {
    fs::create_directories(root / "photos");
    GameList l = start();
    std::string why;
    EXPECT_FALSE(l.add((root / "photos").string(), why));
    EXPECT_NE(why.find("holds no game"), std::string::npos) << why;
    EXPECT_FALSE(l.add((root / "nowhere").string(), why));
    EXPECT_EQ(why, "The folder is not there.");
    // A refused folder changes neither the list in memory nor the disk, so no list file appears
    // either.
    EXPECT_EQ(l.games().size(), 2u);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Lists, AGameWhoseFolderWentIsShownMissingUntilRemoved) {
    makeGame(root / "mine");
    GameList l = start();
    std::string why;
    ASSERT_TRUE(l.add((root / "mine").string(), why));
    fs::remove_all(root / "mine");
    GameList again = start();
    EXPECT_EQ(titles(again), (std::vector<std::string>{"Demo", "tour", "mine (missing)"}));
    // The index counts over games() as shown, bundled games included: 0 is Demo, 1 is tour and 2
    // is the missing one.
    again.remove(2);
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"Demo", "tour"}));
}

TEST_F(Lists, ARemovedBundledGameStaysRemovedAndCanComeBack) {
    GameList l = start();
    // The folder itself stays on disk, so the removal has to be recorded in the list file;
    // otherwise the next start would find the game among the bundled ones again.
    l.remove(0);
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"tour"}));
    GameList again = start();
    std::string why;
    ASSERT_TRUE(again.add((bundled / "demo").string(), why));
    // Adding the folder by hand takes back the removal. The game returns to its place before tour
    // and is marked bundled, not appended as an added one.
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"Demo", "tour"}));
    EXPECT_TRUE(start().games()[0].bundled);
}

TEST_F(Lists, AListFileThatIsNoRegularFileOrTooLargeReadsAsNone) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // reading it would wait for a writer for ever
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"Demo", "tour"}));
    fs::remove(file);
    makeGame(root / "mine");
    // The first line is a valid entry followed by 5 MiB of '#'. A reader that stopped at its size
    // limit and kept what it had would list "mine", so the expected result shows the whole file is
    // set aside.
    const std::string large = (root / "mine").string() + "\n" + std::string(size_t(5) << 20, '#');
    writeFile(file, large);
    GameList l = start();
    EXPECT_EQ(titles(l), (std::vector<std::string>{"Demo", "tour"}));
    // A change is not written over the list it could not read.
    l.remove(0);
    EXPECT_FALSE(l.saved());
    EXPECT_EQ(testkit::readFile(file), large);
    writeFile(file, (root / "mine").string() + "\n");
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"Demo", "tour", "mine"}));
}

TEST_F(Lists, AListThatCannotBeReadIsNeverWrittenOver) {
    makeGame(root / "mine");
    makeGame(root / "other");
    const std::string kept = (root / "mine").string() + "\n";
    writeFile(file, kept);
    // Replacing a file by renaming another over it needs write access to the folder only, not to
    // the file. With the folders open to the child, a careless save would succeed, so saved()
    // being false must come from the list refusing to write.
    openToAll(root.path());
    fs::permissions(file, fs::perms::none);
    EXPECT_TRUE(asPlayer([&] {
        GameList l = start();
        std::string why;
        const bool added = l.add((root / "other").string(), why);
        std::fprintf(stderr, "added %d, saved %d: %s\n", added, l.saved(), why.c_str());
        // The add itself succeeds: the game is in the list for this run, and only saved() tells
        // that it will not be there after a restart.
        return added && !l.saved();
    }));
    EXPECT_EQ(testkit::readFile(file), kept);
    // A file written anew would come with a mode of its own, so the unchanged mode shows the old
    // file was not replaced.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::none);
}

TEST_F(Lists, LinesAreReadWhateverTheirEnd) {
    makeGame(root / "mine");
    makeGame(root / "other");
    // The format is one path a line, with '#' for a comment and '-' before a bundled game that was
    // removed. A carriage return left on a path would name a folder that does not exist, and the
    // game would be shown as missing.
    writeFile(file, "# a list saved with CRLF\r\n" + (root / "mine").string() + "\r\n" + (root / "other").string() +
                        "\r\n-" + (bundled / "tour").string() + "\r\n");
    GameList l = start();
    EXPECT_EQ(titles(l), (std::vector<std::string>{"Demo", "mine", "other"}));
    l.remove(1);
    // Saving after the removal must write the '-' line again as well, or tour would be back at
    // this start.
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"Demo", "other"}));
}

TEST_F(Lists, AListThatIsALinkIsWrittenWhereItPoints) {
    makeGame(root / "mine");
    const fs::path target = root / "elsewhere/my-games.list";
    writeFile(target, "");
    fs::create_directories(file.parent_path());
    // A save that renames a new file over this path would replace the link and leave the target as
    // it was. The link has to be resolved first and the file it points to replaced.
    fs::create_symlink(target, file);
    GameList l = start();
    std::string why;
    ASSERT_TRUE(l.add((root / "mine").string(), why)) << why;
    EXPECT_TRUE(l.saved());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_NE(testkit::readFile(target).find((root / "mine").string() + "\n"), std::string::npos);
    EXPECT_EQ(titles(start()), (std::vector<std::string>{"Demo", "tour", "mine"}));
}

TEST_F(Lists, AListThatCannotBeWrittenSaysSo) {
    // A file in the place of a parent folder stops the save for root as well, which taking away
    // write permission would not.
    writeFile(root / "data", "a file where the folder should be");
    GameList l = start();
    l.remove(0);
    EXPECT_FALSE(l.saved());
}

TEST(LauncherBundled, FoundFromTheProgramsOwnFolder) {
    TempDir d;
    // The games are looked for in share/gsx/games under the program's own folder, as in a build
    // tree, and under the folder above it, as when installed: usr/bin leads to
    // usr/share/gsx/games. With neither there, the answer is empty.
    EXPECT_EQ(launcher::bundledGamesFolder((d / "usr/bin").string()), "");
    fs::create_directories(d / "build/share/gsx/games");
    EXPECT_EQ(launcher::bundledGamesFolder((d / "build").string()), (d / "build/share/gsx/games").string());
    fs::create_directories(d / "usr/share/gsx/games");
    fs::create_directories(d / "usr/bin");
    EXPECT_EQ(launcher::bundledGamesFolder((d / "usr/bin").string()), (d / "usr/share/gsx/games").string());
}

// Each bundled game lists with the title its start script gives it.
TEST(LauncherBundled, EachBundledGameHasItsOwnTitle) {
    EXPECT_EQ(checkFolder(testkit::builtGame("story").string()).title, "Lanterns on the River");
    EXPECT_EQ(checkFolder(testkit::builtGame("tour").string()).title, "A Tour of gsx");
}

TEST(LauncherBrowser, ListsFoldersMarksGamesAndMoves) {
    TempDir d;
    makeGame(d / "top/b-game");
    fs::create_directories(d / "top/a-plain");
    fs::create_directories(d / "top/.hidden");
    writeFile(d / "top/file.txt", "x");
    launcher::FolderBrowser b;
    std::string why;
    ASSERT_TRUE(b.open((d / "top").string(), why)) << why;
    // Three entries: the way up, then the two folders by name. The hidden folder and the plain
    // file are left out.
    ASSERT_EQ(b.entries().size(), 3u);
    EXPECT_TRUE(b.entries()[0].parent);
    EXPECT_EQ(b.entries()[1].name, "a-plain");
    EXPECT_FALSE(b.entries()[1].isGame);
    EXPECT_EQ(b.entries()[2].name, "b-game");
    EXPECT_TRUE(b.entries()[2].isGame);
    EXPECT_FALSE(b.folderIsGame());
    // A relative path is resolved against the folder shown, so the bare name of an entry is
    // enough.
    ASSERT_TRUE(b.openTyped("b-game", why)) << why;
    EXPECT_TRUE(b.folderIsGame());
    ASSERT_TRUE(b.up());
    EXPECT_EQ(b.folder(), (d / "top").string());
    EXPECT_FALSE(b.openTyped("nowhere", why));
    EXPECT_EQ(why, "The folder is not there.");
    EXPECT_EQ(b.folder(), (d / "top").string()) << "a refused path leaves the browser where it was";
    EXPECT_FALSE(b.openTyped("file.txt", why));
    EXPECT_EQ(why, "It is a file, not a folder.");
    // The variable stays set for the rest of the process, so a later test that depends on HOME has
    // to set its own.
    setenv("HOME", (d / "top").c_str(), 1);
    ASSERT_TRUE(b.openTyped("~/a-plain", why)) << why;
    EXPECT_EQ(b.folder(), (d / "top/a-plain").string());
    ASSERT_TRUE(b.home(why));
    EXPECT_EQ(b.folder(), (d / "top").string());
}

// What the player types into the browser's path: a relative path is taken from the folder
// shown by Add as by Open, and Backspace takes one character away, whatever its length.
TEST(LauncherBrowser, TypedPathsAddFromTheFolderShownAndBackspaceTakesACharacter) {
    TempDir d;
    makeGame(d / "games/mygame");
    fs::create_directories(d / "home");
    setenv("HOME", (d / "home").c_str(), 1);
    GameList list((d / "games.list").string(), "");
    list.load();
    launcher::LauncherState s(list, (d / "games").string());
    auto key = [&](int32_t code) {
        host::Event e;
        e.type = host::EventType::KeyDown;
        e.key = code;
        s.handle(e);
    };
    auto type = [&](const std::string& text) {
        host::Event e;
        e.type = host::EventType::TextInput;
        e.text = text;
        s.handle(e);
    };
    key(0xD2);  // Insert: the browser, at the games folder
    ASSERT_EQ(s.screen(), launcher::Screen::Browser);
    while (!s.typed().empty()) key(0x0E);
    // Five characters but eleven bytes in UTF-8, as each kana takes three. Taking one byte at a
    // time would leave a broken character after the first Backspace.
    type("~/ゲーム");
    const std::vector<std::string> after = {"~/ゲー", "~/ゲ", "~/", "~", ""};
    for (const std::string& want : after) {
        key(0x0E);
        EXPECT_EQ(s.typed(), want);
    }
    type("mygame");
    key(0xD2);  // Insert: Add folder
    EXPECT_EQ(s.status(), "Added mygame.");
    ASSERT_EQ(list.games().size(), 1u);
    // The full path under games shows that "mygame" was joined to the folder shown and not to the
    // working directory of the test.
    EXPECT_EQ(list.games()[0].path, (d / "games/mygame").string());
}

// The launcher on an empty list, and an event handed to it.
struct Buttons : ::testing::Test {
    TempDir d;
    // Declared before the launcher state, so it is destroyed after it: the state works on this
    // list and does not keep one of its own.
    GameList list{(d / "games.list").string(), ""};
    std::unique_ptr<launcher::LauncherState> s;
    Buttons() {
        fs::create_directories(d / "games");
        list.load();
        s = std::make_unique<launcher::LauncherState>(list, (d / "games").string());
    }
    // An axis number travels in the event's button field.
    void send(host::EventType type, int32_t key = 0, int32_t x = 0, int32_t y = 0, int32_t axis = 0,
              int32_t value = 0) {
        host::Event e;
        e.type = type, e.key = key, e.x = x, e.y = y, e.button = axis, e.value = value;
        s->handle(e);
    }
};

// The button lit is the one under the pointer on the screen shown, also after a key changed
// the screen under a pointer that did not move.
TEST_F(Buttons, TheButtonUnderThePointerIsLitOnTheScreenShown) {
    using launcher::BrowserButton;
    using launcher::ListButton;
    using launcher::Screen;
    const host::Rect remove = launcher::LauncherState::buttonRect(Screen::List, int32_t(ListButton::Remove));
    const host::Rect add = launcher::LauncherState::buttonRect(Screen::Browser, int32_t(BrowserButton::Add));
    // Five pixels in from Remove's right edge. The assertion below stops the test if a change of
    // layout means this x no longer falls on both buttons.
    const int32_t x = remove.right - 5, y = (remove.top + remove.bottom) / 2;
    ASSERT_TRUE(x >= add.left && x < add.right) << "a place over Remove and over Add folder";
    send(host::EventType::MouseMove, 0, x, y);
    EXPECT_EQ(s->litButton(), int32_t(ListButton::Remove));
    // No mouse event follows the key, so the lit button has to be worked out from the last pointer
    // position and the screen now shown.
    send(host::EventType::KeyDown, host::kKeyInsert);
    ASSERT_EQ(s->screen(), Screen::Browser);
    EXPECT_EQ(s->litButton(), int32_t(BrowserButton::Add));
    send(host::EventType::KeyDown, host::kKeyEscape);
    ASSERT_EQ(s->screen(), Screen::List);
    EXPECT_EQ(s->litButton(), int32_t(ListButton::Remove));
}

// A stick moves the focus along the buttons only when pushed past a threshold, once a push.
TEST_F(Buttons, AStickMovesTheFocusOnlyPastItsThresholds) {
    // The stick rests at 32768, and a push counts when it is more than 16384 away from there:
    // 16384 and 49152 are still at rest, 16383 and 49153 are pushes to the left and right.
    const struct {
        int32_t value, focused;  // the focus starts on Add a game (1)
    } cases[] = {{0, 0}, {16383, 0}, {16384, 1}, {32768, 1}, {49152, 1}, {49153, 2}, {65535, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A new state for each case, since both the focus and whether the stick is being held
        // carry over between events.
        s = std::make_unique<launcher::LauncherState>(list, (d / "games").string());
        ASSERT_EQ(s->focusedButton(), 1);
        send(host::EventType::JoyAxis, 0, 0, 0, 0, c.value);
        send(host::EventType::JoyAxis, 0, 0, 0, 0, c.value);  // held: no second move
        EXPECT_EQ(s->focusedButton(), c.focused);
        // Coming back to the middle ends the push, so the same value sent again counts as a new
        // one.
        send(host::EventType::JoyAxis, 0, 0, 0, 0, 32768);
        send(host::EventType::JoyAxis, 0, 0, 0, 0, c.value);  // pushed again
        // Play's left wraps to Quit; Remove's right is Quit.
        EXPECT_EQ(s->focusedButton(), c.focused == 1 ? 1 : int32_t(launcher::ListButton::Quit));
    }
}

TEST(LauncherLaunch, GivesBackTheGamesExitStatus) {
    // The folder is passed as the program's first argument and the extras follow it, so the shell
    // sees -c, the command and then "sh" as its $0.
    EXPECT_EQ(launcher::runGame("/bin/sh", "-c", {"exit 6", "sh"}), 6);
    // A game ended by a signal gives 128 plus the signal's number, as shells do, here 137. A
    // program that cannot be started gives -1, which no exit status can be.
    EXPECT_EQ(launcher::runGame("/bin/sh", "-c", {"kill -9 $$", "sh"}), 128 + 9);
    EXPECT_EQ(launcher::runGame("/nonexistent/gsx", "folder", {}), -1);
}

}  // namespace
