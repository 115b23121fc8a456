// What the runtime's own compile and loaders tell an author under GSX_DEBUG_OUT=1: a slip
// that compiles is warned of with its line, a compile error is said once with its line, a
// missing file of every kind names the line that asked for it, and a byte-order mark hides
// no line.
#include <gtest/gtest.h>

#include <string>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

using testkit::kIdle;

size_t countOf(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// A font, a message window 2 and a face's character 3, on lines 2 to 14.
const std::string kFontAndWindow =
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"IPA\"\nFontCtrl 0, 0x121, 0, 20, 10, 400\n"
    "FontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    "SMake 2, 740, 120\nCMake 2, 2, 0, 0, 740, 120, 30, 465, 0, 18\nTSet 2, 24, 0, 0, 0, 1, 0, 0\nCShow 2, 1\n"
    "SMake 3, 320, 64\nCMake 3, 3, 0, 0, 64, 64, 36, 470, 0, 19\nCShow 3, 1\n";

TEST(E2eAuthorMessages, EachSlipIsSaidOnceWithItsLine) {
    struct Case {
        const char* what;
        std::string script;
        std::string line;  // the debug line, whole or its start
    } cases[] = {
        {"a compile error", ":start\nNoSuchCommand 1\n@1 = 1\n" + kIdle,
         "_system.gks:2: Script Compile Error:Undefined command. [NoSuchCommand 1]\n"},
        {"a block opened inside an open block", ":start\n{2\npage one\n{2\npage two\n}\n@1 = 1\n" + kIdle,
         "_system.gks:4: warning: message block \"{\" inside the block opened at line 2"},
        {"a movie", ":start\nMovieS 0, 0, \"nomovie\", 0, 10, 10, -1, -1, 1, 0\n@1 = 1\n" + kIdle,
         "Movie Load Error:[nomovie] not found, asked at _system.gks:2\n"},
        {"a data table", ":start\nFreeDBCtrl 201, 0, 1, \"tbl.txt\", 1, \"%d\", 1, 4\n@1 = 1\n" + kIdle,
         "Data Table Load Error:[tbl.txt] not found, asked at _system.gks:2\n"},
        {"a palette", ":start\nPalLoad 0, \"pal\", 10\n@1 = 1\n" + kIdle,
         "Palette Load Error:[pal] not found, asked at _system.gks:2\n"},
        {"a line table", ":start\nLTblLoad 0, \"lines\", 10\n@1 = 1\n" + kIdle,
         "Line Table Load Error:[lines] not found, asked at _system.gks:2\n"},
        {"a face",
         ":start\n" + kFontAndWindow +
             "{2\n\\FaceInit(1, 3, 3, 64, 64, 5, 0, 0, 100, 18, 1, -100, -1, -1, -1, 32, 1, -100, -1, -1, -1, -1, 0xC0, 0, "
             "72, 96, 24, 1, 24, 10, 20, 20, 20, -1)\n\\Face(7, 0)Hello.\n}\n@1 = 1\n" +
             kIdle,
         "Face Load Error:[face07] not found: no Graph\\face07.png, .bmp, .dds or .FBX, asked at _system.gks:17\n"},
        {"a font name no face has",
         ":start\nFontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"NoSuchFace\"\n"
         "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0\n@1 = 1\n" +
             kIdle,
         "Font Not Found:[NoSuchFace] for font slot 0: no installed face has that name\n"},
    };
    for (const Case& c : cases) {
        testkit::Game g;
        g.source(c.script);
        const testkit::GameRun r =
            g.play({.frames = 30,
                    .prefix = "FONTCONFIG_FILE=" + (testkit::sourceDir() / "tests/data/fonts/ipa.conf").string() +
                              " GSX_DEBUG_OUT=1 "});
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output;
        EXPECT_EQ(r.vars[1], 1) << c.what << "\n" << r.output;
        EXPECT_EQ(countOf(r.output, c.line), 1u) << c.what << "\n" << r.output;
        EXPECT_LE(countOf(r.output, "Compile Error"), 1u) << c.what << "\n" << r.output;
    }
}

// No CP932 text starts with a UTF-8 byte-order mark: it is skipped, so the first line runs.
TEST(E2eAuthorMessages, AByteOrderMarkHidesNoLine) {
    testkit::Game g;
    g.source("\xEF\xBB\xBF:start\n@1 = 7\n" + kIdle + ":other\n@1 = 9\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 3, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 7) << r.output;
    EXPECT_EQ(countOf(r.output, "_system.gks:1: warning: a UTF-8 byte-order mark"), 1u) << r.output;
    EXPECT_EQ(r.output.find("Undefined command"), std::string::npos) << r.output;
}

// A string saved as UTF-8 whose last byte is a CP932 lead byte still ends at its quote.
TEST(E2eAuthorMessages, AUtf8StringEndsAtItsQuote) {
    testkit::Game g;
    g.source(":start\nRegSetStr 100, 0, \"\xE3\x81\x82\xE3\x81\x8B\xE3\x82\x8A\", @1 = 1\n@2 = 5\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 3, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[2], 5) << r.output;
    EXPECT_EQ(countOf(r.output, "_system.gks:2: warning: the line reads as UTF-8"), 1u) << r.output;
    EXPECT_EQ(r.output.find("closing quote"), std::string::npos) << r.output;
}

}  // namespace
