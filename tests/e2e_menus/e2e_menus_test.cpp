// The menus through the runtime binary: a two-option character menu chosen with the mouse,
// the keys and a controller, with its sounds found sample for sample in the captured audio;
// the character menu's edge cases as scripted frames; message-window buttons on a hit map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = testkit::sourceDir() / "tests" / "data" / "menus";

using MenuRun = testkit::GameRun;

MenuRun play(const std::string& script, const std::string& input, int frames) {
    testkit::Game g;
    fs::copy(kData, g.dir.path(), fs::copy_options::recursive);
    g.file("_system.gks", script);
    return g.play({.frames = frames, .input = input, .frame = true, .audio = true});
}

// How many times the sound's samples occur whole in the captured output.
int occurrences(const std::string& captured, const char* sound) {
    const std::string s = testkit::wavSamples(testkit::readFile(kData / "Sound" / (std::string(sound) + ".wav")));
    if (s.empty()) return -1;
    int n = 0;
    for (size_t p = captured.find(s); p != std::string::npos; p = captured.find(s, p + s.size())) ++n;
    return n;
}

// Two options at (100, 100) and (100, 160), 200 × 40, their highlights golden frames; the mask
// is surface 2. Variable 101 counts the menu's frames; 102 is 1 once it finished.
std::string menuScript(const std::string& setUp, const std::string& menu) {
    return ":start\nLoadPic 1 \"hilite\"\nLoadPic 2 \"mask\"\nLoadPic 3 \"bg\"\n"
           "CMake 0, 3, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n"
           "CMake 10, 1, 0, 0, 200, 40, 100, 100, 0, 0\nCMake 11, 1, 0, 0, 200, 40, 100, 160, 0, 0\n"
           "MenuInit\nSetMenu 0, 10, 1\nSetMenu 1, 11, 1\n@100 = -5\n" +
           setUp + ":loop\n@101 = @101 + 1\n" + menu + "\n@102 = 1\n:idle\nWait 1\nJump \"idle\"\n";
}

const std::string kMenu = "Menu 2, 100, 0x8F, 2";

TEST(E2eMenus, TwoOptionsChosenByMouseKeysAndController) {
    struct Case {
        const char* what;
        std::string input;
    };
    // Each sound ends before the next starts, so each is found whole in the output.
    const Case cases[] = {
        {"click", "2 mouse 150 170\n10 button left down\n11 button left up\n"},
        {"keys",
         "2 mouse 600 500\n3 key down 0xD0\n4 key up 0xD0\n10 key down 0xD0\n11 key up 0xD0\n"
         "17 key down 0x1C\n18 key up 0x1C\n"},
        {"controller",
         "1 joy 0 plug\n2 mouse 600 500\n3 joy 0 axis 1 65535\n4 joy 0 axis 1 32768\n"
         "10 joy 0 axis 1 65535\n11 joy 0 axis 1 32768\n17 joy 0 button 0 down\n18 joy 0 button 0 up\n"},
    };
    for (const Case& k : cases) {
        const MenuRun r = play(menuScript("", kMenu), k.input, 30);
        ASSERT_EQ(r.status, 0) << k.what << r.output;
        EXPECT_EQ(r.vars[100], 1) << k.what;
        EXPECT_EQ(r.vars[102], 1) << k.what;
        EXPECT_EQ(occurrences(r.audio, "SEok"), 1) << k.what;
        EXPECT_EQ(occurrences(r.audio, "SEcancel"), 0) << k.what;
        EXPECT_EQ(occurrences(r.audio, "SEcmove"),
                  k.input.find("key") != std::string::npos || k.input.find("joy") != std::string::npos ? 2 : 1)
            << k.what;
        ASSERT_TRUE(r.frame);
        EXPECT_EQ(r.frame.pixel(150, 162), 0x102030u) << k.what << ": a decision hides the highlights";
    }
}

// A script that goes straight back to its menu after a decision: a tap between two frames (a
// click, Return, a controller button), which shows its press and its release in one frame, is
// taken once; a second tap later is taken again. Variable 103 counts the decisions.
TEST(E2eMenus, ATapBetweenFramesDecidesOnce) {
    const std::string script = menuScript("", "Menu 2, 100, 0x2, 2\n@103 = @103 + 1\nJump \"loop\"");
    const struct {
        const char* what;
        std::string tap;
    } taps[] = {
        {"click", "button left down\n{} button left up"},
        {"Return", "key down 0x1C\n{} key up 0x1C"},
        {"controller button 1", "joy 0 button 0 down\n{} joy 0 button 0 up"},
    };
    for (const auto& t : taps) {
        auto at = [&](int pass) {
            std::string line = std::to_string(pass) + " " + t.tap + "\n";
            line.replace(line.find("{}"), 2, std::to_string(pass));
            return line;
        };
        for (const bool twice : {false, true}) {
            SCOPED_TRACE(std::string(t.what) + (twice ? ", twice" : ""));
            const MenuRun r =
                play(script, "1 joy 0 plug\n2 mouse 150 170\n" + at(10) + (twice ? at(16) : std::string()), 24);
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.vars[100], 1);
            EXPECT_EQ(r.vars[103], twice ? 2 : 1);
            EXPECT_EQ(occurrences(r.audio, "SEok"), twice ? 2 : 1);
        }
    }
}

