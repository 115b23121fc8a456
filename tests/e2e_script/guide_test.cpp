// The guide (docs/first-game.md) cannot drift from the runtime: its shell lines make the game
// folder from an empty one, every script it shows is written into the game, checked by
// gsxc --check (nothing missing, no warning) and played headless with the input its run line
// gives; the variables must come out as it says and its sounds must be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// The guide's shell lines: the lines indented as code outside a fenced script, but for the
// file list (which names files, not commands).
std::vector<std::string> shellLinesOfGuide() {
    std::ifstream in(testkit::sourceDir() / "docs" / "first-game.md");
    std::vector<std::string> out;
    bool fenced = false;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced || l.rfind("    ", 0) != 0 || l.size() <= 4 || l[4] == ' ') continue;
        if (l.rfind("    mygame/", 0) == 0) continue;
        out.push_back(l.substr(4));
    }
    return out;
}

// The README's line that makes a game's folders.
std::string readmeFolderLine() {
    std::ifstream in(testkit::sourceDir() / "README.md");
    for (std::string l; std::getline(in, l);)
        if (l.find("mkdir -p mygame/") != std::string::npos) return l.substr(l.find("mkdir"));
    return {};
}

// An empty folder as the README leaves it: build/ beside it holds the programs.
void readmeSetUp(const testkit::TempDir& d) { fs::create_directory_symlink(testkit::builtProgram(""), d / "build"); }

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

bool soundsIn(const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files)
        for (const char* cmd : {"PcmPlay", "MPlay", "\\Voice("})
            if (text.find(cmd) != std::string::npos) return true;
    return false;
}

TEST(Guide, EverySnippetRunsAsWritten) {
    std::vector<std::string> unrun;
    const std::vector<GuideRun> runs = runsOfGuide(unrun);
    ASSERT_GE(runs.size(), 10u);
    EXPECT_TRUE(unrun.empty()) << "a script shown and never played: " << unrun.front();
    // The guide's commands, in its order, from an empty folder after the README's set-up: the
    // media lines make the game folder; the conversion line writes each script shown; the
    // check line checks each game before it is played.
    const std::vector<std::string> shell = shellLinesOfGuide();
    std::string convertLine, checkLine;
    testkit::TempDir media;
    readmeSetUp(media);
    const std::string folders = readmeFolderLine();
    ASSERT_FALSE(folders.empty());
    ASSERT_EQ(testkit::run("cd '" + media.path().string() + "' && " + folders).status, 0) << folders;
    for (const std::string& l : shell) {
        if (l.rfind("iconv ", 0) == 0) {
            convertLine = l;
        } else if (l.find("gsxc --check") != std::string::npos) {
            checkLine = l;
        } else {
            const auto r = testkit::run("cd '" + media.path().string() + "' && " + l);
            EXPECT_EQ(r.status, 0) << l << "\n" << r.output;
        }
    }
    ASSERT_NE(convertLine.find("> mygame/Script/_system.gks"), std::string::npos) << convertLine;
    ASSERT_NE(checkLine, "");
    int sounding = 0;
    for (const GuideRun& r : runs) {
        SCOPED_TRACE("the run at line " + std::to_string(r.line) + " of docs/first-game.md");
        testkit::TempDir d;
        readmeSetUp(d);
        fs::copy(media / "mygame", d / "mygame", fs::copy_options::recursive);
        const fs::path game = d / "mygame";
        // The guide is UTF-8; scripts are CP932, as its conversion line makes them.
        for (const auto& [path, text] : r.files) {
            testkit::writeFile(d / "mine.gks", text);
            std::string line = convertLine;
            line.replace(line.find("mygame/Script/_system.gks"), 25, "mygame/" + path);
            const auto conv = testkit::run("cd '" + d.path().string() + "' && " + line);
            ASSERT_EQ(conv.status, 0) << line << "\n" << conv.output;
            EXPECT_EQ(testkit::readFile(game / path), gsx::utf8ToCp932(text)) << path;
        }
        const auto check = testkit::run("cd '" + d.path().string() + "' && " + checkLine);
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find("nothing missing"), std::string::npos) << check.output;
        EXPECT_EQ(check.output.find("warning:"), std::string::npos) << check.output;
        const testkit::GameRun played = testkit::play(
            game, {.frames = r.frames,
                   .input = r.input,
                   .audio = true,
                   .prefix = "FONTCONFIG_FILE=" + (testkit::sourceDir() / "tests/data/fonts/ipa.conf").string() +
                             " GSX_DEBUG_OUT=1 ",
                   .scratch = d.path()});
        EXPECT_EQ(played.status, 0) << played.output;
        for (const auto& [var, value] : r.expect)
            EXPECT_EQ(played.vars[size_t(var)], value) << "@" << var << "\n" << played.output;
        if (!r.save.empty()) {
            EXPECT_TRUE(fs::exists(testkit::saveHome(game) / r.save)) << r.save;
        }
        // A section that plays music, a sound or a voice is heard: its tones are at a fifth
        // of full scale or louder.
        if (soundsIn(r.files)) {
            ++sounding;
            const std::string samples = testkit::wavSamples(played.audio);
            int32_t peak = 0;
            for (size_t i = 0; i + 1 < samples.size(); i += 2)
                peak = std::max(
                    peak, std::abs(int32_t(int16_t(uint16_t(uint8_t(samples[i]) | uint8_t(samples[i + 1]) << 8)))));
            EXPECT_GT(peak, 4000) << played.output;
        }
        // Nothing it asks for is missing or refused at run time either.
        EXPECT_EQ(played.output.find("not found"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("Error"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("cannot be played"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("CreateSoundBuffer"), std::string::npos) << played.output;
    }
    EXPECT_GE(sounding, 2);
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
