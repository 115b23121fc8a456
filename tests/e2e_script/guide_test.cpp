// The guide (docs/first-game.md) cannot drift from the runtime: its shell lines make the game
// folder from an empty one, every script it shows is written into the game, checked by
// gsxc --check (nothing missing, no warning) and played headless as each of its runs shows,
// with the input file its printf line writes; the variables must come out as it says, the
// picture a run ends on must be the one looked at, and its tones must be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "testkit/game_run.h"
#include "testkit/golden.h"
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

// The value of key="..." (or key=word) in a run's marker; "" when it has none, and the key
// itself for a bare word.
std::string field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key);
    if (at == std::string::npos) return {};
    size_t from = at + key.size() + 1;
    if (line[from] != '=') return line[from] == ' ' ? key : std::string{};
    ++from;
    if (line[from] == '"') {
        const size_t end = line.find('"', from + 1);
        return line.substr(from + 1, end - from - 1);
    }
    const size_t end = line.find(' ', from);
    return line.substr(from, end - from);
}

struct GuideRun {
    int line = 0;  // in the guide
    std::map<std::string, std::string> files;
    std::string printf;   // the line that writes the input file, as shown; empty without input
    std::string command;  // the gsx line, as shown
    int frames = 0;
    std::vector<std::pair<int32_t, int32_t>> expect;
    std::string save;         // a file the run leaves in the game
    std::string golden;       // the picture the run ends on, tests/data/guide/NAME.png
    std::vector<int> sounds;  // the tones (Hz) it is heard playing
    bool again = false;       // played in the folder the run before left, its saves kept
};

// A run as the guide shows it: a marker (its test's own words: a picture, tones, saves),
// then a sh block with the input file's printf line and the gsx command, then "Ends with"
// and the variables, `@N = V`.
std::vector<GuideRun> runsOfGuide(std::vector<std::string>& unrun, std::vector<std::string>& malformed) {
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
        } else if (l.rfind("<!-- guide-run", 0) == 0) {
            GuideRun r;
            r.line = int(i + 1);
            r.files = files;
            r.save = field(l, "save");
            r.golden = field(l, "golden");
            r.again = field(l, "again") == "again";
            std::istringstream tones(field(l, "sounds"));
            for (int hz; tones >> hz;) r.sounds.push_back(hz);
            size_t j = i + 1;
            if (j >= lines.size() || lines[j] != "```sh") {
                malformed.push_back("no sh block after the run at line " + std::to_string(r.line));
                continue;
            }
            for (++j; j < lines.size() && lines[j] != "```"; ++j) {
                if (lines[j].rfind("printf ", 0) == 0) r.printf = lines[j];
                else if (lines[j].rfind("build/gsx ", 0) == 0) r.command = lines[j];
                else malformed.push_back("line " + std::to_string(j + 1) + ": " + lines[j]);
            }
            const size_t frames = r.command.find(" --frames ");
            if (frames != std::string::npos) r.frames = std::atoi(r.command.c_str() + frames + 10);
            for (++j; j < lines.size() && lines[j].empty(); ++j) {}
            if (j >= lines.size() || lines[j].rfind("Ends with ", 0) != 0) {
                malformed.push_back("no \"Ends with\" after the run at line " + std::to_string(r.line));
                continue;
            }
            const std::string& ends = lines[j];
            for (size_t at = ends.find("`@"); at != std::string::npos; at = ends.find("`@", at + 1)) {
                int32_t var = 0, value = 0;
                if (std::sscanf(ends.c_str() + at, "`@%d = %d`", &var, &value) == 2) r.expect.push_back({var, value});
                else malformed.push_back("line " + std::to_string(j + 1) + ": " + ends.substr(at));
            }
            runs.push_back(r);
            pending.clear();
            i = j;
        }
    }
    for (const auto& [path, line] : pending) unrun.push_back(path + " at line " + std::to_string(line));
    return runs;
}

bool soundsIn(const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files)
        for (const char* cmd : {"PcmPlay", "MPlay", "\\Voice(", "0x808F"})
            if (text.find(cmd) != std::string::npos) return true;
    return false;
}

