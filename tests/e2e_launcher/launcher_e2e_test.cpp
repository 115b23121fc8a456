// The launcher on the headless host, as a player meets it: the runtime copied into a prefix of
// its own with a bundled game beside it, started with no game folder, driven by scripted
// input, its frames dumped and what it says (its status line, echoed) read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/cp932.h"
#include "testkit/frame.h"
#include "testkit/golden.h"
#include "testkit/keys.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;
using testkit::TempDir;
using testkit::writeFile;

namespace {

// The keys the tests press, and where the golden frames are.
using testkit::keys::kDelete;
using testkit::keys::kDown;
using testkit::keys::kInsert;
using testkit::keys::kReturn;
const fs::path kGoldens = testkit::sourceDir() / "tests" / "data" / "launcher";

// A game that names itself and ends; a run of it leaves its compiled script in ScrBin/.
std::string game(const std::string& cp932Title) {
    return ":start\nRegSetStr 100, 16, \"" + cp932Title + "\"\nSetAppInfo 0, 100\nGameEnd 0\n";
}

struct Launcher : ::testing::Test {
    // Everything under the home folder, which the launcher shows as "~": the frames are the
    // same whatever the scratch folder's name.
    TempDir root;
    fs::path home = root / "home";
    fs::path bin = home / "prefix/bin/gsx";
    fs::path story = home / "prefix/share/gsx/games/story";
    fs::path list = root / "data/gsx/games.list";

    Launcher() {
        testkit::pinFonts("ipa");
        fs::create_directories(bin.parent_path());
        fs::copy_file(testkit::builtProgram("gsx"), bin);
        writeFile(story / "Script/_system.gks", game("Bundled Story"));
        // "\x83}\x83C\x83Q\x81[\x83\x80" is マイゲーム in CP932.
        writeFile(home / "mygame/Script/_system.gks", game("\x83}\x83"
                                                           "C\x83Q\x81[\x83\x80"));
        fs::create_directories(home / "photos/2024");
        // The catalogues as installed: found from the program's own place.
        if (const fs::path built = testkit::builtProgram("share") / "locale"; fs::exists(built))
            fs::copy(built, home / "prefix/share/locale", fs::copy_options::recursive);
    }

    struct Run {
        int status;
        std::string output;
        testkit::Frame frame;
        std::string png;
    };
    // A run under a locale: "C" unless asked (the player's language is English there).
    Run run(const std::string& input, int frames, const std::string& locale = "C") const {
        writeFile(root / "in.txt", input);
        fs::remove(root / "frame.png");
        const auto r = testkit::run("cd " + root.path().string() + " && " + testkit::localeWords(locale) +
                                        "HOME=" + home.string() + " XDG_DATA_HOME=" + (root / "data").string() + " " +
                                        bin.string() + " --headless --frames " + std::to_string(frames) +
                                        " --input in.txt --dump-frame frame.png",
                                    120);
        Run out{r.status, r.output, testkit::readFrame(root / "frame.png"), testkit::readFile(root / "frame.png")};
        return out;
    }
    // Compares the frame with its golden (GSX_UPDATE_GOLDEN=1 writes it instead).
    static void golden(const Run& r, const std::string& name) {
        testkit::expectGolden(r.frame, r.png, kGoldens / (name + ".png"), name);
    }
    static std::string key(int pass, const char* code) {
        return std::to_string(pass) + " key down " + code + "\n" + std::to_string(pass) + " key up " + code + "\n";
    }
    static std::string click(int pass, int x, int y) {
        const std::string p = std::to_string(pass);
        return p + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" + p + " button left down\n" + p +
               " button left up\n";
    }
};

TEST_F(Launcher, AFirstStartShowsTheBundledGame) {
    const Run r = run("", 3);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("launcher:"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(list)) << "nothing changed, nothing written";
    golden(r, "first_start");
}

// A system with no Japanese face, only DejaVu's: the launcher draws its text with that.
TEST_F(Launcher, DrawsWithWhateverFaceTheSystemHas) {
    testkit::pinFonts("dejavu");
    const Run r = run("", 3);
    EXPECT_EQ(r.status, 0) << r.output;
    golden(r, "first_start_dejavu");
}

TEST_F(Launcher, AddsAGameThroughTheBrowserByKeyboard) {
    // Insert opens the browser at home ("..", mygame, photos), Down goes to mygame, Insert adds it.
    const Run browsing = run(key(2, kInsert) + key(3, kDown), 4);
    golden(browsing, "browser");
    const Run r = run(key(2, kInsert) + key(3, kDown) + key(4, kInsert), 6);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("launcher: Added マイゲーム."), std::string::npos) << r.output;
    EXPECT_NE(testkit::readFile(list).find("\n" + (home / "mygame").string() + "\n"), std::string::npos);
    golden(r, "added");
}

