// gsxc --check over generated valid games (pictures, one of them FBX and one named with its
// folder, and sounds packed in archives in some, a script shipped only compiled, loose or
// packed, in others; character tasks that loop) and the demo: each valid game
// gets no report at all, and each kind of slip, put at a random statement of a random source
// (and of the compiled script's source before it is compiled), gets exactly one report, at
// that file and line (or label), with the exit status of its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "gsxc_tool.h"
#include "platform/files/fbx.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"
#include "testkit/walkthroughs.h"

namespace {

namespace fs = std::filesystem;

using gsxctest::countOf;
using gsxctest::gsxc;
using gsxctest::q;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// What the check printed about the game: every line but its summary.
std::vector<std::string> reportsOf(const std::string& output) {
    std::vector<std::string> out;
    for (const std::string& l : linesOf(output))
        if (!l.empty() && l.rfind("gsxc --check:", 0) != 0) out.push_back(l);
    return out;
}

// A valid game of a start script and a few more, each with labels, pages, pictures, sounds,
// music, voices and key and character tasks; every name asked for is there.
// A script the game ships only compiled: its name, its source (kept outside the game) and
// whether it is packed.
struct Compiled {
    std::string name;
    std::string source;
    bool packed = false;
};

struct MadeGame {
    std::vector<std::string> sources;  // under Script/, without .gks
    std::map<std::string, std::vector<std::string>> labels;
    std::optional<Compiled> compiled;
};

// Compiles the script in the game's Script/ and keeps only the compiled form, loose or packed.
void shipCompiled(const fs::path& game, const std::string& name, bool packed) {
    const auto c = testkit::run(gsxc() + " " + q(game / "Script" / (name + ".gks")));
    EXPECT_EQ(c.status, 0) << c.output;
    fs::remove(game / "Script" / (name + ".gks"));
    if (!packed) return;
    fs::remove(game / "ZN4P_Sys.fpk");
    const auto r =
        testkit::run(gsxctest::gsxpack() + q(game / "ZN4P_Sys.fpk") + " --prefix 'ScrBin\\' " + q(game / "ScrBin"));
    EXPECT_EQ(r.status, 0) << r.output;
    fs::remove_all(game / "ScrBin");
}

MadeGame makeGame(const fs::path& dir, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    MadeGame g;
    const int modules = 3 + pick(4);
    int page = 1;
    std::vector<std::string> names = {"_system"};
    for (int m = 1; m < modules; ++m) names.push_back("part" + std::to_string(m));
    const fs::path media = dir / "media";
    for (const char* p : {"bg", "room", "face01"})
        testkit::writeFile(media / "Graph" / (std::string(p) + ".bmp"), testpics::bmp24(8, 8, 0x30));
    // A picture packed as FBX, as gsxpack fbx makes one: a PNG inside.
    const std::string png = testpics::png24(8, 8, [](int32_t x, int32_t) { return 0x102030u + uint32_t(x); });
    const std::vector<uint8_t> fbx = FBXencode({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, "PNG");
    testkit::writeFile(media / "Graph" / "ico.FBX", std::string(fbx.begin(), fbx.end()));
    for (const char* s : {"se", "tune", "01_00001", "01_00002"})
        testkit::writeFile(media / "Sound" / (std::string(s) + ".wav"), testwavs::silentWav(64));
    for (size_t m = 0; m < names.size(); ++m) {
        std::vector<std::string> l;
        const std::string& me = names[m];
        const int blocks = 2 + pick(3);
        for (int b = 0; b < blocks; ++b) {
            const std::string label = (m == 0 && b == 0) ? "start" : me + "_l" + std::to_string(b);
            g.labels[me].push_back(label);
            l.push_back(":" + label);
            l.push_back("LoadPic 1, \"" + std::string(pick(2) ? "bg" : "room") + "\"");
            // The pictures the engine draws the cursor and the picture glyphs with, and the
            // characters whose tasks the scripts start.
            if (m == 0 && b == 0) {
                // The face box's character, the voice channel and the speaker's voice switch.
                for (const char* v :
                     {"CMake 17, 35, 0, 0, 64, 64, 0, 0, 0, 0", "SEKWaitSet 1, 0, 5, 6, 7, 8", "IGblFlgSet 1",
                      "VoiceChrSet 1, 1, 0x80, -1, -1, -1, -1, \"A\", \"\", \"\", \"\", \"\", \"\", \"\", \"\""})
                    l.push_back(v);
                // (890 as the bundled game makes it: the slips start tasks on it.)
                for (int c : {90, 91, 890}) l.push_back("CMake " + std::to_string(c) + ", 0, 0, 0, 8, 8, 0, 0, 0, 0");
                l.push_back("CurCtrl 0, 0x101, \"bg\"");
                l.push_back("FontCtrl 0, 0x200, 45, \"room\"");
            }
            // The FBX picture, and a name written with its folder and a '/'.
            if (b == 0 || pick(2)) l.push_back("LoadPic 5, \"ico\"");
            if (b == 0 || pick(2)) l.push_back("LoadPic 6, \"Graph/room\"");
            l.push_back("PcmPlay 2, \"se\", -1, -1, 100, 100");
            if (pick(2)) l.push_back("MPlay 3, \"tune\", 0, -1, 100, 100");
            l.push_back("@" + std::to_string(1000 + pick(100)) + " = " + std::to_string(pick(50)));
            l.push_back("IPageStart " + std::to_string(page++));
            l.push_back("{2");
            // The face box laid out and the speaker's voice on, as the bundled story does it.
            l.push_back(
                "\\FaceInit(1, 35, 17, 64, 64, 5, 0, 0, 100, 18, 1, -100, -1, -1, -1, 32, 1, -100, -1, -1, -1, "
                "-1, 0xC0, 0, 72, 96, 24, 1, 24, 10, 20, 20, 20, -1)\\Face(1, 0)\\Voice(0, 1, " +
                std::to_string(1 + pick(2)) + ", 100)Some words here.");
            l.push_back("}");
            l.push_back("IPageEnd 2");
            if (b > 0) l.push_back("CAnime 90, \"" + me + "_task\"");
            l.push_back("Wait 1");
        }
        // Calls into every other script, and tasks there.
        if (m == 0)
            for (size_t o = 1; o < names.size(); ++o) {
                l.push_back("ExtCall \"" + names[o] + "\", \"" + names[o] + "_l0\"");
                l.push_back("CExtAnime 91, \"" + names[o] + "\", \"" + names[o] + "_task\"");
            }
        l.push_back(m == 0 ? "GameEnd 0" : "Return");
        // The character tasks' label: a loop, as a task is no call to return from.
        l.push_back(":" + me + "_task");
        l.push_back("Wait 1");
        l.push_back("Jump \"" + me + "_task\"");
        testkit::writeFile(dir / "game" / "Script" / (me + ".gks"), joined(l));
    }
    const std::string pack = gsxctest::gsxpack();
    const fs::path game = dir / "game";
    // Pictures and sounds loose or packed; the last script loose, or shipped only compiled.
    const int mode = int(seed % 4);
    for (const char* kind : {"Graph", "Sound"}) {
        if (mode & 1) {
            const std::string arc = std::string(kind) == "Graph" ? "ZN4P_Grp.fpk" : "ZN4P_Snd.fpk";
            const auto r = testkit::run(pack + q(game / arc) + " --prefix '" + kind + "\\' " + q(media / kind));
            EXPECT_EQ(r.status, 0) << r.output;
        } else {
            fs::copy(media / kind, game / kind, fs::copy_options::recursive);
        }
    }
    // The script shipped compiled: the last, or in some games the start script.
    const std::string shipped = seed % 4 == 3 ? names.front() : names.back();
    if (mode & 2) {
        g.compiled = Compiled{shipped, testkit::readFile(game / "Script" / (shipped + ".gks")), seed % 3 == 0};
        shipCompiled(game, shipped, g.compiled->packed);
    }
    for (const std::string& m : names)
        if (!g.compiled || m != shipped) g.sources.push_back(m);
    return g;
}

// One kind of slip: the lines put in, which of them is reported, what the report says and
// the exit status. In the lines, OTHER is another script of the game, LABEL one of this
// script's labels, PAGE a page started before the slip, FILE a fresh name.
struct Slip {
    const char* kind;
    std::vector<std::string> lines;
    size_t reported;
    const char* says;
    int status;
    const char* file = nullptr;      // written as FILE under the game, when the slip needs it
    bool startPath = false;          // put on the start script's way down from its first label
    bool inSourceOnly = false;       // told by the compiler alone, so not of a compiled script
    bool outsidePage = false;        // put where no page is open, in a block of the story (not a task's)
    const char* placedBy = nullptr;  // in a compiled script, the label placing the report (else the one before)
};

std::vector<Slip> slips() {
    return {
        {"missing picture", {"LoadPic 4, \"FILE\""}, 0, ": missing picture \"FILE\" (LoadPic)", 1},
        {"missing sound", {"PcmPlay 2, \"FILE\", -1, -1, 100, 100"}, 0, ": missing sound \"FILE\" (PcmPlay)", 1},
        {"missing music", {"MPlay 3, \"FILE\", 0, -1, 100, 100"}, 0, ": missing music \"FILE\" (MPlay)", 1},
        {"missing voice", {"{2", "\\Voice(0, 7, 777, 100)Hi.", "}"}, 1, ": missing voice \"07_00777\"", 1},
        // (In a box laid out for faces: the bundled tour has none.)
        {"missing face",
         {"{2",
          "\\FaceInit(1, 35, 17, 64, 64, 5, 0, 0, 100, 18, 1, -100, -1, -1, -1, 32, 1, -100, -1, -1, -1, -1, 0xC0, 0, "
          "72, 96, 24, 1, 24, 10, 20, 20, 20, -1)\\Face(47, 0)Hi.",
          "}"},
         1,
         ": missing face \"face47\"",
         1},
        {"missing label", {"Jump \"FILE\""}, 0, ": missing label \"FILE\" (Jump)", 1},
        {"missing call label", {"Call \"FILE\""}, 0, ": missing label \"FILE\" (Call)", 1},
        {"missing task label", {"CAnime 890, \"FILE\""}, 0, ": missing label \"FILE\" (CAnime)", 1},
        {"missing label of another script",
         {"ExtCall \"OTHER\", \"FILE\""},
         0,
         ": missing label \"FILE\" (ExtCall)",
         1},
        {"missing task label of another script",
         {"CExtAnime 890, \"OTHER\", \"FILE\""},
         0,
         ": missing label \"FILE\" (CExtAnime)",
         1},
        {"missing script", {"ExtJump \"FILE\", \"go\""}, 0, ": missing script \"FILE\" (ExtJump)", 1},
        {"missing task script", {"CExtAnime 890, \"FILE\", \"go\""}, 0, ": missing script \"FILE\" (CExtAnime)", 1},
        {"label defined twice", {":LABEL"}, 0, ": warning: label \"LABEL\" is defined again", 0},
        {"page started twice",
         {"IPageStart PAGE", "IPageEnd 2"},
         0,
         ": warning: page PAGE is started again",
         0,
         nullptr,
         false,
         false,
         true},
        {"variable outside the table", {"@5000 = 1"}, 0, ": warning: variable @5000 is outside", 0},
        {"number where a name belongs", {"LoadPic 4, 4321"}, 0, ": warning: LoadPic: argument 2 is a number", 0},
        {"string where a number belongs",
         {"CShow \"1\", 1"},
         0,
         ": warning: CShow: argument 1 is a string",
         0,
         nullptr,
         false,
         true},
        {"variable without its @",
         {"1100 = 0"},
         0,
         "Invalid char. [1100 = 0] did you mean @1100?",
         1,
         nullptr,
         false,
         true},
        {"wrong argument count", {"CShow 1"}, 0, "[CShow takes 2 arguments, given 1]", 1, nullptr, false, true},
        {"unplayable sound",
         {"PcmPlay 2, \"FILE\", -1, -1, 100, 100"},
         0,
         "cannot be played or shown: Sound/FILE.WAV is a WAV of 12-bit integer PCM",
         1,
         "Sound/FILE.wav"},
        {"unplayable movie",
         {"MovieS 0, 0, \"FILE\", 0, 10, 10, -1, -1, 1, 0"},
         0,
         "cannot be played or shown: Movie/FILE.MPG is a movie FFmpeg cannot open",
         1,
         "Movie/FILE.mpg"},
        {"return with no call",
         {"Return"},
         0,
         ": warning: Return with no call to go back to",
         0,
         nullptr,
         true,
         false,
         true},
        {"If2 without EndIf", {"If2 @1 == 1", "Wait 1"}, 0, ": warning: If2 with no EndIf", 0},
        {"Else with no If2", {"Else"}, 0, ": warning: Else with no If2 open", 0},
        {"EndIf with no If2", {"EndIf"}, 0, ": warning: EndIf with no If2 open", 0},
        {"Case with no Switch", {"Case 1"}, 0, ": warning: Case with no Switch open", 0},
        {"Switch without EndSwitch", {"Switch @1", "Case 1", "Wait 1"}, 0, ": warning: Switch with no EndSwitch", 0},
        {"EndSwitch with no Switch", {"EndSwitch"}, 0, ": warning: EndSwitch with no Switch open", 0},
        {"page never ended",
         {"IPageStart NUM"},
         0,
         ": warning: this page is never ended",
         0,
         nullptr,
         false,
         false,
         true},
        {"page end with no page",
         {"IPageEnd 2"},
         0,
         ": warning: IPageEnd with no page started",
         0,
         nullptr,
         false,
         false,
         true},
        {"return in a character task",
         {"CAnime 890, \"FILE\"", "Jump \"FILEj\"", ":FILE", "Wait 1", "Return", ":FILEj"},
         4,
         ": warning: Return in the character task CAnime starts at",
         0,
         nullptr,
         false,
         false,
         false,
         "FILE"},
        {"misspelled escape",
         {"{2", "\\Fase(1, 0)Hi.", "}"},
         1,
         ": warning: \\Fase( is no escape: the runtime takes it for text; did you mean \\Face(?",
         0,
         nullptr,
         false,
         true},
        {"misspelled escape taken for a shorter one",
         {"{2", "\\Nmae(0, 1)Hi.", "}"},
         1,
         ": warning: \\Nmae( is no escape: the runtime takes \"\\n\" and the rest for text; did you mean \\Name(?",
         0,
         nullptr,
         false,
         true},
        {"misspelled escape the compile refuses",
         {"{2", "\\Voise(0, 1, 1, 100)Hi.", "}"},
         1,
         ": error: \\Voise( is no escape",
         1,
         nullptr,
         false,
         true},
        {"escape not closed",
         {"{2", "\\R(\"FILE\", \"b\"Hi.", "}"},
         1,
         ": error: \\R( is not closed",
         1,
         nullptr,
         false,
         true},
        {"lone backslash in a name",
         {"PcmPlay 2, \"Sound\\FILE\", -1, -1, 100, 100"},
         0,
         ": warning: a lone backslash in \"Sound\\FILE\"",
         0,
         nullptr,
         false,
         true},
        {"palette without its extension",
         {"PalLoad 30, \"FILE\", 0"},
         0,
         "a palette is looked for by its name with its extension: write \"FILE.pal\"",
         1,
         "Graph/FILE.pal"},
        {"sound channel outside the channels", {"PcmStop 40"}, 0, ": warning: PcmStop: channel 40 is outside", 0},
        {"save slot outside the slots", {"ISave 300"}, 0, ": warning: ISave: save slot 300 is outside", 0},
        {"character outside the characters", {"CShow 5000, 1"}, 0, ": warning: CShow: character 5000 is outside", 0},
        {"surface outside the surfaces", {"SMake 1200, 8, 8, 0"}, 0, ": warning: SMake: surface 1200 is outside", 0},
        {"palette entries outside the table",
         {"PalAlloc 31, 8", "PalGet 31, 6, 4, 1000"},
         1,
         ": warning: PalGet: entries 6 to 9 of palette table 31",
         0},
        {"speaker's name outside the names",
         {"{2", "\\Name(9, 1)x.", "}"},
         1,
         ": warning: \\Name(: name 9 is outside 0 to 7",
         0},
        {"task of a character never made",
         {"CAnime 95, \"FILE\"", "Jump \"FILEj\"", ":FILE", "Wait 1", "Jump \"FILE\"", ":FILEj"},
         0,
         ": warning: CAnime: character 95 is never made, so its task never runs",
         0},
        {"missing cursor picture", {"CurCtrl 0, 0x101, \"FILE\""}, 0, ": missing picture \"FILE\" (CurCtrl)", 1},
        {"missing glyph picture", {"FontCtrl 0, 0x200, 45, \"FILE\""}, 0, ": missing picture \"FILE\" (FontCtrl)", 1},
        {"unshowable picture",
         {"LoadPic 4, \"FILE\""},
         0,
         "cannot be played or shown: Graph/FILE.PNG is not a PNG picture",
         1,
         "Graph/FILE.png"},
    };
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The statements of a source a line may go before: outside message blocks, past the first
// label (so that the line is one of a labelled block).
std::vector<size_t> statementLines(const std::vector<std::string>& lines) {
    std::vector<size_t> out;
    bool inBlock = false, labelled = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t at = l.find_first_not_of(" \t");
        const char c = at == std::string::npos ? '\0' : l[at];
        if (inBlock) {
            if (l.find('}') != std::string::npos) inBlock = false;
            continue;
        }
        if (labelled && c != '\0' && c != '/') out.push_back(i);
        if (c == ':') labelled = true;
        if (c == '{' && l.find('}') == std::string::npos) inBlock = true;
    }
    return out;
}

// Of those, the ones where no page is open, in a labelled block of the story (one that starts
// a page: not a task's, not a menu's), not after the end of a way down (where nothing reaches).
std::vector<size_t> outsidePageLines(const std::vector<std::string>& lines, const std::vector<size_t>& spots) {
    std::vector<bool> story(lines.size(), false);
    for (size_t i = 0, from = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !(lines[i].rfind(":", 0) == 0)) continue;
        bool pages = false;
        for (size_t j = from; j < i; ++j) pages = pages || lines[j].rfind("IPageStart ", 0) == 0;
        for (size_t j = from; j < i; ++j) story[j] = pages;
        from = i;
    }
    std::vector<bool> ok(lines.size(), false);
    bool open = false, left = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        ok[i] = !open && !left && story[i] && l.rfind(":", 0) != 0;
        left = l.rfind("GameEnd", 0) == 0 || l.rfind("Return", 0) == 0 || l.rfind("Jump", 0) == 0;
        if (l.rfind("IPageStart ", 0) == 0) open = true;
        if (l.rfind("IPageEnd", 0) == 0) open = false;
    }
    std::vector<size_t> out;
    for (size_t s : spots)
        if (ok[s]) out.push_back(s);
    return out;
}

