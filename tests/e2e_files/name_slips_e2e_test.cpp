// Names Windows tells apart stay apart, and names it takes for one are found: a compatibility
// ideograph of the IBM and NEC rows is not its unified form, either way; a name converted
// with glibc's SHIFT_JIS table (‾ for 0x7E, 〜 for ～) is found by the game's spelling. Loose
// and packed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

struct Ask {
    int var;
    const char* cp932;  // the name the script asks for
    const char* why;
};
const Ask kAsks[] = {
    {101, "\xFB\x7E.png", "神 of the IBM rows, as stored"},
    {102, "\xEE\x62.png", "神 of the NEC copy of the IBM rows: the same character"},
    {103, "\x90\x5F.png", "the unified 神, which the folder lacks"},
    {104, "\x93\x73.png", "the unified 都, as stored"},
    {105, "\xEE\x9B.png", "都 of the NEC rows, which the folder lacks"},
    {106,
     "a~b\x81\x60"
     "c.png",
     "a~b～c, stored as glibc's SHIFT_JIS wrote it"},
};

std::string start() {
    std::string s = ":start\n";
    for (const Ask& a : kAsks) s += "FileExist " + std::to_string(a.var) + ", 0, \"Graph\", \"" + a.cp932 + "\"\n";
    return s + "@1 = 1\n:idle\nWait 1\nJump \"idle\"\n";
}

void layOut(const testkit::Game& g) {
    for (const char* utf8 : {"\xEF\xA8\x99.png", "\xE9\x83\xBD.png",
                             "a\xE2\x80\xBE"
                             "b\xE3\x80\x9C"
                             "c.png"})
        testkit::writeFile(g.dir / "Graph" / utf8, "x");
    g.source(start());
}

TEST(E2eNameSlips, CompatibilityIdeographsStayApartAndGlibcSpellingsAreFound) {
    for (const bool packed : {false, true}) {
        testkit::Game g;
        layOut(g);
        if (packed) {
            const auto r = testkit::run("'" + testkit::builtProgram("gsxpack").string() + "' create '" +
                                        (g.dir / "ZN4P_Grp.fpk").string() + "' --prefix 'Graph\\' '" +
                                        (g.dir / "Graph").string() + "'");
            ASSERT_EQ(r.status, 0) << r.output;
            fs::remove_all(g.dir / "Graph");
        }
        const testkit::GameRun r = g.play({.frames = 2});
        const std::string what = packed ? "packed: " : "loose: ";
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[1], 1) << r.output;
        EXPECT_EQ(r.vars[103], 0) << what << kAsks[2].why;
        EXPECT_EQ(r.vars[104], 1) << what << kAsks[3].why;
        EXPECT_EQ(r.vars[105], 0) << what << kAsks[4].why;
        EXPECT_EQ(r.vars[106], 1) << what << kAsks[5].why;
        if (!packed) {
            EXPECT_EQ(r.vars[101], 1) << what << kAsks[0].why;
            EXPECT_EQ(r.vars[102], 1) << what << kAsks[1].why;
        } else {
            // An archive holds the bytes its packer wrote for the character, one of the two.
            EXPECT_EQ(r.vars[101] + r.vars[102], 1) << what << kAsks[0].why;
        }
    }
}

}  // namespace
