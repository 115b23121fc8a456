// What gsxc tells an author before a game runs: a string where a number belongs and a call
// with the wrong count, a jump to a label or script the game lacks, and with --check every
// name a whole game asks for and does not hold, writing nothing and running nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "gsxc_tool.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using gsxctest::countOf;
using gsxctest::gsxc;
using gsxctest::q;


// Each line of a script that compiles, with the warning it gets on its line 2 (or none).
TEST(GsxcCheck, AStringWhereANumberBelongsIsWarnedOf) {
    struct Case {
        const char* line;
        const char* says;       // "" none
        const char* also = "";  // a second slip of the same line
    } cases[] = {
        {"CShow \"0\", 1", "CShow: argument 1 is a string where a number belongs"},
        {"LoadPic \"bg\", 1", "LoadPic: argument 1 is a string where a number belongs",
         "LoadPic: argument 2 is a number where a name belongs"},
        {"CMake 1, 1, 0, 0, \"800\", 600, 0, 0, 0, 0", "CMake: argument 5 is a string where a number belongs"},
        {"MsgBox \"hello\", 0, 0", "MsgBox: argument 1 is a string where a number belongs"},
        {"CShow 1, 1", ""},
        {"LoadPic 1, \"bg\"", ""},
        {"RegSetStr 100, 0, \"text\"", ""},
        {"FontCtrl 0, 0x112, 0, \"IPA\"", ""},
        // A field's preset text; a text where that sub-command or another reads a number.
        {"IMMCtrl -1, 0x90, 0, \"\x96\xbc\x96\xb3\x82\xb5\"", ""},
        {"IMMCtrl -1, 0x90, \"0\", \"name\"", "IMMCtrl: argument 3 is a string where a number belongs"},
        {"IMMCtrl -1, 0x80, 0, \"12\", 20, 0, 8, 16, 16, 16, 0, 0, 0, 0, 0",
         "IMMCtrl: argument 4 is a string where a number belongs"},
        {"IMMCtrl -1, 0x81, 0, 7, \"0\", 0, -1, -1, 0", "IMMCtrl: argument 5 is a string where a number belongs"},
        {"IMMCtrl -1, 0x11, \"1\"", "IMMCtrl: argument 3 is a string where a number belongs"},
        {"IMMCtrl -1, 0x92, 0x10, \"x\", 101", "IMMCtrl: argument 4 is a string where a number belongs"},
    };
    for (const Case& c : cases) {
        testkit::TempDir d;
        testkit::writeFile(d / "a.gks", ":start\n" + std::string(c.line) + "\n");
        const auto r = testkit::run(gsxc() + " " + q(d / "a.gks"));
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r.output;
        EXPECT_EQ(countOf(r.output, "warning:"), (*c.says ? 1u : 0u) + (*c.also ? 1u : 0u)) << c.line << "\n"
                                                                                            << r.output;
        if (*c.says) {
            EXPECT_NE(r.output.find(std::string("a.gks:2: warning: ") + c.says), std::string::npos) << r.output;
        }
        if (*c.also) {
            EXPECT_NE(r.output.find(std::string("a.gks:2: warning: ") + c.also), std::string::npos) << r.output;
        }
    }
}

