// The menus through the runtime binary: a two-option character menu chosen with the mouse,
// the keys and a controller, with its sounds found sample for sample in the captured audio;
// the character menu's edge cases as scripted frames; message-window buttons on a hit map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "testkit/testkit.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = testkit::sourceDir() / "tests" / "data" / "menus";

struct MenuRun {
    int status = -1;
    std::string output;
    std::vector<int32_t> vars;
    std::string audio;
    std::unique_ptr<SurfRec> frame;
};

MenuRun play(const std::string& script, const std::string& input, int frames) {
    testkit::TempDir dir;
    fs::copy(kData, dir.path(), fs::copy_options::recursive);
    testkit::writeFile(dir / "_system.gks", script);
    testkit::writeFile(dir / "input.txt", input);
    MenuRun r;
    const auto res = testkit::run("'" + testkit::builtProgram("gsx").string() + "' '" + dir.path().string() +
                                      "' --headless --frames " + std::to_string(frames) + " --input '" +
                                      (dir / "input.txt").string() + "' --dump-vars '" + (dir / "v.bin").string() +
                                      "' --dump-audio '" + (dir / "a.wav").string() + "' --dump-frame '" +
                                      (dir / "f.png").string() + "'",
                                  60);
    r.status = res.status;
    r.output = res.output;
    const std::string b = testkit::readFile(dir / "v.bin");
    r.vars.assign(5000, 0);
    for (size_t i = 0; i < 5000 && i * 4 + 3 < b.size(); ++i)
        r.vars[i] = int32_t(uint32_t(uint8_t(b[4 * i])) | uint32_t(uint8_t(b[4 * i + 1])) << 8 |
                            uint32_t(uint8_t(b[4 * i + 2])) << 16 | uint32_t(uint8_t(b[4 * i + 3])) << 24);
    r.audio = testkit::readFile(dir / "a.wav");
    const std::string png = testkit::readFile(dir / "f.png");
    DXGLdecodePicture({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, 0, r.frame);
    return r;
}

// The sample data of a WAV file (its "data" chunk).
std::string samplesOf(const std::string& wav) {
    for (size_t p = 12; p + 8 <= wav.size();) {
        const uint32_t len = uint32_t(uint8_t(wav[p + 4])) | uint32_t(uint8_t(wav[p + 5])) << 8 |
                             uint32_t(uint8_t(wav[p + 6])) << 16 | uint32_t(uint8_t(wav[p + 7])) << 24;
        if (wav.compare(p, 4, "data") == 0) return wav.substr(p + 8, len);
        p += 8 + len + (len & 1);
    }
    return {};
}

// How many times the sound's samples occur whole in the captured output.
int occurrences(const std::string& captured, const char* sound) {
    const std::string s = samplesOf(testkit::readFile(kData / "Sound" / (std::string(sound) + ".wav")));
    if (s.empty()) return -1;
    int n = 0;
    for (size_t p = captured.find(s); p != std::string::npos; p = captured.find(s, p + s.size())) ++n;
    return n;
}

uint32_t pixel(const SurfRec& f, int x, int y) {
    const uint8_t* p = f.pixels + y * f.pitch + x * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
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
        {"keys", "2 mouse 600 500\n3 key down 0xD0\n4 key up 0xD0\n10 key down 0xD0\n11 key up 0xD0\n"
                 "17 key down 0x1C\n18 key up 0x1C\n"},
        {"controller", "1 joy 0 plug\n2 mouse 600 500\n3 joy 0 axis 1 65535\n4 joy 0 axis 1 32768\n"
                       "10 joy 0 axis 1 65535\n11 joy 0 axis 1 32768\n17 joy 0 button 0 down\n18 joy 0 button 0 up\n"},
    };
    for (const Case& k : cases) {
        const MenuRun r = play(menuScript("", kMenu), k.input, 30);
        ASSERT_EQ(r.status, 0) << k.what << r.output;
        EXPECT_EQ(r.vars[100], 1) << k.what;
        EXPECT_EQ(r.vars[102], 1) << k.what;
        EXPECT_EQ(occurrences(r.audio, "SEok"), 1) << k.what;
        EXPECT_EQ(occurrences(r.audio, "SEcancel"), 0) << k.what;
        EXPECT_EQ(occurrences(r.audio, "SEcmove"), k.input.find("key") != std::string::npos ||
                                                          k.input.find("joy") != std::string::npos
                                                      ? 2
                                                      : 1)
            << k.what;
        ASSERT_NE(r.frame, nullptr);
        EXPECT_EQ(pixel(*r.frame, 150, 162), 0x102030u) << k.what << ": a decision hides the highlights";
    }
}

TEST(E2eMenus, TheOptionUnderThePointerShowsItsFrameAndTheSoundsPlayOnce) {
    // Hover over item 1 for several frames, then over item 0, and stay.
    const MenuRun r = play(menuScript("", kMenu), "2 mouse 150 170\n8 mouse 150 110\n", 14);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[100], -5);
    EXPECT_EQ(occurrences(r.audio, "SEcmove"), 2);
    ASSERT_NE(r.frame, nullptr);
    EXPECT_EQ(pixel(*r.frame, 101, 101), 0xFFC800u);  // golden frame of item 0
    EXPECT_EQ(pixel(*r.frame, 101, 161), 0x102030u);  // item 1 back to the background

    // The cancel button's release cancels with its sound.
    const MenuRun c = play(menuScript("", kMenu), "3 button right down\n4 button right up\n", 10);
    ASSERT_EQ(c.status, 0) << c.output;
    EXPECT_EQ(c.vars[100], -1);
    EXPECT_EQ(occurrences(c.audio, "SEcancel"), 1);
    EXPECT_EQ(occurrences(c.audio, "SEok"), 0);
}

}  // namespace