// Of those, the ones the game reaches from the start script's first label going down, before
// any jump, call or end, and before a second label.
std::vector<size_t> startPathLines(const std::vector<std::string>& lines, const std::vector<size_t>& spots) {
    size_t stop = lines.size();
    bool first = false;
    for (size_t i = 0; i < lines.size() && stop == lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t at = l.find_first_not_of(" \t");
        if (at == std::string::npos) continue;
        const std::string t = l.substr(at);
        if (t[0] == ':') {
            if (first) stop = i + 1;
            first = true;
            continue;
        }
        for (const char* w : {"Jump", "ExtJump", "Connect", "GameEnd", "Call", "CallSub", "ExtCall", "ExtCallSub"})
            if (first && t.rfind(w, 0) == 0 && (t.size() == std::strlen(w) || t[std::strlen(w)] == ' ')) stop = i + 1;
    }
    std::vector<size_t> out;
    for (size_t s : spots)
        if (s < stop) out.push_back(s);
    return out;
}

struct Tally {
    std::map<std::string, int> caught, tried;
};

// Puts each slip into a copy of the game at a random statement of a random source and checks
// the one report it gets.
void mutate(const fs::path& game, const std::vector<std::string>& sources, const std::vector<std::string>& others,
            const std::optional<Compiled>& compiled, uint32_t seed, Tally& tally) {
    std::mt19937 rng(seed);
    const std::string badWav = [] {
        std::string w = testwavs::silentWav(64);
        w[34] = 12;
        return w;
    }();
    int n = 0;
    // One slip put into a copy of the game: into a source, or into the source of the script
    // shipped compiled, which is then compiled and shipped again.
    auto inject = [&](const Slip& s, bool intoCompiled) {
        // A slip on the start's way goes into the start script, as a source or compiled.
        const bool startCompiled = compiled && compiled->name == "_system";
        if (s.startPath && intoCompiled != startCompiled) return;
        testkit::TempDir copy;
        const fs::path g = copy / "game";
        fs::copy(game, g, fs::copy_options::recursive);
        // A random source, or the next that has a place for the slip.
        const size_t first = rng() % sources.size();
        std::string module;
        fs::path src;
        std::vector<std::string> lines;
        std::vector<size_t> spots;
        for (size_t k = 0; k < sources.size() && spots.empty(); ++k) {
            module = intoCompiled ? compiled->name : s.startPath ? "_system" : sources[(first + k) % sources.size()];
            src = g / "Script" / (module + ".gks");
            lines = linesOf(intoCompiled ? compiled->source : testkit::readFile(src));
            spots = statementLines(lines);
            if (s.startPath) spots = startPathLines(lines, spots);
            if (s.outsidePage) spots = outsidePageLines(lines, spots);
        }
        if (spots.empty()) return;
        const size_t at = spots[rng() % spots.size()];
        // The names the slip's lines need.
        std::string label, page;
        for (size_t i = 0; i < at; ++i) {
            const std::string& l = lines[i];
            if (l.rfind(":", 0) == 0) label = l.substr(1, l.find_first_of(" \t/", 1) - 1);
            if (l.rfind("IPageStart ", 0) == 0) page = l.substr(11);
        }
        if (std::string(s.kind) == "page started twice" && page.empty()) return;
        const std::string file = "slip" + std::to_string(seed) + "n" + std::to_string(n++);
        const std::string other = others[rng() % others.size()];
        std::vector<std::string> put;
        for (const std::string& l : s.lines)
            put.push_back(replaced(
                replaced(replaced(replaced(replaced(l, "FILE", file), "OTHER", other), "LABEL", label), "PAGE", page),
                "NUM", std::to_string(70000 + n)));
        lines.insert(lines.begin() + ptrdiff_t(at), put.begin(), put.end());
        testkit::writeFile(src, joined(lines));
        if (intoCompiled) shipCompiled(g, module, compiled->packed);
        if (s.file) {
            const std::string where = replaced(s.file, "FILE", file);
            testkit::writeFile(g / where, where.rfind("Sound", 0) == 0 ? badWav : "not a picture");
        }
        const auto r = testkit::run(gsxc() + " --check " + q(g));
        const std::vector<std::string> reports = reportsOf(r.output);
        // A compiled script's report is placed by the label before it.
        const std::string by = s.placedBy ? replaced(s.placedBy, "FILE", file) : label;
        const std::string place = !intoCompiled
                                      ? "Script/" + module + ".gks:" + std::to_string(at + 1 + s.reported) + ":"
                                  : compiled->packed ? "ZN4P_Sys.fpk:ScrBin\\" + module + ".gkx:" + by + "+"
                                                     : "ScrBin/" + module + ".gkx:" + by + "+";
        const std::string says = replaced(replaced(replaced(s.says, "FILE", file), "LABEL", label), "PAGE", page);
        const std::string kind = std::string(s.kind) + (intoCompiled ? " (in a compiled script)" : "");
        ++tally.tried[kind];
        const bool ok = r.status == s.status && reports.size() == 1 && reports[0].find(place) != std::string::npos &&
                        reports[0].find(says) != std::string::npos;
        if (ok) ++tally.caught[kind];
        EXPECT_TRUE(ok) << kind << " put at " << place << " wanting \"" << says << "\", status " << s.status
                        << "; got status " << r.status << "\n"
                        << r.output;
    };
    for (const Slip& s : slips()) {
        SCOPED_TRACE(std::string(s.kind) + " (seed " + std::to_string(seed) + ")");
        inject(s, false);
        if (compiled && !s.inSourceOnly) inject(s, true);
    }
}

