// The launcher on the headless host, as a player meets it: the runtime copied into a prefix of
// its own with a bundled game beside it, started with no game folder, driven by scripted
// input, its frames dumped and what it says (its status line, echoed) read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testkit/frame.h"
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
    }

    struct Run {
        int status;
        std::string output;
        testkit::Frame frame;
        std::string png;
    };
    Run run(const std::string& input, int frames) const {
        writeFile(root / "in.txt", input);
        fs::remove(root / "frame.png");
        const auto r = testkit::run("cd " + root.path().string() + " && HOME=" + home.string() + " XDG_DATA_HOME=" +
                                        (root / "data").string() + " " + bin.string() + " --headless --frames " +
                                        std::to_string(frames) + " --input in.txt --dump-frame frame.png",
                                    120);
        Run out{r.status, r.output, testkit::readFrame(root / "frame.png"), testkit::readFile(root / "frame.png")};
        return out;
    }
    // Compares the frame with its golden (GSX_UPDATE_GOLDEN=1 writes it instead).
    static void golden(const Run& r, const std::string& name) {
        const fs::path g = kGoldens / (name + ".png");
        if (std::getenv("GSX_UPDATE_GOLDEN")) {
            fs::create_directories(kGoldens);
            writeFile(g, r.png);
            return;
        }
        const testkit::Frame want = testkit::readFrame(g);
        ASSERT_TRUE(r.frame && want) << name;
        EXPECT_EQ(r.frame.differences(want), 0) << name;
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
