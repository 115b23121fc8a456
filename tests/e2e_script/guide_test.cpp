// The guide (docs/first-game.md) cannot drift from the runtime: every script it shows is
// written into a game, checked by gsxc --check (nothing missing, no warning) and played
// headless with the input its run line gives, and the variables must come out as it says.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "common/cp932.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a few silent samples.
std::string tinyWav() { return testwavs::silentWav(4410); }

// The files the guide's game folder lists, made here (any picture or sound will do).
void mediaFiles(const testkit::Game& g) {
    g.file("Graph/bg.bmp", testpics::bmp24(800, 600, 0x40));
    g.file("Graph/face01.bmp", testpics::bmp24(320, 64, 0xC0));
    g.file("Graph/sky.pal", std::string("\x40\x80\xFF\x00\xC0\x60\x20\x00", 8));
    g.file("Sound/tune.wav", tinyWav());
    g.file("Sound/chime.wav", tinyWav());
    g.file("Sound/01_00001.wav", tinyWav());
    g.file("Sound/SEcmove.wav", tinyWav());
    g.file("Sound/SEok.wav", tinyWav());
}

// The value of key="..." (or key=word) in a run line.
std::string field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    size_t from = at + key.size() + 2;
    if (line[from] == '"') {
        const size_t end = line.find('"', from + 1);
        return line.substr(from + 1, end - from - 1);
    }
    const size_t end = line.find(' ', from);
    return line.substr(from, end - from);
}

struct GuideRun {
    int line;  // in the guide
    std::map<std::string, std::string> files;
    int frames;
    std::string input;
    std::vector<std::pair<int32_t, int32_t>> expect;
    std::string save;
};

std::vector<GuideRun> runsOfGuide(std::vector<std::string>& unrun) {
    std::ifstream in(testkit::sourceDir() / "docs" / "first-game.md");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::map<std::string, std::string> files;
    std::map<std::string, int> pending;  // a file shown and not yet played: its line
    std::vector<GuideRun> runs;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("<!-- guide-file ", 0) == 0) {
            const std::string path = l.substr(16, l.find(" -->") - 16);
            std::string text;
            size_t j = i + 2;  // past the opening fence
            for (; j < lines.size() && lines[j] != "```"; ++j) text += lines[j] + "\n";
            files[path] = text;
            if (path != "Script/setup.gks") pending[path] = int(i + 1);
            i = j;
        } else if (l.rfind("<!-- guide-run ", 0) == 0) {
            GuideRun r{int(i + 1), files, std::stoi(field(l, "frames")), field(l, "input"), {}, field(l, "save")};
            for (auto& ch : r.input)
                if (ch == ';') ch = '\n';
            std::istringstream ex(field(l, "expect"));
            for (std::string kv; ex >> kv;)
                r.expect.push_back({std::stoi(kv.substr(0, kv.find('='))), std::stoi(kv.substr(kv.find('=') + 1))});
            runs.push_back(r);
            pending.clear();
        }
    }
    for (const auto& [path, line] : pending) unrun.push_back(path + " at line " + std::to_string(line));
    return runs;
}

TEST(Guide, EverySnippetRunsAsWritten) {
    std::vector<std::string> unrun;
    const std::vector<GuideRun> runs = runsOfGuide(unrun);
    ASSERT_GE(runs.size(), 10u);
    EXPECT_TRUE(unrun.empty()) << "a script shown and never played: " << unrun.front();
    for (const GuideRun& r : runs) {
        SCOPED_TRACE("the run at line " + std::to_string(r.line) + " of docs/first-game.md");
        testkit::Game g;
        mediaFiles(g);
        // The guide is UTF-8; scripts are CP932, as its reader converts them.
        for (const auto& [path, text] : r.files) g.file(path, gsx::utf8ToCp932(text));
        const auto check =
            testkit::run("'" + testkit::builtProgram("gsxc").string() + "' --check '" + g.dir.path().string() + "'");
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find("nothing missing"), std::string::npos) << check.output;
        EXPECT_EQ(check.output.find("warning:"), std::string::npos) << check.output;
        const testkit::GameRun played =
            g.play({.frames = r.frames,
                    .input = r.input,
                    .prefix = "FONTCONFIG_FILE=" + (testkit::sourceDir() / "tests/data/fonts/ipa.conf").string() +
                              " GSX_DEBUG_OUT=1 "});
        EXPECT_EQ(played.status, 0) << played.output;
        for (const auto& [var, value] : r.expect)
            EXPECT_EQ(played.vars[size_t(var)], value) << "@" << var << "\n" << played.output;
        if (!r.save.empty()) {
            EXPECT_TRUE(fs::exists(g.dir / r.save)) << r.save;
        }
        // Nothing it asks for is missing at run time either.
        EXPECT_EQ(played.output.find("not found"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("Error"), std::string::npos) << played.output;
    }
}

}  // namespace

namespace {

// The README's conversion line, as an author pastes it: a source iconv cannot convert leaves
// no stray file, keeps the old script and says so; one it can replaces the script.
TEST(Guide, TheReadmesConversionLineKeepsTheOldScriptAndSaysSo) {
    std::ifstream in(testkit::sourceDir() / "README.md");
    std::string command;
    for (std::string l; std::getline(in, l);)
        if (l.find("iconv -f UTF-8 -t CP932 in.gks") != std::string::npos) command = l;
    ASSERT_FALSE(command.empty());
    struct Case {
        const char* what;
        std::string source;
        bool converted;
    } cases[] = {
        {"a character CP932 lacks", ":start\n{2\n\xF0\x9F\x98\x80\n}\n", false},
        {"a byte-order mark", "\xEF\xBB\xBF:start\nWait 1\n", false},
        {"Japanese text", ":start\n{2\n\xE3\x81\x93\xE3\x82\x93\n}\n", true},
    };
    for (const Case& c : cases) {
        testkit::TempDir d;
        testkit::writeFile(d / "in.gks", c.source);
        testkit::writeFile(d / "Script" / "_system.gks", "old script\n");
        const auto r = testkit::run("cd '" + d.path().string() + "' && " + command);
        EXPECT_FALSE(fs::exists(d / "in.sjis")) << c.what << "\n" << r.output;
        const std::string now = testkit::readFile(d / "Script" / "_system.gks");
        if (c.converted) {
            EXPECT_EQ(now, gsx::utf8ToCp932(c.source)) << c.what;
            EXPECT_EQ(r.output.find("not converted"), std::string::npos) << c.what << "\n" << r.output;
        } else {
            EXPECT_EQ(now, "old script\n") << c.what;
            EXPECT_NE(r.output.find("not converted: Script/_system.gks is the old script"), std::string::npos)
                << c.what << "\n"
                << r.output;
        }
    }
}

}  // namespace