TEST(GsxcMutation, EverySlipIsCaughtOnceAtItsLineAndNoValidGameIsReported) {
    Tally tally;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("game " + std::to_string(seed));
        testkit::TempDir d;
        const MadeGame made = makeGame(d.path(), seed);
        const fs::path game = d / "game";
        const auto r = testkit::run(gsxc() + " --check " + q(game));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(reportsOf(r.output).empty()) << r.output;
        EXPECT_NE(r.output.find("0 errors, 0 warnings, nothing missing"), std::string::npos) << r.output;
        std::vector<std::string> others;
        for (const auto& [m, labels] : made.labels)
            if (m != "_system") others.push_back(m);
        mutate(game, made.sources, others, made.compiled, seed * 7919, tally);
    }
    // And the demo as it is built.
    testkit::TempDir d;
    const fs::path demo = testkit::demoCopy(d);
    const auto r = testkit::run(gsxc() + " --check " + q(demo));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(reportsOf(r.output).empty()) << r.output;
    std::vector<std::string> sources;
    for (const auto& e : fs::directory_iterator(demo / "Script"))
        if (e.path().extension() == ".gks") sources.push_back(e.path().stem().string());
    std::sort(sources.begin(), sources.end());
    std::vector<std::string> others;
    for (const std::string& s : sources)
        if (s != "_system") others.push_back(s);
    mutate(demo, sources, others, std::nullopt, 424242, tally);
    std::string table;
    for (const auto& [kind, tried] : tally.tried)
        table += "  " + kind + ": " + std::to_string(tally.caught[kind]) + " of " + std::to_string(tried) + "\n";
    std::printf("slips caught, by kind:\n%s", table.c_str());
    // Every kind was tried, in a source and, but for those only a compile tells, in a compiled script.
    size_t kinds = 0;
    for (const Slip& s : slips()) kinds += s.inSourceOnly ? 1 : 2;
    EXPECT_EQ(tally.tried.size(), kinds) << table;
}

}  // namespace

