// The authors' tools on bad input: a clear message and a failing status, never an abort, and
// never success for an output that was not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
        {tool("gsxc") + " " + q(d / "ok.gks") + " -o " + q(d / "nowhere" / "x.gkx"), "cannot write"},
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

}  // namespace
