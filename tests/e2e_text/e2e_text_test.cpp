// The text and mode commands through the runtime binary: variables dumped after a few
// frames, with the IPA faces and with no face at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

// Runs one script as _system.gks and hands back its exit status. The output and the variables are
// filled in before the status is returned, so a failed assertion can still print what the run
// wrote.
struct Game : testkit::Game {
    int run(const std::string& script, int frames, std::vector<int32_t>& vars, std::string& output) const {
        file("_system.gks", script);
        const auto r = play({.frames = frames});
        output = r.output;
        vars = r.vars;
        return r.status;
    }
};

using testkit::kIdle;

// Rebuilds a string from up to eight variables, 32 bytes, taking the low byte of each first:
// 0x6F726154 gives "Taro". The size check keeps a start near the end of the dump in range.
std::string textAt(const std::vector<int32_t>& v, size_t var) {
    std::string s;
    for (size_t i = var; i < v.size() && i < var + 8; ++i)
        for (int b = 0; b < 4; ++b) s += char(uint32_t(v[i]) >> (8 * b));
    // With no zero byte, find gives npos and substr keeps all the bytes.
    return s.substr(0, s.find('\0'));
}

TEST(E2eText, SkipModeWord) {
    testkit::pinFonts("ipa");
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // Each ISkipGet stores the mode word in its own variable, so one run records the state after
    // every change.
    ASSERT_EQ(
        g.run(std::string(":start\nISkipGet 100\nISkipSet 0x400, 1\nISkipGet 101\nISkipSet 0x400, 2\nISkipGet 102\n"
                          "ISkipSet 0x4000000, 0\nISkipGet 103\nIGblPageMode 0x20000\n") +
                  kIdle,
              3, v, out),
        0)
        << out;
    EXPECT_EQ(uint32_t(v[100]), 0x01000100u);
    // Comes to 0x01000D08: the starting bits stay and three are added.
    EXPECT_EQ(uint32_t(v[101]), 0x01000100u | 0x400 | 0x800 | 0x8);
    EXPECT_EQ(uint32_t(v[102]), 0x01000100u | 0x8);  // bit 8 outlives the skip
    // The starting bits 0x01000100 are gone here, while 0x8 is still set.
    EXPECT_EQ(uint32_t(v[103]), 0x4000000u | 0x8000000 | 0x8);
}

TEST(E2eText, SpeakerTable) {
    testkit::pinFonts("ipa");
    Game g;
    std::vector<int32_t> v;
    std::string out;
    // Selectors 16 to 23 pick the eight strings in order, so 17 is the second and 23 the last; 0
    // to 5 pick the numbers before them.
    ASSERT_EQ(g.run(std::string(
                        ":start\n"
                        "VoiceChrSet 3, 12, 0x81, 1, 2, 3, 4, \"Taro\", \"\x82\xBD\x82\xEB\x82\xA4\", \"n2\", \"n3\", "
                        "\"n4\", \"n5\", \"n6\", \"abcdefghijklmnopqrstuvwxyz0123456789\"\n"
                        "VoiceChrGet 200, 3, 17\nVoiceChrGet 210, 3, 23\nVoiceChrGet 4995, 3, 16\n"
                        "VoiceChrGet 4995, 3, 0\nVoiceChrGet 4990, 3, 1\nVoiceChrGet 4991, 3, 5\n"
                        "VoiceChrGet 300, 200, 0\nVoiceInit \"a\", \"b\", 1, 2, 3, 4\n") +
                        kIdle,
                    3, v, out),
              0)
        << out;
    EXPECT_EQ(textAt(v, 200), "\x82\xBD\x82\xEB\x82\xA4");         // the reading of pair 0
    // 26 letters and five digits make 31 bytes, which leaves the last of the 32 for the
    // terminating zero.
    EXPECT_EQ(textAt(v, 210), "abcdefghijklmnopqrstuvwxyz01234");  // cut to 31 bytes
    EXPECT_EQ(v[4995], 12);  // the name did not fit below 5000; the flag number did
    // Still zero, so no part of the name was left behind.
    EXPECT_EQ(v[4996], 0);
    EXPECT_EQ(v[4990], 0x81);
    EXPECT_EQ(v[4991], 4);
    EXPECT_EQ(v[300], 0);  // no speaker 200
}

const std::string kFontSetUp =
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"IPA\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x133, 0, 64, 0, 0, 1, 1, 0, 0, 1, 1\nFontCtrl 0, 0\n"
    "TSet 1, 24, 0, 0, 0, 1, 0, 1\nFontCtrl 0, 0x200, 5, \"none\"\nFontCtrl 0, 0x2FF\n";

TEST(E2eText, FontsSetUpWithAndWithoutFaces) {
    // The IPA faces; no font folder; a font folder without fonts.
    testkit::TempDir empty;
    // This configuration lists only the empty folder, so fontconfig has no faces to offer.
    testkit::writeFile(empty / "fonts.conf",
                       "<?xml version=\"1.0\"?><fontconfig><dir>" + empty.path().string() + "</dir></fontconfig>");
    for (const char* conf : {"ipa", "none", ""}) {
        if (*conf) testkit::pinFonts(conf);
        else setenv("FONTCONFIG_FILE", (empty / "fonts.conf").c_str(), 1);
        Game g;
        std::vector<int32_t> v;
        std::string out;
        EXPECT_EQ(g.run(":start\n" + kFontSetUp + "@1 = 1\n" + kIdle, 3, v, out), 0) << conf << out;
        // The script sets @1 after the font commands, so 1 shows that it got past them.
        EXPECT_EQ(v[1], 1) << conf;
    }
    // The environment belongs to the whole process, so the fonts are pinned again for tests that
    // run later.
    testkit::pinFonts("ipa");
}

}  // namespace