namespace {

// The places and names of the pictures, sounds, music, faces and voices a report names: from
// the check's "Script/NAME.gks:LINE: missing KIND "NAME"" lines, or the runtime's "...Load
// Error:[NAME] not found..., asked at NAME.gks:LINE". Separators as '/'.
std::set<std::string> askedIn(const std::string& output, bool runtime) {
    std::set<std::string> out;
    for (std::string l : linesOf(output)) {
        for (char& c : l)
            if (c == '\\') c = '/';
        std::string where, name;
        if (runtime) {
            const size_t open = l.find("Load Error:["), close = l.find("] not found"), at = l.rfind(", asked at ");
            if (open == std::string::npos || close == std::string::npos || at == std::string::npos || close < open)
                continue;
            name = l.substr(open + 12, close - open - 12);
            where = l.substr(at + 11);
        } else {
            // The engine's own sounds a menu plays are told as notes.
            const size_t note = l.find(": note: "), sys = l.find("system sound \"");
            if (l.rfind("Script/", 0) == 0 && note != std::string::npos && sys != std::string::npos) {
                const size_t q2 = l.find('"', sys + 14);
                out.insert(l.substr(7, note - 7) + " " + l.substr(sys + 14, q2 - sys - 14));
                continue;
            }
            const size_t colon = l.find(": missing ");
            if (l.rfind("Script/", 0) != 0 || colon == std::string::npos) continue;
            const size_t kind = colon + 10;
            bool media = false;
            for (const char* k : {"picture ", "sound ", "music ", "face ", "voice "})
                media = media || l.compare(kind, std::strlen(k), k) == 0;
            if (!media) continue;
            const size_t q1 = l.find('"', kind), q2 = l.find('"', q1 + 1);
            name = l.substr(q1 + 1, q2 - q1 - 1);
            where = l.substr(7, colon - 7);
        }
        out.insert(where + " " + name);
    }
    return out;
}

// Takes a game's pictures and sounds away; what the check then says is missing, and what the
// runtime, played headless with a key pressed for each page, says it did not find.
struct BothAsked {
    std::set<std::string> checked, asked;
    std::string shown;
};
BothAsked bothAsk(const fs::path& game, int frames) {
    std::string keys;
    for (int f = 5; f < frames; f += 8)
        keys += std::to_string(f) + " key down 0x1C\n" + std::to_string(f + 2) + " key up 0x1C\n";
    for (const char* gone : {"Graph", "Sound", "ZN4P_Grp.fpk", "ZN4P_Snd.fpk"}) fs::remove_all(game / gone);
    BothAsked b;
    const auto check = testkit::run(gsxc() + " --check " + q(game));
    b.checked = askedIn(check.output, false);
    const testkit::GameRun played =
        testkit::play(game, {.frames = frames, .input = keys, .vars = false, .prefix = "GSX_DEBUG_OUT=1 "});
    b.asked = askedIn(played.output, true);
    for (const std::string& s : b.checked) b.shown += "  check: " + s + "\n";
    for (const std::string& s : b.asked) b.shown += "  runtime: " + s + "\n";
    b.shown += played.output;
    return b;
}

}  // namespace

