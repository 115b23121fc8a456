// The runtime binary's own interface: exit statuses, the single instance, the test flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/testkit.h"

namespace {

std::string gsx() { return "'" + testkit::builtProgram("gsx").string() + "'"; }

// The start script every game needs: it waits one frame at a time, for ever.
void writeMainScript(const std::filesystem::path& dir) {
    testkit::writeFile(dir / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n");
}

TEST(Runtime, ExitStatuses) {
    testkit::TempDir game;
    writeMainScript(game.path());
    const std::string dir = "'" + game.path().string() + "'";
    struct Case {
        std::string args;
        int status;
        std::string says;  // a part of the one line on standard error; empty: nothing is said
    } cases[] = {
        {dir + " --headless --frames 3", 0, ""},
        {"'" + (game / "missing").string() + "' --headless --frames 3", 4,
         "gsx: the game folder " + (game / "missing").string() + " does not exist\n"},
        {dir + " --headless --frames", 2, "usage: gsx"},
        {dir + " --headless --bogus", 2, "usage: gsx"},
        {dir + " --headless --input '" + (game / "none.txt").string() + "'", 2, "gsx: --input"},
    };
    for (const auto& c : cases) {
        const auto r = testkit::run(gsx() + " " + c.args + " 2>&1 >/dev/null", 30);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        if (c.says.empty()) EXPECT_EQ(r.output, "") << c.args;
        else EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(Runtime, GameFolderPathOfAnyLength) {
    testkit::TempDir root;
    std::filesystem::path deep = root.path();
    while (deep.string().size() < 600) deep /= std::string(60, 'd');
    std::filesystem::create_directories(deep);
    writeMainScript(deep);
    const auto vars = deep / "vars.bin";
    const auto r =
        testkit::run(gsx() + " '" + deep.string() + "' --headless --frames 2 --dump-vars '" + vars.string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(vars));
}

// A bad line, and a line of an earlier pass than a line before it (it would reach the game
// late), are refused with their line number.
TEST(Runtime, BadInputScriptIsRefusedWithItsLine) {
    testkit::TempDir game;
    writeMainScript(game.path());
    const struct {
        std::string text, says;
    } cases[] = {
        {"# comment\n3 key down 0x1C\n5 jump\n", "line 3: bad event"},
        {"3 key down 0x1C\n5 key up 0x1C\n# comment\n4 key down 0x39\n", "line 4: pass 4 after a line of pass 5"},
        {"2 mouse 10 10\n2 button left down\n7 advance 5\n6 dialog ok\n", "line 4: pass 6 after a line of pass 7"},
    };
    for (const auto& c : cases) {
        testkit::writeFile(game / "in.txt", c.text);
        const auto r = testkit::run(gsx() + " '" + game.path().string() + "' --headless --frames 9 --input '" +
                                    (game / "in.txt").string() + "' 2>&1");
        EXPECT_EQ(r.status, 2) << c.text << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.text << r.output;
    }
    // Lines in pass order, several of one pass among them, are taken.
    testkit::writeFile(game / "in.txt", "2 key down 0x1C\n2 key up 0x1C\n5 key down 0x39\n5 key up 0x39\n");
    const auto r = testkit::run(gsx() + " '" + game.path().string() + "' --headless --frames 9 --input '" +
                                (game / "in.txt").string() + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Runtime, SecondInstanceExitsAtOnceAndACrashDoesNotBlockTheNext) {
    testkit::TempDir game;
    writeMainScript(game.path());
    const std::string run = gsx() + " '" + game.path().string() + "' --headless";
    // The first instance runs (practically) forever; the second is refused while it lives;
    // after the first is killed outright, a new start runs normally.
    // A second start that wins the race for the lock makes the first one exit: start the
    // first again until it is the one holding the lock.
    const std::string script =
        "pid=; second=none\n"
        "for i in $(seq 200); do\n"
        "  if [ -z \"$pid\" ] || ! kill -0 $pid 2>/dev/null; then " +
        run +
        " --frames 2000000000 & pid=$!; sleep 0.05; fi\n"
        "  " +
        run + " --frames 1 2>'" + (game / "err.txt").string() +
        "'; s=$?; if [ $s -eq 3 ]; then second=3; break; fi\n"
        "done\n"
        "echo \"second $second\"; cat '" +
        (game / "err.txt").string() +
        "'\n"
        "kill -9 $pid; wait $pid 2>/dev/null\n" +
        run + " --frames 2; echo \"third $?\"\n";
    const auto r = testkit::run(script, 60);
    EXPECT_NE(r.output.find("second 3\ngsx: another instance is running\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("third 0"), std::string::npos) << r.output;
}

TEST(Runtime, DumpsVariablesAndTheLastFrame) {
    testkit::TempDir game;
    writeMainScript(game.path());
    const auto vars = game / "vars.bin";
    const auto frame = game / "frame.png";
    const auto r = testkit::run(gsx() + " '" + game.path().string() + "' --headless --frames 5 --dump-vars '" +
                                vars.string() + "' --dump-frame '" + frame.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(testkit::readFile(vars).size(), 5000u * 4u);
    const std::string png = testkit::readFile(frame);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian.
    auto be32 = [&](size_t o) {
        return (uint32_t(uint8_t(png[o])) << 24) | (uint32_t(uint8_t(png[o + 1])) << 16) |
               (uint32_t(uint8_t(png[o + 2])) << 8) | uint8_t(png[o + 3]);
    };
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 600u);
}

// Both dumps replace their files whole as the other outputs do: the old file is renamed over,
// not rewritten (a link to it keeps what it held), the new one made with the umask's mode; a
// dump into a folder that is missing says why.
TEST(Runtime, DumpsReplaceTheirFilesWholeWithTheUmasksMode) {
    testkit::TempDir game;
    writeMainScript(game.path());
    for (const char* name : {"frame.png", "vars.bin"}) {
        SCOPED_TRACE(name);
        const auto out = game / name, kept = game / (std::string(name) + ".kept");
        testkit::writeFile(out, "old");
        std::filesystem::create_hard_link(out, kept);
        const std::string flag = name == std::string("frame.png") ? " --dump-frame '" : " --dump-vars '";
        const auto r = testkit::run("umask 027 && " + gsx() + " '" + game.path().string() + "' --headless --frames 2" +
                                    flag + out.string() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_GT(testkit::readFile(out).size(), 3u);
        EXPECT_EQ(testkit::readFile(kept), "old");
        EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0640));
        const auto missing = game / "missing" / name;
        const auto m = testkit::run(gsx() + " '" + game.path().string() + "' --headless --frames 2" + flag +
                                    missing.string() + "'");
        EXPECT_NE(m.status, 0);
        EXPECT_NE(m.output.find("gsx: cannot write " + missing.string() + ": "), std::string::npos) << m.output;
    }
}

// A headless run answers each message box at once; the box and the answer it got are written to
// standard error, so an author sees the script's own boxes and the engine's error boxes there.
TEST(Runtime, HeadlessRunsWriteEachMessageBoxAndItsAnswer) {
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks",
                       ":start\n"
                       "RegPrintf 100, 8, \"Quit now?\"\n"
                       "MsgBox 0x300, 100, 200\n"
                       "Jump \"nowhere\"\n"
                       ":loop\nWait 1\nJump \"loop\"\n");
    testkit::writeFile(game / "in.txt", "1 dialog no\n");
    const auto r = testkit::run(gsx() + " '" + game.path().string() + "' --headless --frames 5 --input '" +
                                (game / "in.txt").string() + "' 2>&1 >/dev/null");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(": Quit now? -> No\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(": Label nowhere not found. -> OK\n"), std::string::npos) << r.output;
    EXPECT_LT(r.output.find("Quit now?"), r.output.find("Label nowhere"));
}

}  // namespace