TEST(E2eMenus, TheOptionUnderThePointerShowsItsFrameAndTheSoundsPlayOnce) {
    // Hover over item 1 for several frames, then over item 0, and stay.
    const MenuRun r = play(menuScript("", kMenu), "2 mouse 150 170\n8 mouse 150 110\n", 14);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[100], -5);
    EXPECT_EQ(occurrences(r.audio, "SEcmove"), 2);
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(r.frame.pixel(101, 101), 0xFFC800u);  // golden frame of item 0
    EXPECT_EQ(r.frame.pixel(101, 161), 0x102030u);  // item 1 back to the background

    // The cancel button's release cancels with its sound.
    const MenuRun c = play(menuScript("", kMenu), "3 button right down\n4 button right up\n", 10);
    ASSERT_EQ(c.status, 0) << c.output;
    EXPECT_EQ(c.vars[100], -1);
    EXPECT_EQ(occurrences(c.audio, "SEcancel"), 1);
    EXPECT_EQ(occurrences(c.audio, "SEok"), 0);
}

// Three buttons of a button menu at (100 + 100 i, 400), 80 × 40, cells 2i (dark) and 2i + 1
// (light, hovered) of "buttons"; releasing the decide button over one sets variable 300 to
// its number + 1 through its binding 4 (actions 1 and 243).
std::string buttonRow(const std::string& extra) {
    std::string s =
        ":start\nLoadPic 3 \"bg\"\nCMake 0, 3, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n"
        "LoadPic 4 \"buttons\"\nCellTSet 4, \"cells\"\n"
        "MenuCtrl -1, 0, 0, 0, 0x01000002\n";
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i), ch = std::to_string(20 + i);
        s += "CMake " + ch + ", 4, 0, 0, 80, 40, " + std::to_string(100 + 100 * i) + ", 400, 0, 0\n";
        s += "MenuCtrl -1, 0, 0x1000, " + n + ", 2, 0x01050002, " + ch + ", 0, 0, 0, 0\n";
        s += "MenuCtrl -1, 0, 0x1010, " + n + ", 110, 4, 0\n";
        s += "MenuCtrl -1, 0, 0x1010, " + n + ", 175, " + std::to_string(2 * i) + ", 0\n";
        s += "MenuCtrl -1, 0, 0x1010, " + n + ", 207, " + std::to_string(2 * i + 1) + ", 0\n";
        s += "MenuCtrl -1, 0, 0x1011, " + n + ", 387, 3, 0x1001F301, 300, " + std::to_string(i + 1) + "\n";
    }
    s += extra + ":idle\nWait 1\nJump \"idle\"\n:cells\n";
    for (int c = 0; c < 8; ++c) s += "CellI " + std::to_string(80 * c) + ", 0, 80, 40, 0, 0\n";
    return s + "CellI 0, 0, 0, 0, 0, 0\n";
}

TEST(E2eMenus, AButtonRowHoveredAndClicked) {
    const MenuRun r = play(buttonRow(""), "2 mouse 240 420\n10 button left down\n11 button left up\n", 20);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[300], 2);
    EXPECT_EQ(occurrences(r.audio, "SEcmove"), 1);
    EXPECT_EQ(occurrences(r.audio, "SEok"), 1);
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(r.frame.pixel(120, 420), 0x404040u);  // button 0, cell 0
    EXPECT_EQ(r.frame.pixel(220, 420), 0x40A0FFu);  // button 1 hovered, cell 3
    EXPECT_EQ(r.frame.pixel(320, 420), 0xC02020u);  // button 2, cell 4

    // The same press by key pulses while the menu's input is blocked: pressed in frame 5,
    // held to 14, released in 15. The real click is not seen. (The pulses start after the
    // first pass's settling frames, once the pointer is over the button.)
    const MenuRun p = play(
        buttonRow(
            "MenuCtrl -1, 0, 0x2000, 0, 1\nWait 80\n@303 = @300 + 10\nMenuCtrl -1, 0, 0x2020, 0x1F, -1, 0x10, 2, 5, 10\n"
            "MenuCtrl 301, 0, 0x2022\n@302 = @300\n"),
        "2 mouse 240 420\n3 button left down\n4 button left up\n", 60);
    ASSERT_EQ(p.status, 0) << p.output;
    EXPECT_EQ(p.vars[303], 10);  // the blocked click ran no binding
    EXPECT_EQ(p.vars[301], 1);
    EXPECT_EQ(p.vars[302], 2);  // released in frame 15, before 0x2022 finished in 16
}