// The check and the runtime ask for the same files: a generated game with its pictures and
// sounds taken away, checked, and played headless down every label of its story (a key
// pressed for each page); every picture, sound, music, face and voice the check says is
// missing, with its script and line, is one the runtime looked for there, and no other.
TEST(GsxcMutation, TheCheckAndTheRuntimeAskForTheSameFiles) {
    int games = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        if (seed % 4 >= 2) continue;  // the games whose scripts are all sources: the runtime names lines
        SCOPED_TRACE("game " + std::to_string(seed));
        testkit::TempDir d;
        makeGame(d.path(), seed);
        const BothAsked b = bothAsk(d / "game", 1500);
        EXPECT_FALSE(b.checked.empty()) << b.shown;
        EXPECT_EQ(b.checked, b.asked) << b.shown;
        for (const char* kind : {" face01", " 01_0000"})
            EXPECT_TRUE(std::any_of(b.asked.begin(), b.asked.end(),
                                    [&](const std::string& s) { return s.find(kind) != std::string::npos; }))
                << kind << "\n"
                << b.shown;
        ++games;
    }
    EXPECT_EQ(games, 6);
}

// The bundled games, played down their first way (a key for each page, the first choice of
// each menu), ask for a part of what the check lists: every file the runtime looked for, at
// its script and line, is one the check names there.
TEST(GsxcMutation, TheBundledGamesAskForNothingTheCheckDoesNotName) {
    for (const char* name : {"story", "tour"}) {
        SCOPED_TRACE(name);
        testkit::TempDir d;
        const BothAsked b = bothAsk(testkit::demoCopy(d, name), 3000);
        EXPECT_GE(b.asked.size(), 5u) << b.shown;
        for (const std::string& s : b.asked) EXPECT_TRUE(b.checked.contains(s)) << s << "\n" << b.shown;
    }
}