TEST_F(Launcher, AddsAGameThroughTheBrowserByMouse) {
    // The Add a game button, the browser's second row (mygame), then its Add this folder button.
    const Run r = run(click(2, 300, 540) + click(3, 200, 174) + click(4, 550, 540), 6);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("launcher: Added マイゲーム."), std::string::npos) << r.output;
    EXPECT_NE(testkit::readFile(list).find((home / "mygame").string()), std::string::npos);
    golden(r, "added_by_mouse");  // the pointer, left over Remove, lights it
}

TEST_F(Launcher, AddsAPathTypedIntoTheBrowser) {
    // Backspace takes the "~" shown away; the path typed is opened, then added. Text typed
    // while the list shows goes nowhere.
    const std::string input = "2 text ignored\n" + key(2, kInsert) + key(3, "0x0E") + "4 text ~/photos/../mygame\n" +
                              key(5, kReturn) + key(6, kInsert);
    const Run r = run(input, 8);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("launcher: This folder holds a game"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("launcher: Added マイゲーム."), std::string::npos) << r.output;
    EXPECT_NE(testkit::readFile(list).find("\n" + (home / "mygame").string() + "\n"), std::string::npos);
}

TEST_F(Launcher, RefusesAFolderThatHoldsNoGameAndSaysWhy) {
    const Run r = run(key(2, kInsert) + key(3, kDown) + key(4, kDown) + key(5, kInsert), 7);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("launcher: ~/photos: It holds no game"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(list));
    golden(r, "refused");
    // Dropped onto the window, the same.
    const Run dropped = run("2 drop " + (home / "photos").string() + "\n", 3);
    EXPECT_NE(dropped.output.find("It holds no game"), std::string::npos) << dropped.output;
    EXPECT_FALSE(fs::exists(list));
}

// Given a folder that holds no game (as a desktop hands over any folder opened with the
// runtime), the launcher opens and says why, as a refused Add does.
TEST_F(Launcher, AFolderGivenThatHoldsNoGameOpensTheLauncherSayingWhy) {
    writeFile(root / "in.txt", "");
    const auto r = testkit::run("cd " + root.path().string() + " && HOME=" + home.string() +
                                    " XDG_DATA_HOME=" + (root / "data").string() + " " + bin.string() + " " +
                                    (home / "photos").string() + " --headless --frames 3 --input in.txt",
                                120);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("launcher: ~/photos: It holds no game"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(list)) << "nothing was added";
}

// A refused folder whose path takes more than the status line: the reason is shown whole.
TEST_F(Launcher, ARefusedLongPathStillShowsWhy) {
    fs::path deep = home;
    for (int i = 0; i < 6; ++i) deep /= "a-rather-long-folder-name-" + std::to_string(i);
    fs::create_directories(deep);
    const Run r = run("2 drop " + deep.string() + "\n", 3);
    EXPECT_NE(r.output.find(": It holds no game"), std::string::npos) << r.output;
    golden(r, "refused_long_path");
}

// Twelve games: a bar at the right says there are more than the rows show, and two long
// names that differ only at their ends are cut in their middles, so they still differ.
TEST_F(Launcher, ALongListShowsItsBarAndCutsNamesInTheMiddle) {
    std::string added;
    const std::string longName =
        "The Very Long Chronicle of the Lantern Festival on the River Beyond the Mountains, Part ";
    for (int i = 1; i <= 11; ++i) {
        const fs::path g = home / ("game" + std::to_string(i));
        writeFile(g / "Script/_system.gks", game(i <= 2 ? longName + std::to_string(i) : "Game " + std::to_string(i)));
        added += g.string() + "\n";
    }
    writeFile(list, added);
    const Run top = run("", 3);
    golden(top, "twelve_games");
    const Run end = run(key(2, "0xCF"), 4);  // End: the last row, the bar at the bottom
    golden(end, "twelve_games_end");
}

TEST_F(Launcher, AGameWhoseFolderWentIsShownMissing) {
    writeFile(list, (home / "gone").string() + "\n");
    const Run r = run(key(2, kDown) + key(3, kReturn), 4);
    EXPECT_NE(r.output.find("launcher: ~/gone is missing"), std::string::npos) << r.output;
    golden(r, "missing");
}

TEST_F(Launcher, PlayRunsTheGameAndComesBackWhenItEnds) {
    const Run r = run(key(2, kReturn), 4);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(testkit::cacheHome(story) / "ScrBin/_system.gkx")) << "the game ran: " << r.output;
    EXPECT_NE(r.output.find("launcher: Bundled Story ended."), std::string::npos) << r.output;
    golden(r, "returned");
    // A game that cannot start: its status comes back to the launcher.
    writeFile(home / "broken/ScrBin/_system.gkx", "not a compiled script");
    const Run b = run("2 drop " + (home / "broken").string() + "\n" + key(3, kReturn), 5);
    EXPECT_NE(b.output.find("launcher: broken ended with status 6."), std::string::npos) << b.output;
}

