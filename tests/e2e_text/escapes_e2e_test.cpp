// Text escapes through the runtime binary: a face with its name plate beside the message,
// the fall-back to pair 0's picture, text layout escapes, a voice line heard from the frame
// its escape runs, and the page wait on scripted input. The scripts start their messages
// from logic frame 70 on (the first pass catches up on the start-up time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

struct Played : testkit::GameRun {
    // Dark pixels (text ink) in a rectangle of the frame.
    int32_t ink(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return frame.countIf(
            [](uint32_t v) { return (v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && ((v >> 16) & 0xFF) < 0x60; }, x0,
            y0, x1, y1);
    }
};

class Game {
public:
    std::filesystem::path dir() const { return game_.dir.path(); }
    void file(const std::string& name, const std::string& bytes) { game_.file(name, bytes); }
    void tool(const std::string& cmd) {
        const auto r = testkit::run("cd '" + dir().string() + "' && " + cmd, 60);
        ASSERT_EQ(r.status, 0) << cmd << "\n" << r.output;
    }
    Played play(const std::string& body, int passes, const std::string& input = "") {
        file("_system.gks", body);
        Played r{game_.play({.frames = passes, .input = input, .frame = true, .audio = true})};
        // Kept for a look by eye: the last frame of each run.
        testkit::writeFile(testkit::builtProgram("gsx").parent_path() / "escapes_last.png", r.png);
        return r;
    }

private:
    testkit::Game game_;
};

// A white page; window 10 (600 x 100 at 100, 400) on a light panel; face character 40 shows
// surface 30 at (110, 410); speaker 5 (whose faces are face05) is "Aki" with a name plate.
const std::string kSetUp =
    ":start\n"
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFFFFFFFF\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 10, 600, 100\nSFillR 10, 0, 0, -1, -1, 0xFFE0E0E0\n"
    "CMake 10, 10, 0, 0, 600, 100, 100, 400, 0, 10\nCShow 10, 1\n"
    "CMake 40, 30, 0, 0, 64, 64, 110, 410, 0, 20\nCShow 40, 1\n"
    "TSet 10, 24, 0, 0, 0, 1, 0, 0\n"
    "VoiceChrSet 5, 0, 0x80, -1, -1, -1, -1, \"Aki\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"\n"
    ":hold\n@50 = @50 + 1\nWait 1\nIf @50 < 70 \"hold\"\n";
using testkit::kIdle;
// Pair 1: 64 x 64 cells in 4 columns, text origin (90, 20), name plate (0, 76) 84 x 24.
// Pair 0: 32 x 32 cells in 8 columns on the same surface and character.
const std::string kFaces =
    "{10\n"
    "\\FaceInit(1, 30, 40, 64, 64, 4, 0, 0, 90, 20, -1, -100, -1, -1, -1, -1, -1, -100, -1, -1, -1, -1, "
    "0x80, 0, 76, 84, 24, 1, 24, 10, 20, 20, 20, -1)"
    "\\FaceInit(0, 30, 40, 32, 32, 8, 0, 0, 90, 20, -1, -100, -1, -1, -1, -1, -1, -100, -1, -1, -1, -1, "
    "0, 0, 0, 0, 0, 1, 24, 10, 20, 20, 20, -1)\n"
    "}\n";

void pictures(Game& g) {
    g.file("Graph/.keep", "");
    // face05: eight 64 x 64 cells of distinct colours with a dot each; face00: 32 x 32 cells.
    g.tool(
        "convert -size 64x64 xc:'#C03020' xc:'#20C030' xc:'#3020C0' xc:'#C0C020' +append -fill black "
        "-draw 'point 5,7' -draw 'point 133,20' r0.png && "
        "convert -size 64x64 xc:'#20C0C0' xc:'#C020C0' xc:'#808080' xc:'#404040' +append r1.png && "
        "convert r0.png r1.png -append Graph/face05.png && "
        "convert -size 256x64 gradient:'#FF8000-#0080FF' -fill black -draw 'point 40,40' Graph/face00.png && "
        "convert Graph/face05.png -crop 64x64+128+0 +repage cell52.png && "
        "convert Graph/face00.png -crop 32x32+32+32 +repage cell09.png");
}

int32_t mismatches(const testkit::Frame& frame, const testkit::Frame& cell, int32_t x0, int32_t y0) {
    int32_t n = 0;
    for (int32_t y = 0; y < cell.height; ++y)
        for (int32_t x = 0; x < cell.width; ++x) n += frame.pixel(x0 + x, y0 + y) != cell.pixel(x, y);
    return n;
}

TEST(E2eEscapes, FaceCellNamePlateAndTextOrigin) {
    testkit::pinFonts("ipa");
    Game g;
    pictures(g);
    const Played r = g.play(kSetUp + kFaces + "IPageStart 1\n{10\n\\Face(5, 2)\\eGood day\n}\n" + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    const testkit::Frame cell = testkit::readFrame(g.dir() / "cell52.png");
    ASSERT_TRUE(cell);
    EXPECT_EQ(mismatches(r.frame, cell, 110, 410), 0);
    EXPECT_GT(r.ink(100, 476, 184, 500), 20);  // the name plate survived the page clear
    EXPECT_GT(r.ink(190, 420, 250, 445), 20);  // the text starts at the face's text origin
    EXPECT_EQ(r.ink(100, 420, 110, 445), 0);
    EXPECT_EQ(r.ink(176, 400, 189, 476), 0);
}

TEST(E2eEscapes, AFaceMissingForPairOneFallsBackToPairZero) {
    testkit::pinFonts("ipa");
    Game g;
    pictures(g);
    // Face 9 of pair 1 would be cell 8 of face09, which does not exist: cell 9 of face00.
    const Played r = g.play(kSetUp + kFaces + "IPageStart 1\n{10\n\\Face(9, 8)\\eGood day\n}\n" + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    const testkit::Frame cell = testkit::readFrame(g.dir() / "cell09.png");
    ASSERT_TRUE(cell);
    EXPECT_EQ(mismatches(r.frame, cell, 110, 410), 0);
}

// Frames of 16 ms at 44.1 kHz: where in the captured audio a logic frame's sound begins.
constexpr double kBytesPerFrame = 44100.0 * 4 * 16 / 1000;

TEST(E2eEscapes, VoiceLineHeardFromItsFrameOrSilentAtItsGates) {
    testkit::pinFonts("ipa");
    Game g;
    g.tool("mkdir -p Sound && sox -D -n -r 44100 -b 16 -c 2 Sound/05_00012.wav synth 0.3 sine 440 vol 0.4");
    const std::string voice = testkit::wavSamples(testkit::readFile(g.dir() / "Sound" / "05_00012.wav"));
    ASSERT_GT(voice.size(), 40000u);
    // Speaker 5's voice is on while global flag 7 is set.
    const std::string setUp = kSetUp +
                              "VoiceChrSet 5, 7, 0, -1, -1, -1, -1, \"Aki\", \"\", \"\", \"\", \"\", "
                              "\"\", \"\", \"\"\n";
    const std::string line = "{10\nGood\\Voice(0, 5, 12, 100) day\n}\n@100 = @50\n";
    struct Case {
        const char* what;
        std::string before;
        bool heard;
    };
    const Case cases[] = {
        {"voice flag set", "IGblFlgSet 7\n", true},
        {"voice flag clear", "", false},
        {"skipping", "IGblFlgSet 7\nISkipSet 0x400, 1\n", false},
        {"auto, speed and wait 0, voice wait off",
         "IGblFlgSet 7\nCfgCtrl 0xFF00, 18, 0, 0, 0, 0, 0, 0, 0, 0\nISkipSet 0x4000000, 1\n", false},
    };
    auto heardAt = [&](const std::string& before) -> std::pair<bool, size_t> {
        const Played r = g.play(setUp + before + line + kIdle, 120);
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string out = testkit::wavSamples(r.audio);
        const size_t at = out.find(voice);
        if (at == std::string::npos) {
            EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos) << before;
        }
        return {at != std::string::npos, at};
    };
    for (const Case& k : cases) EXPECT_EQ(heardAt(k.before).first, k.heard) << k.what;
    // Ten frames later in the script, ten frames later in the sound.
    const auto [on, at] = heardAt("IGblFlgSet 7\n");
    const auto [later, at10] = heardAt("IGblFlgSet 7\nWait 10\n");
    ASSERT_TRUE(on && later);
    EXPECT_EQ(at % 4, 0u);
    EXPECT_NEAR(double(at10) - double(at), 10 * kBytesPerFrame, 8.0);
}


// Waits on the frame clock: @60 counts logic frames from a task of its own; @101 and @102
// note it before and after the wait, @103 is 1 once the wait ended.
const std::string kTick = "CMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"tick\"\n";
const std::string kTickTask = ":tick\n@60 = @60 + 1\nWait 1\nJump \"tick\"\n";

std::string waiting(const std::string& before, const std::string& escape) {
    return kSetUp + kTick + before + "@101 = @60\n{10\nA" + escape + "B\n}\n@102 = @60\n@103 = 1\n" + kIdle + kTickTask;
}

TEST(E2eEscapes, WaitsOnScriptedFrames) {
    testkit::pinFonts("ipa");
    Game g;
    struct Case {
        const char* what;
        std::string before, escape, input;
        int32_t frames;  // between the notes; -1: still waiting at the end
    };
    // Pass 20 is well after the message started; X (0x2D) is the cancel key, Return (0x1C) decides.
    const Case cases[] = {
        {"\\t 0", "", "\\t 0)", "", 0},
        {"\\t 3", "", "\\t 3)", "", 3},
        {"\\tk 64, cancel held", "", "\\tk 64)", "1 key down 0x2D\n", 4},
        {"\\tk 64, nothing held", "", "\\tk 64)", "", 64},
        {"\\p, no key", "", "\\p", "", -1},
        {"\\p, skipping", "ISkipSet 0x400, 1\n", "\\p", "", 0},
    };
    for (const Case& k : cases) {
        const Played r = g.play(waiting(k.before, k.escape), 140, k.input);
        ASSERT_EQ(r.status, 0) << k.what << r.output;
        if (k.frames < 0) {
            EXPECT_EQ(r.vars[103], 0) << k.what;
        } else {
            EXPECT_EQ(r.vars[103], 1) << k.what;
            EXPECT_EQ(r.vars[102] - r.vars[101], k.frames) << k.what;
        }
    }
    // A press ends the page wait in its frame: five passes later, five frames later.
    auto ended = [&](const std::string& input) {
        Played r = g.play(waiting("", "\\p"), 140, input);
        EXPECT_EQ(r.vars[103], 1) << input;
        return r.vars;
    };
    const std::vector<int32_t> first = ended("100 key down 0x1C\n101 key up 0x1C\n");
    const int32_t at = first[102];
    EXPECT_EQ(ended("105 key down 0x1C\n106 key up 0x1C\n")[102] - at, 5);
    // A key going down in the frame the wait begins must be released first; the next press ends it.
    const int32_t begins = 100 - (at - first[101]);
    auto key = [](int32_t pass, const char* how) { return std::to_string(pass) + " key " + how + " 0x1C\n"; };
    const std::vector<int32_t> v =
        ended(key(begins, "down") + key(begins + 3, "up") + key(begins + 8, "down") + key(begins + 9, "up"));
    EXPECT_EQ(v[102] - v[101], 8);
}

// \vw that names the window's own character sets it and then moves it by the same
// differences: the window at (100, 400) goes to (130, 420) and on by (30, 20); another
// character moves the window once.
TEST(E2eEscapes, MovingWithTheWindowsOwnCharacterMovesItTwice) {
    struct Case {
        const char* escape;
        int32_t x, y;  // where the window's panel lands
    };
    const Case cases[] = {{"\\vw 10, 130, 420, 15)", 160, 440}, {"\\vw 40, 140, 420, 20)", 130, 410}};
    for (const Case& k : cases) {
        Game g;
        const Played r = g.play(kSetUp + "{10\n" + k.escape + "\n}\n@60 = 1\n" + kIdle, 80);
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[60], 1);
        const uint32_t panel = 0xE0E0E0, page = 0xFFFFFF;
        EXPECT_EQ(r.frame.count(panel, 0, 0, 800, 600), 600 * 100) << k.escape;
        EXPECT_EQ(r.frame.pixel(k.x, k.y), panel) << k.escape;
        EXPECT_EQ(r.frame.pixel(k.x - 1, k.y), page) << k.escape;
        EXPECT_EQ(r.frame.pixel(k.x, k.y - 1), page) << k.escape;
    }
}

// A 700 x 500 window at (50, 50) on the white page, main code 24 (20-pixel Gothic, cells 20 x
// 40), ruby code 9 (12 pixels, cells 6 x 12); palette 0 entries 1-5 black, red, green, blue,
// magenta.
const std::string kLayoutSetUp =
    ":start\n"
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\n"
    "FontCtrl 0, 0x121, 1, 12, 6, 400\nFontCtrl 0, 0x131, 9, 0, 1\nFontCtrl 0, 0\n"
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFFFFFFFF\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 10, 700, 500\nSFillR 10, 0, 0, -1, -1, 0xFFF0F0F0\n"
    "CMake 10, 10, 0, 0, 700, 500, 50, 50, 0, 10\nCShow 10, 1\n"
    "TSet 10, 24, 0, 0, 0, 1, 0, 0\n"
    "VoiceChrSet 3, 0, 0, -1, -1, -1, -1, \"#1\\\\x\", \"r#\\\\\", \"\", \"\", \"\", \"\", \"\", \"\"\n"
    ":hold\n@50 = @50 + 1\nWait 1\nIf @50 < 70 \"hold\"\n"
    "{10\n\\FontCol(1, 0x000000, 0, 0, 0, 0, 0, 0)\\FontCol(2, 0xFF0000, 0, 0, 0, 0, 0, 0)"
    "\\FontCol(3, 0x00FF00, 0, 0, 0, 0, 0, 0)\\FontCol(4, 0x0000FF, 0, 0, 0, 0, 0, 0)"
    "\\FontCol(5, 0xFF00FF, 0, 0, 0, 0, 0, 0)\\mdr 1, 9, 0, 0, 12, 12)\\ColF(0x200, -1)\n}\n";

TEST(E2eEscapes, RubyNamesIndentsLinesColoursAndSizes) {
    testkit::pinFonts("ipa");
    Game g;
    // Line 1 at y 40: ruby over a wider base (two characters, one reading) at x 0 and over a
    // narrower one (one character, three readings) from x 48; an emphasis mark from x 120.
    // Line 2: the name and the name with its reading, "#" and "\" printed as themselves.
    // Line 3: two half spaces of indent, then two lines of text: the second starts at x 20.
    // Line 5: \$ with a line feed. Line 7: colours and sizes.
    const std::string text =
        "{10\n\\v 0, 40)\\R(\"\x8A\xBF\x8E\x9A\", \"\x82\xA9\")\\R(\"\x8E\x9A\", \"\x82\xA9\x82\xF1\x82\xB6\")"
        "\\RA(\"\x81\x45\")\x8B\xAD\x92\xB2\\RA(\"\")\n"
        "\\n\\n\\Name(0, 3) \\NameR(0, 3)\n"
        "\\n\\n\\x\\xhanging\\nindent\n"
        "\\n\\$ \"one\\ntwo\")\n"
        "\\n\\nA\\Col(2)red\\ColS(3, 4)green\\ColF(0x1, 5)pink\\ms 4, 9)small\\md 1, 24)big\n}\n";
    const Played r = g.play(kLayoutSetUp + text + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    testkit::writeFile(testkit::builtProgram("gsx").parent_path() / "escapes_layout.png", r.png);
    auto count = [&](uint32_t rgb, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += r.frame.pixel(x, y) == rgb;
        return n;
    };
    // Readings sit above their bases, in the 12 pixels above line 1.
    EXPECT_GT(r.ink(50 + 8, 50 + 28, 50 + 40, 50 + 40), 5);    // centred over the wider base
    EXPECT_GT(r.ink(50 + 48, 50 + 28, 50 + 84, 50 + 40), 10);  // spread over the narrower one
    EXPECT_GT(r.ink(50, 50 + 40, 50 + 84, 50 + 62), 40);       // the bases
    // The hanging indent: the second line starts 20 pixels in, as the first.
    EXPECT_EQ(r.ink(50, 50 + 200, 50 + 20, 50 + 240), 0);
    EXPECT_GT(r.ink(50 + 20, 50 + 200, 50 + 60, 50 + 240), 20);
    // \\$: "two" on the line below "one", at the line start.
    EXPECT_GT(r.ink(50, 50 + 280, 50 + 60, 50 + 320), 20);
    EXPECT_GT(r.ink(50, 50 + 320, 50 + 60, 50 + 360), 20);
    // Colours of the last line (y 400): red, green, magenta; "small" in the 12-pixel font.
    EXPECT_GT(count(0xFF0000, 50, 50 + 400, 750, 50 + 440), 10);
    EXPECT_GT(count(0x00FF00, 50, 50 + 400, 750, 50 + 440), 10);
    EXPECT_GT(count(0xFF00FF, 50, 50 + 400, 750, 50 + 440), 10);
}

// The columns where runs of ink begin in a band of rows of the frame.
std::vector<int32_t> inkStarts(const Played& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<int32_t> starts;
    bool before = false;
    for (int32_t x = x0; x < x1; ++x) {
        const bool here = r.ink(x, y0, x + 1, y1) > 0;
        if (here && !before) starts.push_back(x);
        before = here;
    }
    return starts;
}

TEST(E2eEscapes, ASpreadReadingStartsAndEndsWithItsBase) {
    testkit::pinFonts("ipa");
    Game g;
    // Base 漢字 (two cells of 20: 40 pixels), reading ■■■ in ruby cells of 10: the pitch is
    // 2 · (40 − 10) / (6 − 2) = 15, so the last square starts 30 in and ends with the base.
    // Once through \R( at x 10 and once through \NameR( at x 210, both on line y 40.
    const std::string kanji = "\x8A\xBF\x8E\x9A", squares = "\x81\xA1\x81\xA1\x81\xA1";
    const std::string text = "VoiceChrSet 4, 0, 0, -1, -1, -1, -1, \"" + kanji + "\", \"" + squares +
                             "\", \"\", \"\", \"\", \"\", \"\", \"\"\n"
                             "{10\n\\mdr 1, 9, 0, 0, 10, 12)\\v 10, 40)\\R(\"" +
                             kanji + "\", \"" + squares + "\")\\v 210, 40)\\NameR(0, 4)\n}\n";
    const Played r = g.play(kLayoutSetUp + text + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    // The squares fill the 12 rows above the line (window at 50, 50).
    for (const int32_t x : {10, 210}) {
        const std::vector<int32_t> starts = inkStarts(r, 50 + x - 4, 50 + 28, 50 + x + 50, 50 + 40);
        ASSERT_EQ(starts.size(), 3u) << x;
        EXPECT_EQ(starts[1] - starts[0], 15) << x;
        EXPECT_EQ(starts[2] - starts[1], 15) << x;
    }
}

// The box of the ink in a rectangle of the frame: left, top, width, height.
std::vector<int32_t> inkBox(const Played& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t l = x1, t = y1, rt = x0, b = y0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (r.ink(x, y, x + 1, y + 1) > 0)
                l = std::min(l, x), t = std::min(t, y), rt = std::max(rt, x + 1), b = std::max(b, y + 1);
    return {l, t, rt - l, b - t};
}

TEST(E2eEscapes, AMarkWithoutItsOwnFontIsDrawnInTheTextsFont) {
    testkit::pinFonts("ipa");
    Game g;
    // Ruby code 40 names size entry 5, which has no font: the mark ■ over あ at x 10 comes
    // out as the ■ printed plainly at x 200, from (10 + (20 − 12) / 2, 60 − 24).
    const std::string text =
        "FontCtrl 0, 0x131, 40, 0, 5\n"
        "{10\n\\mdr 1, 40, 0, 0, 12, 24)\\v 10, 60)\\RA(\"\x81\xA1\")\x82\xA0\\RA(\"\")\\v 200, 60)\x81\xA1\n}\n";
    const Played r = g.play(kLayoutSetUp + text + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame);
    const std::vector<int32_t> mark = inkBox(r, 50, 50 + 30, 50 + 100, 50 + 58);
    const std::vector<int32_t> plain = inkBox(r, 50 + 190, 50 + 50, 50 + 260, 50 + 90);
    ASSERT_GT(plain[2], 10);
    EXPECT_EQ(mark[0] - (50 + 14), plain[0] - (50 + 200));
    EXPECT_EQ(mark[1] - (50 + 36), plain[1] - (50 + 60));
    EXPECT_EQ(mark[2], plain[2]);
    EXPECT_EQ(mark[3], plain[3]);
}

TEST(E2eEscapes, SystemVoiceHeardSampleForSampleWithItsEntryNumber) {
    Game g;
    g.tool(
        "mkdir -p Sound && sox -D -n -r 44100 -b 16 -c 2 Sound/sv_two.wav synth 0.25 sine 620 vol 0.4 && "
        "sox -D -n -r 44100 -b 16 -c 2 Sound/sv_one.wav synth 0.25 sine 300 vol 0.4");
    const std::string two = testkit::wavSamples(testkit::readFile(g.dir() / "Sound" / "sv_two.wav"));
    const std::string one = testkit::wavSamples(testkit::readFile(g.dir() / "Sound" / "sv_one.wav"));
    ASSERT_GT(two.size(), 40000u);
    const Played r = g.play(
        ":start\nSysVoice 1, 4, 1, 1, 1, \"sv_one\"\nSysVoice 1, 4, 2, 1, 1, \"sv_two\"\n"
        "@100 = -9\nSysVoice 16, 6, 4, 2, 100\nSysVoice 16, 6, 99, 1, 101\n" +
            kIdle,
        40);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[100], 2);  // the entry played, not 1
    EXPECT_EQ(r.vars[101], 0);  // no such group
    const std::string out = testkit::wavSamples(r.audio);
    EXPECT_NE(out.find(two), std::string::npos);
    EXPECT_EQ(out.find(one), std::string::npos);
}

// Stand displays on a block of variables: link 52 (stand 2) writes its character words to
// @1000 (x is @1006, the order key @1009). Every step of the expected list is a tween that
// leaves its own number in the order key and 400 more in x; a held one keeps the slot there.
std::string standStep(int32_t n, uint32_t flags) {
    const std::string s = std::to_string(n);
    return "AutoDBCtrl -1, 0x200, " + s + ", 0x1010, " + std::to_string(flags) + ", 1, 0, " + s + ", 0, 1, " + s + "\n";
}

TEST(E2eEscapes, StandStepListsReadBackFromTheSlotWithStandWAndStandE) {
    testkit::pinFonts("ipa");
    Game g;
    // Text speed 30 ms a character: the window shows text progressively.
    std::string steps = "CfgCtrl 0xFF00, 18, 30, 0, 0, 0, 30, 0, 0, 0\nAutoDBCtrl -1, 0x100, 52, 0, 1000\n";
    for (const int32_t s : {100, 201, 1000, 1900}) steps += standStep(s, 1);
    steps += standStep(1020, 0x10000000);
    // Held steps: one finish with all = 1 moves the slot on by one step a frame.
    std::string walk = "Wait 1\n";
    for (int32_t k = 0; k < 4; ++k) walk += "@" + std::to_string(201 + k) + " = @1009\nAutoDBCtrl -1, 0x341, -1, 1\n";
    // Then the progressive text step of 10 frames: \StandW( waits for it; a second one does not.
    const std::string standW =
        "@110 = @60\n{10\n\\StandW(\n}\n@111 = @60\n@205 = @1009\n@206 = @1006\n"
        "@112 = @60\n{10\n\\StandW(\n}\n@113 = @60\n";
    // Unheld, the slot runs straight to the text step of 40 frames; \StandE( ends it at once.
    std::string unheld;
    for (const int32_t s : {100, 201, 1000, 1900}) unheld += standStep(s, 0);
    const std::string standE =
        unheld +
        "@1009 = 0\n{10\n\\StandS(40, 2)B\n}\nWait 1\n@207 = @1009\n"
        "@120 = @60\n{10\n\\StandE(\n}\n@121 = @60\nWait 1\n@208 = @1009\n@209 = @1006\n@130 = 1\n";
    const Played r = g.play(kSetUp + kTick + steps + "{10\n\\StandS(10, 2, 300, 401, 599, 1100)A\n}\n" + walk + standW +
                                standE + kIdle + kTickTask,
                            200);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[130], 1);
    // 20·V1 + V2 + 2i + 2 = 2 and 4 with V3 = 0 and V4 = 1 (V5 is -1: no third), no V7 step,
    // the look step 1000 and the position step 1900, then 1020 with the wait.
    EXPECT_EQ(std::vector<int32_t>(r.vars.begin() + 201, r.vars.begin() + 205),
              (std::vector<int32_t>{100, 201, 1000, 1900}));
    EXPECT_EQ(r.vars[205], 1020);
    EXPECT_EQ(r.vars[206], 1420);
    const int32_t waited = r.vars[111] - r.vars[110];
    EXPECT_GE(waited, 5);
    EXPECT_LE(waited, 10);
    EXPECT_EQ(r.vars[113] - r.vars[112], 0);  // the slot ended with its list
    EXPECT_GT(r.vars[207], 1020);             // on its way from 1900 to 1020
    EXPECT_LT(r.vars[207], 1900);
    EXPECT_LE(r.vars[121] - r.vars[120], 2);  // not 40
    EXPECT_EQ(r.vars[208], 1020);
    EXPECT_EQ(r.vars[209], 1420);
}

}  // namespace