TEST(GsxcCheck, AWrongArgumentCountNamesTheCommandAndTheCounts) {
    testkit::TempDir d;
    testkit::writeFile(d / "a.gks", ":start\nCShow 1, 1, 1\nLoadPic\n");
    const auto r = testkit::run(gsxc() + " " + q(d / "a.gks"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(
        r.output.find("a.gks:2: Script Compile Error:Invalid right param num. [CShow takes 2 arguments, given 3]"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(
                  "a.gks:3: Script Compile Error:Invalid right param num. [LoadPic takes 2 to 4 arguments, given 0]"),
              std::string::npos)
        << r.output;
}

// A jump, call or If to a label the file lacks is warned of; inside a game folder, so is a
// jump to another script the game lacks, or to a label that script lacks.
TEST(GsxcCheck, AJumpToALabelOrScriptTheGameLacksIsWarnedOf) {
    struct Case {
        const char* line;
        const char* says;  // "" none
    } cases[] = {
        {"Call \"titel\"", "label \"titel\" (Call): this script has no such label"},
        {"Jump \"plya\"", "label \"plya\" (Jump): this script has no such label"},
        {"If @1 == 0 \"nowhere\"", "label \"nowhere\" (If): this script has no such label"},
        {"ExtCall \"nomodule\", \"there\"", "script \"nomodule\" (ExtCall)"},
        {"ExtJump \"other\", \"nowhere\"", "label \"nowhere\" (ExtJump): script \"other\" has no such label"},
        {"Call \"HERE\"", ""},
        {"If @1 == 0 \"here\"", ""},
        {"ExtCall \"other\", \"there\"", ""},
        {"ExtJump \"part/more\", \"go\"", ""},
    };
    for (const Case& c : cases) {
        testkit::TempDir d;
        testkit::writeFile(d / "game" / "Script" / "_system.gks",
                           ":start\n" + std::string(c.line) + "\n:here\nReturn\n");
        testkit::writeFile(d / "game" / "Script" / "other.gks", ":there\nReturn\n");
        testkit::writeFile(d / "game" / "Script" / "part" / "more.gks", ":go\nReturn\n");
        const auto r = testkit::run(gsxc() + " " + q(d / "game" / "Script" / "_system.gks"));
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r.output;
        EXPECT_EQ(countOf(r.output, "warning:"), *c.says ? 1u : 0u) << c.line << "\n" << r.output;
        if (*c.says) {
            EXPECT_NE(r.output.find(std::string("_system.gks:2: warning: ") + c.says), std::string::npos) << r.output;
        }
    }
    // Outside a game folder another script is not looked for.
    testkit::TempDir d;
    testkit::writeFile(d / "a.gks", ":start\nExtCall \"nomodule\", \"there\"\n");
    const auto r = testkit::run(gsxc() + " " + q(d / "a.gks"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("warning:"), std::string::npos) << r.output;
}

// Inside a game folder the plain compile learns another script's labels from the lines of its
// source that start with one, without compiling it: the same labels a compile finds.
TEST(GsxcCheck, AnotherScriptsLabelsAreTheLinesThatStartWithOne) {
    const std::string other =
        ":Plain\n"
        " \t:indented\n"
        ":\x83\x65\x83\x58\x83\x67x\n"  // a name in CP932
        ":therefore\n"
        "{2\nsee :midline here\n}\n"
        "Return\n";
    struct Case {
        const char* label;
        bool found;
    } cases[] = {
        {"plain", true},     {"PLAIN", true},  {"indented", true}, {"\x83\x65\x83\x58\x83\x67x", true},
        {"therefore", true}, {"there", false}, {"midline", false}, {"\x83\x65\x83\x58", false},
        {"nowhere", false},
    };
    testkit::TempDir d;
    std::string system = ":start\n";
    for (const Case& c : cases) system += "ExtCall \"other\", \"" + std::string(c.label) + "\"\n";
    testkit::writeFile(d / "game" / "Script" / "_system.gks", system + "GameEnd 0\n");
    testkit::writeFile(d / "game" / "Script" / "other.gks", other);
    const auto r = testkit::run(gsxc() + " " + q(d / "game" / "Script" / "_system.gks"));
    EXPECT_EQ(r.status, 0) << r.output;
    size_t absent = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string at = "_system.gks:" + std::to_string(i + 2) + ": warning: label";
        EXPECT_EQ(r.output.find(at) == std::string::npos, cases[i].found) << i << "\n" << r.output;
        absent += cases[i].found ? 0 : 1;
    }
    EXPECT_EQ(countOf(r.output, "has no such label"), absent) << r.output;
}

// A game that asks for one name of every kind, on lines 2 to 14 of its start script.
const std::string kAsksForEverything =
    ":start\n"
    "LoadPic 1, \"pic\"\n"
    "PcmPlay 2, \"se\", -1, -1, 100, 100\n"
    "MPlay 3, \"bgm\", 0, -1, 100, 100\n"
    "MovieS 0, 0, \"mov\", 0, 10, 10, -1, -1, 1, 0\n"
    "FreeDBCtrl 201, 0, 1, \"tbl.txt\", 1, \"%d\", 1, 4\n"
    "PalLoad 0, \"pal.pal\", 10\n"
    "LTblLoad 0, \"lines.txt\", 10\n"
    "ExtCall \"other\", \"there\"\n"
    "Connect \"third\"\n"
    "Call \"here\"\n"
    "{2\n"
    // The face box laid out, so that the face is looked for.
    "\\FaceInit(1, 35, 17, 64, 64, 5, 0, 0, 100, 18, 1, -100, -1, -1, -1, 32, 1, -100, -1, -1, -1, -1, 0xC0, 0, 72, "
    "96, 24, 1, 24, 10, 20, 20, 20, -1)\\Face(3, 0)\\Voice(0, 1, 2, 100)Hello.\n"
    "}\n"
    ":here\nReturn\n";

// Every file of the game, by name under the game folder; the pictures and sounds are ones the
// runtime shows and plays.
const std::map<std::string, std::string> kEveryFile = {
    {"Graph/pic.bmp", testpics::bmp24(4, 4, 0x40)},
    {"Sound/se.wav", testwavs::silentWav(64)},
    {"Sound/bgm.wav", testwavs::silentWav(64)},
    {"Movie/mov.mpg", "m"},
    {"Dat/tbl.txt", "1\n"},
    {"Graph/pal.pal", "pppp"},
    {"Dat/lines.txt", "1\n"},
    {"Graph/face03.bmp", testpics::bmp24(320, 64, 0x80)},
    {"Sound/01_00002.wav", testwavs::silentWav(64)},
    {"Script/other.gks", ":there\nReturn\n"},
    {"Script/third.gks", ":go\nWait 1\n"},
};

// Every file's path and time and size, so a run that writes or touches one shows.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string v = std::to_string(e.last_write_time().time_since_epoch().count());
        if (e.is_regular_file()) v += " " + std::to_string(e.file_size());
        t[fs::relative(e.path(), root).string()] = v;
    }
    return t;
}

TEST(GsxcCheck, ACheckOfAWholeGameNamesEveryMissingNameWithItsLine) {
    testkit::TempDir d;
    const fs::path game = d / "game";
    testkit::writeFile(game / "Script" / "_system.gks", kAsksForEverything);
    for (const auto& [name, bytes] : kEveryFile) testkit::writeFile(game / name, bytes);
    // The movie is one FFmpeg opens, as the runtime plays it.
    const auto made = testkit::run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=32x32:rate=25 -t 0.5 " +
                                   q(game / "Movie" / "mov.mpg"));
    ASSERT_EQ(made.status, 0) << made.output;
    {
        const auto before = treeOf(game);
        const auto r = testkit::run(gsxc() + " --check " + q(game));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("gsxc --check: 3 scripts, 13 names asked for, 0 errors, 0 warnings, nothing missing\n"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(treeOf(game), before) << "the check wrote or touched a file";
    }
    // The same game without any of its files, and with a label typo in its other script.
    for (const auto& [name, bytes] : kEveryFile) fs::remove(game / name);
    testkit::writeFile(game / "Script" / "other.gks", ":thera\nReturn\n");
    std::string typo = kAsksForEverything;
    typo.replace(typo.find("Call \"here\""), 11, "Call \"hera\"");
    testkit::writeFile(game / "Script" / "_system.gks", typo);
    struct Missing {
        int line;
        const char* says;
    } missing[] = {
        {2, "missing picture \"pic\" (LoadPic)"},
        {3, "missing sound \"se\" (PcmPlay)"},
        {4, "missing music \"bgm\" (MPlay)"},
        {5, "missing movie \"mov\" (MovieS)"},
        {6, "missing data table \"tbl.txt\" (FreeDBCtrl)"},
        {7, "missing palette \"pal.pal\" (PalLoad)"},
        {8, "missing line table \"lines.txt\" (LTblLoad)"},
        {9, "missing label \"there\" (ExtCall): script \"other\" has no such label"},
        {10, "missing script \"third\" (Connect)"},
        {11, "missing label \"hera\" (Call): this script has no such label"},
        {13, "missing face \"face03\" (\\Face()"},
        {13, "missing voice \"01_00002\" (\\Voice()"},
    };
    const auto before = treeOf(game);
    const auto r = testkit::run(gsxc() + " --check " + q(game));
    EXPECT_EQ(r.status, 1) << r.output;
    for (const Missing& m : missing)
        EXPECT_EQ(countOf(r.output, "Script/_system.gks:" + std::to_string(m.line) + ": " + m.says), 1u)
            << m.says << "\n"
            << r.output;
    EXPECT_EQ(countOf(r.output, "missing "), std::size(missing)) << r.output;
    EXPECT_NE(r.output.find("2 scripts, 13 names asked for, 0 errors, 0 warnings, 12 missing\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(treeOf(game), before) << "the check wrote or touched a file";
}

// Scripts and files in archives are checked as loose ones; a game without its start script
// is told so.
TEST(GsxcCheck, ACheckReadsTheArchivesAndWantsAStartScript) {
    testkit::TempDir d;
    const fs::path game = d / "game";
    testkit::writeFile(d / "src" / "_system.gks", ":start\nLoadPic 1, \"pic\"\nLoadPic 2, \"nopic\"\n");
    testkit::writeFile(d / "pics" / "pic.bmp", testpics::bmp24(4, 4, 0x40));
    const std::string pack = gsxctest::gsxpack();
    fs::create_directories(game);
    ASSERT_EQ(testkit::run(pack + q(game / "ZN4P_Sys.fpk") + " --prefix 'Script\\' " + q(d / "src")).status, 0);
    ASSERT_EQ(testkit::run(pack + q(game / "ZN4P_Grp.fpk") + " --prefix 'Graph\\' " + q(d / "pics")).status, 0);
    auto r = testkit::run(gsxc() + " --check " + q(game));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(countOf(r.output, "missing "), 1u) << r.output;
    EXPECT_NE(r.output.find("ZN4P_Sys.fpk:Script\\_system.gks:3: missing picture \"nopic\" (LoadPic)"),
              std::string::npos)
        << r.output;
    fs::remove(game / "ZN4P_Sys.fpk");
    r = testkit::run(gsxc() + " --check " + q(game));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("missing script \"_system\": the game starts there"), std::string::npos) << r.output;
}

// A face picture is looked for only where the face box it shows in is laid out somewhere in the
// game: pair 1 for every face but face 0, with a surface, a character and columns. Face 3 is
// missing in every game; the start script's line 4 shows it.
TEST(GsxcCheck, AFaceIsLookedForOnlyWhereItsBoxIsLaidOut) {
    // \FaceInit( of PAIR with COLUMNS columns.
    const auto box = [](int pair, int columns) {
        return "\\FaceInit(" + std::to_string(pair) + ", 35, 17, 64, 64, " + std::to_string(columns) +
               ", 0, 0, 100, 18, 1, -100, -1, -1, -1, 32, 1, -100, -1, -1, -1, -1, 0xC0, 0, 72, 96, 24, 1, 24, 10, "
               "20, 20, 20, -1)";
    };
    struct Case {
        const char* what;
        std::string before;   // on line 3, in the start script's message block
        std::string other;    // the other script's message, when it lays out a box
        const char* face;     // the \Face( of line 4
        const char* missing;  // the face reported, or null
    } cases[] = {
        {"no face box", "", "", "\\Face(3, 0)", nullptr},
        {"a face box", box(1, 5), "", "\\Face(3, 0)", "face03"},
        {"only face 0's box", box(0, 5), "", "\\Face(3, 0)", nullptr},
        {"a face box of no columns", box(1, 0), "", "\\Face(3, 0)", nullptr},
        {"a face box laid out in another script", "", box(1, 5), "\\Face(3, 0)", "face03"},
        {"face 0 in its box", box(0, 5), "", "\\Face(0, 3)", "face00"},
        {"face 0 without its box", box(1, 5), "", "\\Face(0, 3)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir d;
        const fs::path game = d / "game";
        testkit::writeFile(game / "Script" / "_system.gks", ":start\n{2\n" + c.before + "Hi.\n" + std::string(c.face) +
                                                                "Hello.\n}\nExtCall \"other\", \"go\"\nGameEnd 0\n");
        testkit::writeFile(game / "Script" / "other.gks", ":go\n{2\n" + c.other + "Hm.\n}\nReturn\n");
        const auto r = testkit::run(gsxc() + " --check " + q(game));
        if (!c.missing) {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(countOf(r.output, "missing "), 0u) << r.output;
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(countOf(r.output, "missing "), 1u) << r.output;
        EXPECT_EQ(countOf(r.output, "Script/_system.gks:4: missing face \"" + std::string(c.missing) + "\" (\\Face()"),
                  1u)
            << r.output;
    }
}

}  // namespace