// Many more valid games, of every layout (loose, packed, shipped compiled), get no report.
TEST(GsxcMutation, ThirtyTwoMoreValidGamesGetNoReport) {
    for (uint32_t seed = 100; seed < 132; ++seed) {
        SCOPED_TRACE("game " + std::to_string(seed));
        testkit::TempDir d;
        makeGame(d.path(), seed);
        const auto r = testkit::run(gsxc() + " --check " + q(d / "game"));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(reportsOf(r.output).empty()) << r.output;
    }
}

namespace {

// A play of a bundled game through its walkthrough's input, and the last ending it must
// reach (variable 1001; 0 for none).
struct Walk {
    const char* what;
    std::string input;
    int frames;
    int32_t ending;
};

// A name the check lists that no walkthrough reaches, and why.
struct Unreached {
    const char* name;
    const char* why;
};

}  // namespace

// The bundled games played through their walkthroughs (the story to each of its three endings,
// through a save and a load and to the map's pins; the tour through its backlog, map, saves
// and both branches) with their pictures and sounds
// taken away: every file the runtime looked for, at its script and line, is one the check
// names there, and every name the check lists is one some play looked for, but for those
// listed here that no walkthrough reaches.
TEST(GsxcMutation, TheBundledGamesPlayedThroughAskForWhatTheCheckNames) {
    const std::set<std::string> kSteers = {"ui_buttons", "demo_buttons", "demo_optmask", "maphit", "mapmask"};
    const char* const kNoCancel = "the menus' cancel sound: no walkthrough backs out of a menu";
    const char* const kPin = "a map pin's portrait, named at run time by its place's number";
    struct Bundled {
        const char* name;
        std::vector<Walk> walks;
        std::vector<Unreached> unreached;
        // Names the runtime looks for where the check cannot name them, and why.
        std::vector<Unreached> runtimeOnly;
    } games[] = {
        {"story",
         {{"the keyboard to the river", testkit::story::keyboardRun(1, 1), 900, 1},
          {"the keyboard by the hill to the bridge", testkit::story::keyboardRun(2, 2, 900), 900, 3},
          {"the mouse to the hill", testkit::story::mouseRun(2, 1), 900, 2},
          {"the mouse by the river to the bridge", testkit::story::mouseRun(1, 2, 900), 900, 3},
          {"a save and a load by the keys", testkit::story::slotsByKeys(), 260, 0},
          {"a save and a load by the mouse", testkit::story::slotsByMouse(), 260, 0},
          {"the map to its last pin", testkit::story::mapPin(6), 130, 0}},
         {{"SEcancel", kNoCancel},
          {"SEcmove", "the settings' move sound (settings.gks): no walkthrough moves along the settings"}},
         {
             {"mppos004", kPin},
             {"mppos009", kPin},
             {"mppos012", kPin},
             {"mppos014", kPin},
             {"mppos015", kPin},
             {"mppos016", kPin},
             {"mppos999", kPin},
         }},
        {"tour",
         {{"the keyboard", testkit::tour::keyboardRun(), 430, 0}, {"the mouse", testkit::tour::mouseRun(), 430, 0}},
         {{"SEcancel", kNoCancel}},
         {{"mppos004", kPin},
          {"mppos999", kPin},
          {"demo_ball", "a picture glyph missing at its FontCtrl is looked for again at each line that draws it"}}},
    };
    for (const Bundled& b : games) {
        SCOPED_TRACE(b.name);
        testkit::TempDir d;
        const fs::path game = testkit::demoCopy(d, b.name);
        // The pictures that steer a play (the buttons and the hit masks of the menus and the
        // map) stay, and so are compared by neither side; every other picture and sound goes.
        fs::remove_all(game / "Sound");
        for (const auto& e : fs::directory_iterator(game / "Graph")) {
            const std::string stem = e.path().stem().string();
            if (!kSteers.contains(stem)) fs::remove(e.path());
        }
        const auto check = testkit::run(gsxc() + " --check " + q(game));
        const std::set<std::string> checked = askedIn(check.output, false);
        std::set<std::string> asked;
        std::string shown;
        for (const Walk& w : b.walks) {
            SCOPED_TRACE(w.what);
            // A copy of its own for each play, where its saves start afresh.
            testkit::TempDir p;
            const fs::path played = p / "game";
            fs::copy(game, played, fs::copy_options::recursive);
            const testkit::GameRun r = testkit::play(
                played, {.frames = w.frames, .input = w.input, .prefix = "GSX_DEBUG_OUT=1 ", .scratch = p.path()});
            EXPECT_EQ(r.status, 0) << r.output;
            if (w.ending) {
                EXPECT_EQ(r.vars[1001], w.ending) << "the play did not reach its ending\n" << r.output;
            }
            const std::set<std::string> here = askedIn(r.output, true);
            asked.insert(here.begin(), here.end());
            shown += std::string("  play ") + w.what + ": " + std::to_string(here.size()) + " names\n";
        }
        for (const std::string& s : checked) shown += "  check: " + s + "\n";
        for (const std::string& s : asked) shown += "  runtime: " + s + "\n";
        EXPECT_GE(asked.size(), 5u) << shown;
        std::set<std::string> runtimeOnly;
        for (const Unreached& u : b.runtimeOnly) runtimeOnly.insert(u.name);
        for (const std::string& s : asked)
            EXPECT_TRUE(checked.contains(s) || runtimeOnly.contains(s.substr(s.find(' ') + 1))) << s << "\n" << shown;
        // What the check lists and no play looked for, by name, is the documented remainder.
        std::set<std::string> unreached, documented;
        for (const std::string& s : checked)
            if (!asked.contains(s)) unreached.insert(s.substr(s.find(' ') + 1));
        for (const Unreached& u : b.unreached) documented.insert(u.name);
        EXPECT_EQ(unreached, documented) << shown;
    }
}
