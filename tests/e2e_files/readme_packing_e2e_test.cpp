// The README's first game, played (the runtime compiles its script into the game's cache home,
// with the stamp beside it), then compiled with gsxc and packed with the README's own gsxpack
// commands, plays from its archives alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "testkit/game_run.h"

namespace {

namespace fs = std::filesystem;

// The lines of a README block between the line that starts with `from` and the next blank line.
std::vector<std::string> readmeBlock(const std::string& from) {
    std::ifstream f(testkit::sourceDir() / "README.md");
    std::vector<std::string> lines;
    bool in = false;
    for (std::string line; std::getline(f, line);) {
        if (!in && line.rfind(from, 0) == 0) in = true;
        if (!in) continue;
        if (line.find_first_not_of(' ') == std::string::npos) break;
        lines.push_back(line.substr(4));
    }
    return lines;
}

// The README's script: the here-document of its first game.
std::string readmeScript() {
    std::string script;
    bool in = false;
    for (const std::string& l : readmeBlock("    mkdir -p mygame/Script")) {
        if (l == "END") break;
        if (in) script += l + "\n";
        if (l.rfind("cat > mygame/Script/_system.gks", 0) == 0) in = true;
    }
    return script;
}

TEST(E2eReadmePacking, TheReadmesPackingCommandsWorkAfterAPlay) {
    testkit::TempDir top;
    const fs::path game = top / "mygame";
    const std::string script = readmeScript();
    ASSERT_NE(script.find("GameEnd 0"), std::string::npos) << script;
    testkit::writeFile(game / "Script" / "_system.gks", script);
    testkit::writeFile(game / "Graph" / "bg.bmp", testpics::bmp24(800, 600, 0x80));
    const std::string input = "40 key down 0x1C\n41 key up 0x1C\n80 key down 0x1C\n81 key up 0x1C\n";
    testkit::GameRun r = testkit::play(game, {.frames = 120, .input = input, .scratch = top.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1], 1) << r.output;
    ASSERT_TRUE(fs::exists(testkit::cacheHome(game) / "ScrBin" / "_system.gkx.stamp"))
        << "the runtime compiled the script itself";

    EXPECT_FALSE(fs::exists(game / "ScrBin")) << "the game folder was written";
    const testkit::RunResult compiled =
        testkit::run("cd '" + top.path().string() + "' && '" + testkit::builtProgram("gsxc").string() +
                     "' mygame/Script/_system.gks");
    ASSERT_EQ(compiled.status, 0) << compiled.output;

    const std::vector<std::string> commands = readmeBlock("    build/gsxpack create mygame/ZN4P_Grp.fpk");
    ASSERT_EQ(commands.size(), 3u);
    for (const std::string& c : commands) {
        const testkit::RunResult p =
            testkit::run("cd '" + top.path().string() + "' && '" + testkit::builtProgram("gsxpack").string() + "'" +
                         c.substr(std::string("build/gsxpack").size()));
        EXPECT_EQ(p.status, 0) << c << "\n" << p.output;
    }
    for (const char* folder : {"Script", "ScrBin", "Graph"}) fs::remove_all(game / folder);
    r = testkit::play(game, {.frames = 120, .input = input, .prefix = "GSX_DEBUG_OUT=1 ", .scratch = top.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[1], 1) << "played from the archives\n" << r.output;
    EXPECT_NE(r.output.find("Archives mounted: ZN4P_Sys.fpk ZN4P_Grp.fpk"), std::string::npos) << r.output;
}

}  // namespace
