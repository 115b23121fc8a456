// Choices through the runtime binary: the pick of a Menu by mouse, keys or controller kept in
// the variable and the global save's selection memory, and the next run showing the option
// taken before in palette 1 and a marked one in palette 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/le.h"
#include "save/global_save.h"
#include "testkit/game_run.h"

namespace {

using Played = testkit::GameRun;

struct Game : testkit::Game {
    Played run(const std::string& text, int passes, const std::string& input = "") const {
        file("_system.gks", text);
        Played r = play({.frames = passes, .input = input, .frame = true});
        testkit::writeFile(testkit::builtProgram("gsx").parent_path() / "choices_last.png", r.png);
        return r;
    }
    // The selection-memory bits of a page in the global save file, -1 when it has none.
    int64_t remembered(uint32_t page) const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(home())) {
            if (e.path().filename() != "ZN4P_gbl.dat") continue;
            const std::string f = testkit::readFile(e.path());
            if (f.size() != kGlobalFileSize) return -2;
            const auto* b = reinterpret_cast<const uint8_t*>(f.data());
            for (size_t i = 0; i < kSelMemEntries; ++i)
                if (gsx::readLE32(b + kGlobalSelMemAt + 8 * i) == page)
                    return gsx::readLE32(b + kGlobalSelMemAt + 8 * i + 4);
            return -1;
        }
        return -3;
    }
};

// Window 10 (600 x 100 at 100, 400, white page) shows two options on lines 0 and 1, text colour
// 1: black in palette 0, red in 1 (taken before), green in 2 (marked), blue in 4. Characters 20
// and 21, under the window, are the menu's options, surface 11 their hit mask.
const std::string kChoicePalettes = "0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF";

std::string choice(const std::string& before, const std::string& after, const std::string& palettes = kChoicePalettes) {
    return ":start\nILoadGbl\nIFileSet 0, \"_system.gks\"\n"
           "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
           "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
           "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFFFFFFFF\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
           "SMake 10, 600, 100\nSFillR 10, 0, 0, -1, -1, 0xFFE0E0E0\n"
           "CMake 10, 10, 0, 0, 600, 100, 100, 400, 0, 10\nCShow 10, 1\n"
           "SMake 11, 200, 40\nSFillR 11, 0, 0, -1, -1, 0xFF808080\n"
           "CMake 20, 11, 0, 0, 200, 40, 100, 400, 0, 0\nCMake 21, 11, 0, 0, 200, 40, 100, 440, 0, 0\n"
           "CShow 20, 1\nCShow 21, 1\n"
           "TSet 10, 24, 0, 0, 0, 1, 0, 0\n"
           "MenuInit\nSetMenu 0, 20, 1\nSetMenu 1, 21, 1\n@100 = -5\n" +
           before +
           "IPageStart 5\n"
           "{10\n\\FontCol(1, " +
           palettes +
           ")\n}\n"
           "ISelStart 10, 0\n{10\nYes, go\n}\nISelEnd\n"
           "ISelStart 10, 1\n{10\n\\nNo, stay\n}\nISelEnd\n"
           "ISelect 0, 0\n" +
           after + ":idle\nWait 1\nJump \"idle\"\n";
}

const std::string kPick = "Menu 2, 100, 0x8F, 11\nISelSet @100\n@102 = 1\n";

