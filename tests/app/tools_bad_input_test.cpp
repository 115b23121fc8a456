// The authors' tools on bad input: a clear message and a failing status, never an abort, and
// never success for an output that was not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

std::string tool(const char* name) { return "'" + testkit::builtProgram(name).string() + "'"; }
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Tools, BadInputAndOutputFailWithAMessage) {
    testkit::TempDir d;
    testkit::writeFile(d / "ok.gks", ":start\nWait 1\n");
    testkit::writeFile(d / "ok.txt", "some text");
    fs::create_directories(d / "folder");
    // An FBX file whose header declares 4 GB of contents.
    ASSERT_EQ(testkit::run(tool("gsxpack") + " fbx " + q(d / "ok.txt") + " " + q(d / "lying.fbx")).status, 0);
    std::string lying = testkit::readFile(d / "lying.fbx");
    lying.replace(12, 4, "\xFF\xFF\xFF\xFF");
    testkit::writeFile(d / "lying.fbx", lying);
    struct Case {
        std::string args;
        std::string says;  // a part of the message
    } cases[] = {
        {tool("gsxc") + " " + q(d / "folder"), "folder"},
        {tool("gsxc") + " " + q(d / "missing.gks"), "cannot read"},
        {tool("gsxc") + " /dev/zero", "too large"},
        {tool("gsxc") + " " + q(d / "ok.gks") + " -o /dev/full", "cannot write /dev/full"},
        {tool("gsxc") + " " + q(d / "ok.gks") + " -o " + q(d / "folder"), "cannot write"},
        {tool("gsxc") + " " + q(d / "ok.gks") + " -o " + q(d / "ok.txt" / "x.gkx"), "cannot write"},
        {tool("gsxpack") + " fbx " + q(d / "folder") + " " + q(d / "x.fbx"), "folder"},
        {tool("gsxpack") + " unfbx " + q(d / "folder") + " " + q(d / "x.txt"), "folder"},
        {tool("gsxpack") + " unfbx " + q(d / "lying.fbx") + " " + q(d / "x.txt"), "declares"},
        {tool("gsxpack") + " fbx " + q(d / "ok.txt") + " /dev/full", "cannot write /dev/full"},
        {tool("gsxpack") + " fbx /dev/zero " + q(d / "x.fbx"), "too large"},
        {tool("gsxpack") + " create " + q(d / "folder") + " " + q(d / "ok.txt"), "cannot write"},
        {tool("gsxpack") + " create /dev/full " + q(d / "ok.txt"), "cannot write /dev/full"},
    };
    for (const auto& c : cases) {
        const auto r = testkit::run(c.args, 60);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_FALSE(fs::exists(d / "x.fbx") || fs::exists(d / "x.txt")) << c.args;
    }
    // Nothing half-written is left beside the outputs.
    for (const auto& e : fs::directory_iterator(d.path())) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(Tools, OutputsReplaceTheOldFileWhole) {
    testkit::TempDir d;
    testkit::writeFile(d / "a.gks", ":start\nWait 1\n");
    testkit::writeFile(d / "a.gkx", std::string(100000, 'x'));
    auto r = testkit::run(tool("gsxc") + " " + q(d / "a.gks"));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string compiled = testkit::readFile(d / "a.gkx");
    EXPECT_LT(compiled.size(), 100000u);
    EXPECT_EQ(compiled.find("xxxx"), std::string::npos);
    r = testkit::run(tool("gsxpack") + " fbx " + q(d / "a.gkx") + " " + q(d / "a.fbx"));
    ASSERT_EQ(r.status, 0) << r.output;
    r = testkit::run(tool("gsxpack") + " unfbx " + q(d / "a.fbx") + " " + q(d / "b.gkx"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(testkit::readFile(d / "b.gkx"), compiled);
}

TEST(Tools, AStringWithoutItsClosingQuoteCompilesWithAWarningNamingItsLine) {
    testkit::TempDir d;
    testkit::writeFile(d / "a.gks", ":fine\nJump \"fine\"\nJump \"open\nWait 1\n");
    const auto r = testkit::run(tool("gsxc") + " " + q(d / "a.gks"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("a.gks:3: warning:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(":2:"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(d / "a.gkx"));
}

// A source that is not CP932 text, or whose message block is still open at its end or where
// the next one opens, compiles as it always did (a byte-order mark is skipped), with one
// warning naming the line; CP932 text, Japanese included, gets none.
TEST(Tools, GsxcWarnsOfTextThatIsNotCp932AndOfABlockLeftOpen) {
    struct Case {
        const char* what;
        std::string source;
        int line;    // the line warned of, 0 none
        int status;  // gsxc's exit status
    } cases[] = {
        {"CP932 Japanese", ":start\n{2\n\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\n}\nWait 1\n", 0, 0},
        {"a byte-order mark", "\xEF\xBB\xBF:start\nWait 1\n", 1, 0},
        {"a byte no CP932 text has", ":start\nWait 1\n// caf\xFF\nWait 1\n", 3, 0},
        {"a lead byte without its trail", ":start\n{2\nab\x82\n}\n", 3, 0},
        {"UTF-8 Japanese", ":start\n{2\n\xE3\x81\x93\xE3\x82\x93\n}\nWait 1\n", 3, 0},
        {"a block left open", ":start\nWait 1\n{2\nsome text\nmore text\n", 3, 0},
        {"a UTF-8 string ending in a CP932 lead byte",
         ":start\nRegSetStr 100, 0, \"\xE3\x81\x82\xE3\x81\x8B\xE3\x82\x8A\"\n", 2, 0},
        {"a block opened inside an open block", ":start\n{2\npage one\nIPageEnd 2\n{2\npage two\n}\n", 5, 0},
    };
    for (const Case& c : cases) {
        testkit::TempDir d;
        testkit::writeFile(d / "a.gks", c.source);
        const auto r = testkit::run(tool("gsxc") + " " + q(d / "a.gks"));
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output;
        EXPECT_EQ(fs::exists(d / "a.gkx"), c.status == 0) << c.what;
        size_t warnings = 0;
        for (size_t at = r.output.find("warning:"); at != std::string::npos; at = r.output.find("warning:", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.line ? 1u : 0u) << c.what << "\n" << r.output;
        if (c.line) {
            const std::string want = "a.gks:" + std::to_string(c.line) + ": warning:";
            EXPECT_NE(r.output.find(want), std::string::npos) << c.what << "\n" << r.output;
        }
    }
}

// A whole file of UTF-8 text is warned of once, its lines counted, with how to convert it.
TEST(Tools, GsxcCountsTheLinesNotCp932PastTheFirstTen) {
    testkit::TempDir d;
    std::string source = ":start\n{2\n";
    for (int i = 0; i < 14; ++i) source += "\xE3\x81\x93\n";
    testkit::writeFile(d / "a.gks", source + "}\n");
    const auto r = testkit::run(tool("gsxc") + " " + q(d / "a.gks"));
    EXPECT_EQ(r.status, 0) << r.output;
    // Text that reads as UTF-8 is one slip of the file, told once with all its lines counted.
    EXPECT_NE(r.output.find("a.gks:3: warning: the script reads as UTF-8, not CP932 (Shift JIS), from here on (14 "
                            "lines)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("a.gks:4:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("a.gks:13:"), std::string::npos) << r.output;
}

// gsxc writes where the runtime reads: a source in a game folder's Script/ (or a folder under it)
// goes to the same place under the game folder's ScrBin/, any other beside itself, and -o makes
// the folders it names. The runtime then plays the compiled start script with no source left.
TEST(Tools, GsxcWritesWhereTheRuntimeReadsAndMakesItsFolders) {
    testkit::TempDir d;
    const fs::path game = d / "game";
    testkit::writeFile(game / "Script" / "_system.gks",
                       ":start\n@7 = 42\nExtCall \"part/more\" \"go\"\n:loop\nWait 1\nJump \"loop\"\n");
    testkit::writeFile(game / "Script" / "part" / "more.gks", ":go\n@8 = 43\nReturn\n");
    testkit::writeFile(d / "loose.gks", ":start\nWait 1\n");
    struct Case {
        std::string args;
        fs::path written;
    } cases[] = {
        {q(game / "Script" / "_system.gks"), game / "ScrBin" / "_system.gkx"},
        {q(game / "Script" / "part" / "more.gks"), game / "ScrBin" / "part" / "more.gkx"},
        {q(d / "loose.gks"), d / "loose.gkx"},
        {q(d / "loose.gks") + " -o " + q(d / "new" / "deeper" / "x.gkx"), d / "new" / "deeper" / "x.gkx"},
    };
    for (const auto& c : cases) {
        const auto r = testkit::run(tool("gsxc") + " " + c.args, 60);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.output;
        EXPECT_TRUE(fs::is_regular_file(c.written)) << c.args << "\n" << r.output;
    }
    EXPECT_FALSE(fs::exists(game / "Script" / "_system.gkx"));
    fs::remove(game / "Script" / "_system.gks");
    fs::remove(game / "Script" / "part" / "more.gks");
    const auto run = testkit::run("'" + testkit::builtProgram("gsx").string() + "' " + q(game) +
                                  " --headless --frames 3 --dump-vars " + q(d / "vars.bin"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto vars = testkit::readVars(d / "vars.bin");
    EXPECT_EQ(vars[7], 42);
    EXPECT_EQ(vars[8], 43);
}

TEST(Tools, GsxcHelpGoesToStandardOutput) {
    const auto r = testkit::run(tool("gsxc") + " --help 2>/dev/null", 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("usage: gsxc"), std::string::npos) << r.output;
}

}  // namespace