// One button at (100, 400) whose resting strip loops cell 2 for three frames and cell 3
// (light blue) for no frames: the light cell shows every third frame.
TEST(E2eMenus, AnAnimationFrameOfNoDurationCostsNoFrame) {
    std::string s =
        ":start\nLoadPic 3 \"bg\"\nCMake 0, 3, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 0, 1\n"
        "LoadPic 4 \"buttons\"\nCellTSet 4, \"cells\"\nMenuCtrl -1, 0, 0, 0, 0x01000002\n"
        "CMake 20, 4, 0, 0, 80, 40, 100, 400, 0, 0\nMenuCtrl -1, 0, 0x1000, 0, 2, 0x01050002, 20, 0, 0, 0, 0\n"
        "MenuCtrl -1, 0, 0x1010, 0, 110, 4, 0\nMenuCtrl -1, 0, 0x1011, 0, 175, 8, 2, 0, 3, 0, 3, 0, 0, 0\n"
        ":idle\nWait 1\nJump \"idle\"\n:cells\n";
    for (int c = 0; c < 8; ++c) s += "CellI " + std::to_string(80 * c) + ", 0, 80, 40, 0, 0\n";
    s += "CellI 0, 0, 0, 0, 0, 0\n";
    std::vector<int> light;
    for (int passes = 10; passes < 19; ++passes) {
        const MenuRun r = play(s, "2 mouse 600 100\n", passes);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame);
        if (r.frame.pixel(120, 420) == 0x40A0FFu) light.push_back(passes);
    }
    ASSERT_EQ(light.size(), 3u);
    EXPECT_EQ(light[1] - light[0], 3);
    EXPECT_EQ(light[2] - light[1], 3);
}

// The demo's menus: after the movie, its title's two options by the pointer (Continue, with no save to load,
// stays on the title); the button row belongs to the story and is neither shown nor pressed
// on the title.
TEST(E2eMenus, TheDemoChoiceAndButtonRow) {
    testkit::TempDir out;
    // A copy of its own: one headless instance runs per game folder.
    testkit::demoCopy(out);
    const auto r =
        testkit::play(out / "game", {.frames = 22,
                                     .input = "2 key down 0x1C\n3 key up 0x1C\n6 mouse 400 395\n8 button left down\n"
                                              "9 button left up\n"
                                              "12 mouse 150 40\n14 button left down\n15 button left up\n",
                                     .frame = true,
                                     .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    auto word = [&](size_t i) { return r.vars[i]; };
    EXPECT_EQ(word(400), 1);                            // the second option
    EXPECT_EQ(word(401), 0);                            // no button pressed
    EXPECT_EQ(r.count(0x2060C0, 110, 20, 190, 60), 0);  // the Save button is not shown
    EXPECT_EQ(word(1002), 0);                           // still on the title
}

// The commands' arguments through the interpreter: MenuCtrl's kept argument block and its
// text, the character menu tables, and SEKWaitSet.
TEST(E2eMenus, CommandArgumentsThroughScripts) {
    const std::string script =
        ":start\n"
        "MenuCtrl -1, 0, 0x1000, 1, 2, 0x3, 20, 7, 8, 9, 10\nMenuCtrl -1, 0, 0x1000, 2\n"
        "MenuCtrl 300, 0, 0x1010, 2, 1, 0, 99\nMenuCtrl 301, 0, 0x1010, 2, 109, 0, 99\n"
        "MenuCtrl 302, 0, 0x1010, 2, 83, 0, 99\nMenuCtrl 303, 5, 0x0777\nMenuCtrl 304, 70, 0x0000\n"
        "MenuCtrl -1, 0, 0x1001, 3, \"item three\"\nMenuCtrl 305, 0, 0x1010, 3, 2, 0, 99\n"
        "MenuInit\nSetMenu 4, 12, 1\nMenuStsSet 4, 0x100, 1\nMenuStsGet 4, 310\nMenuStsSet 4, 0x80000000, 2\n"
        "MenuStsGet 4, 311\n"
        "SEKWaitSet 1, 0x3\nSEKWaitSet 5, 330, 7, 8\nSEKWaitSet 2, 0x1, 1, 2, 3, 4\nSEKWaitSet 99, 331\n"
        "SEKWaitSet 99, -1\n@1 = 1\n:idle\nWait 1\nJump \"idle\"\n";
    const MenuRun r = play(script, "", 3);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[300], 2);   // kind kept from the previous call
    EXPECT_EQ(r.vars[301], 20);  // character kept
    EXPECT_EQ(r.vars[302], 10);  // value 4 kept
    EXPECT_EQ(r.vars[303], 5);   // an unknown sub-command answers the menu number
    EXPECT_EQ(r.vars[304], 0);   // menu 70 does not exist
    EXPECT_EQ(r.vars[305], int32_t(uint32_t('i') | uint32_t('t') << 8 | uint32_t('e') << 16 | uint32_t('m') << 24));
    EXPECT_EQ(uint32_t(r.vars[310]), 0x80000100u);
    EXPECT_EQ(uint32_t(r.vars[311]), 0x100u);
    EXPECT_EQ(r.vars[330], 3);  // op 5 reads the option word
    EXPECT_EQ(r.vars[331], 2);
    EXPECT_EQ(r.vars[1], 1);
}

}  // namespace