// Whether a tone of hz is heard in the dump: in some 50 ms of the first channel it carries a
// fifth of the sound or more, the sound being louder than a whisper.
bool toneHeard(const testkit::WavPcm16& w, int hz) {
    const size_t step = size_t(std::max<int16_t>(w.channels, 1)), n = w.samples.size() / step;
    const size_t window = size_t(w.rate / 20);
    if (w.rate <= 0 || window == 0) return false;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / w.rate);
    for (size_t from = 0; from + window <= n; from += window / 2) {
        double s1 = 0, s2 = 0, energy = 0;
        for (size_t i = from; i < from + window; ++i) {
            const double x = w.samples[i * step];
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
            energy += x * x;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (energy / double(window) > 500.0 * 500.0 && 2.0 * power / (double(window) * energy) > 0.2) return true;
    }
    return false;
}

TEST(Guide, EverySnippetRunsAsWritten) {
    std::vector<std::string> unrun, malformed;
    const std::vector<GuideRun> runs = runsOfGuide(unrun, malformed);
    ASSERT_GE(runs.size(), 10u);
    EXPECT_TRUE(unrun.empty()) << "a script shown and never played: " << unrun.front();
    EXPECT_TRUE(malformed.empty()) << "a run the guide shows that the test cannot read: " << malformed.front();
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
    int sounding = 0, pictures = 0;
    std::unique_ptr<testkit::TempDir> folder;
    for (const GuideRun& r : runs) {
        SCOPED_TRACE("the run at line " + std::to_string(r.line) + " of docs/first-game.md");
        if (!r.again || !folder) {
            EXPECT_FALSE(r.again) << "played again, but no run before it";
            folder = std::make_unique<testkit::TempDir>();
            readmeSetUp(*folder);
            fs::copy(media / "mygame", *folder / "mygame", fs::copy_options::recursive);
        }
        const testkit::TempDir& d = *folder;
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
        // The command as shown: the test plays it with these flags, and the dumps it adds.
        const std::string shown = "build/gsx mygame --headless --frames " + std::to_string(r.frames);
        EXPECT_EQ(r.command.rfind(shown, 0), 0u) << r.command;
        EXPECT_GT(r.frames, 0) << r.command;
        EXPECT_NE(r.command.find(" --dump-vars vars.bin"), std::string::npos) << r.command;
        EXPECT_EQ(r.command.find(" --input in.txt") != std::string::npos, !r.printf.empty()) << r.command;
        EXPECT_EQ(r.command.find(" --dump-frame ") != std::string::npos, !r.golden.empty()) << r.command;
        std::string input;
        if (!r.printf.empty()) {
            fs::remove(d / "in.txt");
            const auto wrote = testkit::run("cd '" + d.path().string() + "' && " + r.printf);
            ASSERT_EQ(wrote.status, 0) << r.printf << "\n" << wrote.output;
            input = testkit::readFile(d / "in.txt");
            ASSERT_FALSE(input.empty()) << r.printf;
        }
        const testkit::GameRun played = testkit::play(
            game, {.frames = r.frames,
                   .input = input,
                   .frame = !r.golden.empty(),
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
        // The picture the section promises, as looked at when it was made.
        if (!r.golden.empty()) {
            ++pictures;
            testkit::expectGolden(played.frame, played.png,
                                  testkit::sourceDir() / "tests" / "data" / "guide" / (r.golden + ".png"), r.golden);
        }
        // A section that plays music, a sound or a voice is heard, each of the tones it names.
        const testkit::WavPcm16 heard = testkit::wavPcm16(played.audio);
        if (soundsIn(r.files)) {
            ++sounding;
            int32_t peak = 0;
            for (int16_t v : heard.samples) peak = std::max(peak, std::abs(int32_t(v)));
            EXPECT_GT(peak, 4000) << played.output;
        }
        for (int hz : r.sounds) EXPECT_TRUE(toneHeard(heard, hz)) << hz << " Hz is not heard";
        // Nothing it asks for is missing or refused at run time either.
        EXPECT_EQ(played.output.find("not found"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("Error"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("cannot be played"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("CreateSoundBuffer"), std::string::npos) << played.output;
    }
    EXPECT_GE(sounding, 2);
    EXPECT_GE(pictures, 5);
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