TEST(E2eChoices, ThePickIsKeptAndTheNextRunColoursTheOptions) {
    testkit::pinFonts("ipa");
    struct Case {
        const char* what;
        std::string input;
        int32_t pick;
    };
    const Case cases[] = {
        {"click", "2 mouse 150 420\n10 button left down\n11 button left up\n", 0},
        {"keys",
         "2 mouse 750 50\n3 key down 0xD0\n4 key up 0xD0\n10 key down 0xD0\n11 key up 0xD0\n"
         "17 key down 0x1C\n18 key up 0x1C\n",
         1},
        {"controller",
         "1 joy 0 plug\n2 mouse 750 50\n3 joy 0 axis 1 65535\n4 joy 0 axis 1 32768\n"
         "10 joy 0 axis 1 65535\n11 joy 0 axis 1 32768\n17 joy 0 button 0 down\n18 joy 0 button 0 up\n",
         1},
    };
    for (const Case& k : cases) {
        Game g;
        const Played r = g.run(choice("", kPick), 30, k.input);
        ASSERT_EQ(r.status, 0) << k.what << r.output;
        EXPECT_EQ(r.vars[102], 1) << k.what;
        EXPECT_EQ(r.vars[100], k.pick) << k.what;
        EXPECT_EQ(g.remembered(5), int64_t(1) << k.pick) << k.what;
        // The next run: the option taken in red, the other in black; marking the other turns it green.
        const Played next = g.run(choice("", ""), 10);
        ASSERT_EQ(next.status, 0) << next.output;
        const int32_t taken = k.pick, other = 1 - k.pick;
        EXPECT_GT(next.count(0xFF0000, 100, 400 + 40 * taken, 400 + 300, 440 + 40 * taken), 20) << k.what;
        EXPECT_EQ(next.count(0xFF0000, 100, 400 + 40 * other, 400 + 300, 440 + 40 * other), 0) << k.what;
        const Played marked = g.run(choice("IGblSelSet 5, 1, " + std::to_string(0x10000 << other) + "\n", ""), 10);
        EXPECT_GT(marked.count(0x00FF00, 100, 400 + 40 * other, 400 + 300, 440 + 40 * other), 20) << k.what;
        EXPECT_GT(marked.count(0xFF0000, 100, 400 + 40 * taken, 400 + 300, 440 + 40 * taken), 20) << k.what;
    }
}

// A history screen replays the page with its choice into window 30 (600 x 100 at 100, 100):
// the option taken on that visit in the replay palette 3 (magenta), the other in palette 4
// (blue); a replay whose target is this page uses 5 (cyan) and 6 (yellow).
TEST(E2eChoices, AReplayShowsTheOptionsNotTakenOnThatVisitInPaletteFour) {
    testkit::pinFonts("ipa");
    const std::string palettes = "0x000000, 0xFF0000, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFF00";
    const std::string second =
        "IPageInit\nSMake 30, 600, 100\nSFillR 30, 0, 0, -1, -1, 0xFFE0E0E0\n"
        "CMake 30, 30, 0, 0, 600, 100, 100, 100, 0, 10\nCShow 30, 1\nTSet 30, 24, 0, 0, 0, 1, 0, 0\n";
    struct Case {
        const char* what;
        std::string input, replay;
        int32_t pick;
        uint32_t taken, other;
    };
    const std::string click0 = "2 mouse 150 420\n10 button left down\n11 button left up\n";
    const std::string click1 = "2 mouse 150 460\n10 button left down\n11 button left up\n";
    const Case cases[] = {
        {"first taken", click0, "IMsgDisp @301, 30\n", 0, 0xFF00FF, 0x0000FF},
        {"second taken", click1, "IMsgDisp @301, 30\n", 1, 0xFF00FF, 0x0000FF},
        {"first taken, target", click0, "IMsgDisp @301, 30, 0\n", 0, 0x00FFFF, 0xFFFF00},
    };
    for (const Case& k : cases) {
        Game g;
        const std::string after = kPick + "IPageEnd 10, 0\nIHistGet 0, 301, 302\n" + k.replay + "@303 = 1\n";
        const Played r = g.run(choice(second, after, palettes), 40, k.input);
        ASSERT_EQ(r.status, 0) << k.what << r.output;
        ASSERT_EQ(r.vars[102], 1) << k.what;
        EXPECT_EQ(r.vars[100], k.pick) << k.what;
        ASSERT_EQ(r.vars[303], 1) << k.what;
        const int32_t other = 1 - k.pick;
        auto line = [&](uint32_t rgb, int32_t n) { return r.count(rgb, 100, 100 + 40 * n, 700, 140 + 40 * n); };
        EXPECT_GT(line(k.taken, k.pick), 20) << k.what;
        EXPECT_EQ(line(k.other, k.pick), 0) << k.what;
        EXPECT_GT(line(k.other, other), 20) << k.what;
        EXPECT_EQ(line(k.taken, other), 0) << k.what;
        // Nothing of the visit's own palettes in the replay.
        EXPECT_EQ(line(0xFF0000, 0) + line(0xFF0000, 1) + line(0x00FF00, 0) + line(0x00FF00, 1), 0) << k.what;
    }
}

}  // namespace