TEST_F(Launcher, TheListIsKeptAcrossStarts) {
    const Run first = run("2 drop " + (home / "mygame").string() + "\n", 3);
    EXPECT_NE(first.output.find("launcher: Added マイゲーム."), std::string::npos) << first.output;
    // The next start lists it after the bundled game: Down and Delete remove it.
    const Run second = run(key(2, kDown) + key(3, kDelete), 4);
    EXPECT_NE(second.output.find("launcher: Removed マイゲーム from the list."), std::string::npos) << second.output;
    EXPECT_EQ(testkit::readFile(list).find((home / "mygame").string()), std::string::npos);
}

TEST_F(Launcher, AControllerChoosesAndPlays) {
    const Run r = run("2 drop " + (home / "mygame").string() + "\n3 joy 0 axis 1 65535\n4 joy 0 axis 1 32768\n" +
                          "5 joy 0 button 0 down\n5 joy 0 button 0 up\n",
                      7);
    EXPECT_TRUE(fs::exists(testkit::cacheHome(home / "mygame") / "ScrBin/_system.gkx")) << r.output;
    EXPECT_NE(r.output.find("launcher: マイゲーム ended."), std::string::npos) << r.output;
}

}  // namespace

namespace {

// Under a Japanese locale every word of the launcher is Japanese: its screens (goldens) and
// what it says, written in the terminal's character set (EUC-JP under ja_JP.eucJP). Under C
// the same runs are the English goldens above.
TEST_F(Launcher, SpeaksThePlayersLanguage) {
    const Run first = run("", 3, "ja_JP.UTF-8");
    EXPECT_EQ(first.status, 0) << first.output;
    golden(first, "first_start_ja");
    const Run browsing = run(key(2, kInsert) + key(3, kDown), 4, "ja_JP.UTF-8");
    golden(browsing, "browser_ja");
    const Run refused = run(key(2, kInsert) + key(3, kDown) + key(4, kDown) + key(5, kInsert), 7, "ja_JP.UTF-8");
    EXPECT_NE(refused.output.find("launcher: ~/photos: ゲームが入っていません"), std::string::npos) << refused.output;
    golden(refused, "refused_ja");
    const Run added = run("2 drop " + (home / "mygame").string() + "\n", 3, "ja_JP.UTF-8");
    EXPECT_NE(added.output.find("launcher: マイゲーム を追加しました。"), std::string::npos) << added.output;
    fs::remove(list);
    // "マイゲーム を追加しました。" in EUC-JP.
    const Run euc = run("2 drop " + (home / "mygame").string() + "\n", 3, "ja_JP.eucJP");
    EXPECT_NE(euc.output.find("launcher: \xA5\xDE\xA5\xA4\xA5\xB2\xA1\xBC\xA5\xE0 \xA4\xF2\xC4\xC9\xB2\xC3\xA4\xB7"
                              "\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3"),
              std::string::npos)
        << gsx::escapedHighBytes(euc.output);
}

// What an input method composes into the typed path is drawn at the caret as it goes (each
// step a new picture, the clause being converted underlined thick), and what it commits is
// kept: the path it makes is opened and its game added.
TEST_F(Launcher, ThePathFieldShowsTheComposition) {
    writeFile(home / "庭/Script/_system.gks", game("\x92\xEB"));  // 庭 in CP932
    const std::string typing = key(2, kInsert) + "3 text /\n";
    const std::string steps[] = {"4 compose 2 0 にわ\n", "5 compose 0 1 庭\n", "6 text 庭\n6 compose 0 0\n"};
    std::vector<testkit::Frame> frames;
    std::string input = typing;
    for (int i = 0; i <= 3; ++i) {
        if (i > 0) input += steps[i - 1];
        const Run r = run(input, 3 + i);
        ASSERT_EQ(r.status, 0) << r.output;
        if (i == 1) golden(r, "composing");
        if (i == 2) golden(r, "converting");
        frames.push_back(r.frame);
    }
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].differences(frames[i - 1]), 0) << "step " << i << " drew nothing new";
    const Run r = run(input + key(7, kReturn) + key(8, kInsert), 10);
    EXPECT_NE(r.output.find("launcher: This folder holds a game"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("launcher: Added 庭."), std::string::npos) << r.output;
    // Keys while composing belong to the input method: Return neither opens nor adds.
    const Run held = run(typing + steps[0] + key(5, kReturn) + key(6, kInsert), 8);
    EXPECT_EQ(held.output.find("launcher: Added"), std::string::npos) << held.output;
}

}  // namespace
