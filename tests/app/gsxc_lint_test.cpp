// The slips gsxc --check catches beyond a missing name: labels of key and character tasks,
// scripts shipped only compiled (loose and packed), a label defined twice, a variable outside
// the table, a number where a name belongs, a statement that starts with a number (one error,
// with a hint), the names the runtime really looks for, and files it cannot play or show.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "gsxc_tool.h"
#include "platform/files/fbx.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using gsxctest::countOf;
using gsxctest::gsxc;
using gsxctest::q;


struct Game {
    testkit::TempDir d;
    fs::path dir = d / "game";
    void file(const std::string& name, const std::string& bytes) const { testkit::writeFile(dir / name, bytes); }
    testkit::RunResult check() const { return testkit::run(gsxc() + " --check " + q(dir)); }
    // Compiles every source under Script/ and keeps only the compiled scripts, loose under
    // ScrBin/ or packed in ZN4P_Sys.fpk.
    void shipCompiled(bool packed) const {
        for (const auto& e : fs::recursive_directory_iterator(dir / "Script")) {
            if (e.path().extension() != ".gks") continue;
            const auto c = testkit::run(gsxc() + " " + q(e.path()));
            ASSERT_EQ(c.status, 0) << c.output;
        }
        fs::remove_all(dir / "Script");
        if (!packed) return;
        const auto p =
            testkit::run(gsxctest::gsxpack() + q(dir / "ZN4P_Sys.fpk") + " --prefix 'ScrBin\\' " + q(dir / "ScrBin"));
        ASSERT_EQ(p.status, 0) << p.output;
        fs::remove_all(dir / "ScrBin");
    }
};

// One line of the start script (its line 2) and what the check says of it at that line; the
// util script has the label idle.
TEST(GsxcLint, EachSlipIsReportedOnceAtItsLine) {
    struct Case {
        const char* line;
        const char* says;  // "" nothing
        int status;
    } cases[] = {
        {"CAnime 90, \"kyes\"", "missing label \"kyes\" (CAnime): this script has no such label", 1},
        {"CExtAnime 90, \"util\", \"idel\"", "missing label \"idel\" (CExtAnime): script \"util\" has no such label",
         1},
        {"CExtAnime 90, \"utill\", \"idle\"", "missing script \"utill\" (CExtAnime)", 1},
        {"GetLabel \"nolabel\", 1000, 1001", "missing label \"nolabel\" (GetLabel)", 1},
        {"KeyJump 0x1C, 1, \"nokey\"", "missing label \"nokey\" (KeyJump)", 1},
        {"ExtCall \"util.gks\", \"idle\"",
         "missing script \"util.gks\" (ExtCall): the game has no Script/util.gks.gks or ScrBin/util.gks.gkx", 1},
        {"PalLoad 0, \"sky.apl\", 1000", "missing palette \"sky.apl\" (PalLoad): the game has no Graph/sky.apl", 1},
        {"@5000 = 1", "warning: variable @5000 is outside @0 to @4999, the game's 5000 variables", 0},
        {"LoadPic 1, 4", "warning: LoadPic: argument 2 is a number where a name belongs", 0},
        {"CAnime 90, 7", "warning: CAnime: argument 2 is a number where a name belongs", 0},
        {"ExtCall 1010, \"idle\"", "warning: ExtCall: argument 1 is a number where a name belongs", 0},
        // The text stored from @1030 on is the name: the script stores some there.
        {"RegSetStr 1030, 0, \"pic\"\nLoadPic 1, 1030", "", 0},
        {"CAnime 90, \"keys\"", "", 0},
        {"CExtAnime 90, \"util\", \"IDLE\"", "", 0},
        {"@4999 = 1", "", 0},
        {"PalLoad 0, \"sky.pal\", 1000", "", 0},
    };
    for (const Case& c : cases) {
        Game g;
        g.file("Script/_system.gks", ":start\n" + std::string(c.line) + "\nGameEnd 0\n:keys\nWait 1\n");
        // The character the tasks run on is made in the other script.
        g.file("Script/util.gks", ":idle\nWait 1\nCMake 90, 0, 0, 0, 8, 8, 0, 0, 0, 0\n");
        g.file("Graph/sky.pal", "\x40\x80\xFF\x00");
        const auto r = g.check();
        EXPECT_EQ(r.status, c.status) << c.line << "\n" << r.output;
        const size_t said = countOf(r.output, "missing ") + countOf(r.output, "warning: ");
        EXPECT_EQ(said, *c.says ? 1u : 0u) << c.line << "\n" << r.output;
        if (*c.says) {
            EXPECT_EQ(countOf(r.output, std::string("Script/_system.gks:2: ") + c.says), 1u) << c.line << "\n"
                                                                                             << r.output;
        }
    }
}

// A label defined twice, and a page number started by two statements (in one script or in
// two), are warned of at the later one; a page started once and reached twice is not.
TEST(GsxcLint, ATwiceDefinedLabelOrPageIsWarnedOfAtTheLaterOne) {
    struct Case {
        const char* start;
        const char* more;
        const char* says;
    } cases[] = {
        {":start\nJump \"go\"\n:go\nWait 1\n:GO\nWait 2\n", ":go\nReturn\n",
         "Script/_system.gks:5: warning: label \"GO\" is defined again (first at line 3)"},
        {":start\nIPageStart 5\nWait 1\nIPageEnd 2\nIPageStart 6\nIPageEnd 2\nExtCall \"more\", \"go\"\nJump "
         "\"start\"\n",
         ":go\nIPageStart 7\nIPageEnd 2\nIPageStart 5\nIPageEnd 2\nReturn\n",
         "Script/more.gks:4: warning: page 5 is started again (first at Script/_system.gks:2)"},
    };
    for (const Case& c : cases) {
        Game g;
        g.file("Script/_system.gks", c.start);
        g.file("Script/more.gks", c.more);
        const auto r = g.check();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(countOf(r.output, "warning: "), 1u) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// The game starts at the start script's first label: a Return met going down from there with
// no call before it ends the game; one after a jump, or under a label something calls, not.
TEST(GsxcLint, AReturnTheStartReachesWithoutACallIsWarnedOf) {
    struct Case {
        const char* script;
        int line;           // 0 none
        const char* label;  // the label before it, which places it in a compiled script
    } cases[] = {
        {":start\n@1000 = 1\nIf @1000 == 2 \"sub\"\nReturn\n:sub\nReturn\n", 4, "start"},
        {":start\nWait 1\n:next\nCallPop\n", 4, "next"},
        {":start\n:loop\nWait 1\nReturn\n", 4, "loop"},
        {":start\nWait 1\nJump \"start\"\nReturn\n", 0, ""},
        {":start\nCall \"sub\"\nGameEnd 0\n:sub\nReturn\n", 0, ""},
        {":start\nWait 1\n:sub\nReturn\n:other\nCall \"sub\"\n", 0, ""},
        // A label something names at the very place the game starts.
        {":start\n:loop\nWait 1\nReturn\n:other\nCall \"loop\"\n", 0, ""},
    };
    // The start script as a source, and shipped only compiled, loose and packed.
    for (const char* form : {"source", "ScrBin/", "ZN4P_Sys.fpk:ScrBin\\"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form) + "\n" + c.script);
            Game g;
            g.file("Script/_system.gks", c.script);
            // The same code in another script is called, not started in.
            g.file("Script/other.gks", c.script);
            if (form != std::string("source")) g.shipCompiled(form[0] == 'Z');
            const auto r = g.check();
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(countOf(r.output, "warning: "), c.line ? 1u : 0u) << r.output;
            if (!c.line) continue;
            const std::string at = form == std::string("source")
                                       ? "Script/_system.gks:" + std::to_string(c.line) + ": warning: "
                                       : std::string(form) + "_system.gkx:" + c.label + "+";
            EXPECT_NE(r.output.find(at), std::string::npos) << at << "\n" << r.output;
            EXPECT_NE(r.output.find("with no call to go back to"), std::string::npos) << r.output;
        }
    }
}

// A loose file beside an archive entry of the same name is warned of when the two differ:
// the runtime reads the entry, and the loose edit would go unseen.
TEST(GsxcLint, ALooseFileAnArchiveShadowsIsWarnedOf) {
    for (const bool differs : {true, false}) {
        Game g;
        g.file("Script/_system.gks", ":start\nLoadPic 1, \"bg\"\n");
        const std::string packed = testpics::bmp24(4, 4, 0x20);
        testkit::writeFile(g.d / "pics" / "bg.bmp", packed);
        const std::string pack = gsxctest::gsxpack();
        ASSERT_EQ(testkit::run(pack + q(g.dir / "ZN4P_Grp.fpk") + " --prefix 'Graph\\' " + q(g.d / "pics")).status, 0);
        g.file("Graph/bg.bmp", differs ? testpics::bmp24(4, 4, 0x90) : packed);
        const auto r = g.check();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(countOf(r.output, "warning: "), differs ? 1u : 0u) << r.output;
        if (differs) {
            EXPECT_NE(r.output.find("Graph/bg.bmp: warning: an archive holds another file of this name "
                                    "(ZN4P_Grp.fpk:Graph\\bg.bmp), which the runtime reads in its place"),
                      std::string::npos)
                << r.output;
        }
    }
}

// The check ends with what an author likes to know of the game, on standard output (the
// reports go to standard error), the same whether the game ships its sources or only its
// compiled scripts; the files held are counted apart from the names asked for.
TEST(GsxcLint, TheSummaryCountsWhatTheGameHolds) {
    for (const bool compiled : {false, true}) {
        SCOPED_TRACE(compiled ? "shipped compiled" : "sources");
        Game g;
        g.file("Script/_system.gks",
               ":start\nLoadPic 1, \"bg\"\nLoadPic 2, \"BG\"\nIPageStart 1\n{2\n\\eaHello there, \\Voice(0, 1, 1, "
               "100)you.\n}\nIPageEnd 2\nISelStart 10, 0\n{10\nYes.\n}\nISelEnd\nExtCall \"more\", \"go\"\n");
        g.file(
            "Script/more.gks",
            ":go\nIPageStart 2\nPcmPlay 2, \"se\", -1, -1, 100, 100\nMPlay 3, \"tune\", 0, -1, 100, 100\nIPageEnd 2\n");
        g.file("Graph/bg.bmp", testpics::bmp24(4, 4, 0x20));
        g.file("Graph/unused.bmp", testpics::bmp24(4, 4, 0x20));
        g.file("Sound/se.wav", testwavs::silentWav(64));
        g.file("Sound/tune.wav", testwavs::silentWav(64));
        g.file("Sound/01_00001.wav", testwavs::silentWav(64));
        if (compiled) g.shipCompiled(false);
        const auto out = testkit::run(gsxc() + " --check " + q(g.dir) + " 2>/dev/null");
        EXPECT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(out.output,
                  "gsxc --check: the game has 2 scripts, 2 pages, 1 choice, 4 words of text, 1 picture, "
                  "2 sounds or music, 1 voice line asked for; it holds 2 picture files and 3 sound files\n"
                  "gsxc --check: 2 scripts, 7 names asked for, 0 errors, 0 warnings, nothing missing\n");
        const auto err = testkit::run(gsxc() + " --check " + q(g.dir) + " >/dev/null");
        EXPECT_EQ(err.output, "");
    }
}

// A variable written without its "@" is one slip: one error, with the hint, and the rest of
// the line is not taken for more.
TEST(GsxcLint, AStatementStartingWithANumberIsOneErrorWithAHint) {
    struct Case {
        const char* line;
        const char* hint;
    } cases[] = {
        {"1100 = 0", "did you mean @1100?"},
        {"1100 += 2", "did you mean @1100?"},
        {"12 34 56", "a statement starts with a command or a label, not a number"},
    };
    for (const Case& c : cases) {
        testkit::TempDir d;
        testkit::writeFile(d / "a.gks", ":start\n" + std::string(c.line) + "\nWait 1\n");
        const auto r = testkit::run(gsxc() + " " + q(d / "a.gks"));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(countOf(r.output, "a.gks:"), 1u) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find("a.gks:2: Script Compile Error:Invalid char. [" + std::string(c.line) + "] " + c.hint),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("gsxc: 1 error, nothing written"), std::string::npos) << r.output;
    }
}

// A game that keeps only its compiled scripts, loose under ScrBin/ or packed, is checked from
// the compiled images: each report placed by its label and the instruction's distance from it.
TEST(GsxcLint, AScriptShippedOnlyCompiledIsChecked) {
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "loose");
        Game g;
        g.file("Script/_system.gks",
               ":start\nLoadPic 1, \"nosuchpic\"\n:later\nWait 1\nJump \"nolabel\"\nExtCall \"util\", \"nolabel2\"\n"
               "CAnime 90, \"later\"\n@6000 = 1\n:LATER\nWait 1\n");
        // The character the tasks run on is made in the other script.
        g.file("Script/util.gks", ":idle\nWait 1\nCMake 90, 0, 0, 0, 8, 8, 0, 0, 0, 0\n");
        for (const char* s : {"_system", "util"}) {
            const auto c = testkit::run(gsxc() + " " + q(g.dir / "Script" / (std::string(s) + ".gks")));
            ASSERT_EQ(c.status, 0) << c.output;
        }
        fs::remove_all(g.dir / "Script");
        if (packed) {
            const std::string pack = gsxctest::gsxpack();
            const auto p =
                testkit::run(pack + q(g.dir / "ZN4P_Sys.fpk") + " --prefix 'ScrBin\\' " + q(g.dir / "ScrBin"));
            ASSERT_EQ(p.status, 0) << p.output;
            fs::remove_all(g.dir / "ScrBin");
        }
        const auto r = g.check();
        EXPECT_EQ(r.status, 1) << r.output;
        const std::string at = packed ? "ZN4P_Sys.fpk:ScrBin\\_system.gkx:" : "ScrBin/_system.gkx:";
        EXPECT_EQ(countOf(r.output, "missing "), 3u) << r.output;
        for (const std::string& m : {at + "start+", at + "later+"}) EXPECT_NE(r.output.find(m), std::string::npos) << m;
        EXPECT_NE(r.output.find(": missing picture \"nosuchpic\" (LoadPic)"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(": missing label \"nolabel\" (Jump)"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(": missing label \"nolabel2\" (ExtCall): script \"util\" has no such label"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("gsxc --check: 2 scripts,"), std::string::npos) << r.output;
        // What the compiler would have warned of, from the image.
        EXPECT_EQ(countOf(r.output, "warning: "), 2u) << r.output;
        EXPECT_NE(r.output.find(at + "later+"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(": warning: variable @6000 is outside @0 to @4999"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(at + "LATER+0: warning: label \"LATER\" is defined again (first as \"later\")"),
                  std::string::npos)
            << r.output;
    }
}

// A file that is there but that the runtime would refuse is reported with why; the same
// names as files it takes give nothing.
std::string fbxOf(const std::string& bytes) {
    const std::vector<uint8_t> f = FBXencode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "PNG");
    return std::string(f.begin(), f.end());
}

TEST(GsxcLint, AFileTheRuntimeCannotPlayOrShowIsReportedWithWhy) {
    const std::string adpcm = [] {
        std::string w = testwavs::silentWav(64);
        w[20] = 2;  // the format tag
        return w;
    }();
    const std::string twelveBit = [] {
        std::string w = testwavs::silentWav(64);
        w[34] = 12;  // bits per sample
        return w;
    }();
    struct Case {
        const char* file;
        std::string bytes;
        const char* says;  // "" taken
    } cases[] = {
        {"Sound/se.wav", adpcm, "Sound/se.wav is a WAV of format tag 0x0002"},
        {"Sound/se.wav", twelveBit, "Sound/se.wav is a WAV of 12-bit integer PCM"},
        {"Sound/se.wav", "RIFF....", "Sound/se.wav is not a WAV file"},
        {"Sound/se.ogg", "not ogg", "Sound/se.ogg is not an Ogg file"},
        {"Graph/pic.png", "not png", "Graph/pic.png is not a PNG picture"},
        {"Graph/pic.bmp", "BMxxxx", "Graph/pic.bmp is not a BMP picture the loader reads"},
        // The loader decodes PNG and BMP only, whatever the name's extension.
        {"Graph/pic.dds", "DDS XXXX", "Graph/pic.dds is a DDS file, which the loader does not decode"},
        // An FBX is read as the file layer unpacks it.
        {"Graph/pic.FBX", fbxOf(testpics::png24(4, 4, [](int32_t, int32_t) { return 0x102030u; })), ""},
        {"Graph/pic.FBX", fbxOf(testpics::bmp24(4, 4, 0x20)), ""},
        {"Graph/pic.FBX", fbxOf("not a picture"), "Graph/pic.FBX is an FBX file that unpacks to neither"},
        {"Graph/pic.FBX", "FBX but not packed", "Graph/pic.FBX is not an FBX file the file layer unpacks"},
        {"Sound/se.wav", testwavs::silentWav(64), ""},
        {"Graph/pic.bmp", testpics::bmp24(4, 4, 0x20), ""},
        {"Graph/pic.png", testpics::png24(4, 4, [](int32_t, int32_t) { return 0x102030u; }), ""},
    };
    for (const Case& c : cases) {
        Game g;
        g.file("Script/_system.gks", ":start\nLoadPic 1, \"pic\"\nPcmPlay 2, \"se\", -1, -1, 100, 100\n");
        // Whichever of the two kinds the case is not about is there and fine.
        if (std::string(c.file).rfind("Sound", 0) == 0) g.file("Graph/pic.bmp", testpics::bmp24(4, 4, 0x20));
        else g.file("Sound/se.wav", testwavs::silentWav(64));
        g.file(c.file, c.bytes);
        const auto r = g.check();
        SCOPED_TRACE(std::string(c.file) + " " + c.says + "\n" + r.output);
        EXPECT_EQ(r.status, *c.says ? 1 : 0);
        EXPECT_EQ(countOf(r.output, "cannot be played or shown"), *c.says ? 1u : 0u);
        if (*c.says) {
            const int line = std::string(c.file).rfind("Sound", 0) == 0 ? 3 : 2;
            EXPECT_NE(r.output.find("Script/_system.gks:" + std::to_string(line) + ": "), std::string::npos);
            // The file is named as the loader spells it ("se.WAV" for se.wav).
            std::string lower = r.output;
            for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
            std::string says = c.says;
            for (char& ch : says) ch = char(std::tolower(uint8_t(ch)));
            EXPECT_NE(lower.find(says), std::string::npos);
            EXPECT_NE(r.output.find("nothing missing, 1 the runtime cannot play or show"), std::string::npos);
        }
    }
}

// A movie is opened by the service the runtime plays it with: one FFmpeg cannot open is
// reported with FFmpeg's reason, loose or packed; one it opens is not. A packed one is handed
// over in memory: the temporary folder is never written (here no file can be made in it).
TEST(GsxcLint, AMovieFfmpegCannotOpenIsReported) {
    for (const bool good : {false, true})
        for (const bool packed : {false, true}) {
            SCOPED_TRACE(std::string(good ? "a movie" : "no movie") + (packed ? ", packed" : ""));
            Game g;
            g.file("Script/_system.gks", ":start\nWait 1\nMovieS 0, 0, \"mov\", 0, 10, 10, -1, -1, 1, 0\n");
            const fs::path folder = packed ? g.d / "movies" : g.dir / "Movie";
            fs::create_directories(folder);
            if (good) {
                const auto m =
                    testkit::run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=32x32:rate=25 -t 0.5 " +
                                 q(folder / "mov.mpg"));
                ASSERT_EQ(m.status, 0) << m.output;
            } else {
                testkit::writeFile(folder / "mov.mpg", std::string(4096, 'x'));
            }
            if (packed) {
                const auto p =
                    testkit::run(gsxctest::gsxpack() + q(g.dir / "ZN4P_Sys.fpk") + " --prefix 'Movie\\' " + q(folder));
                ASSERT_EQ(p.status, 0) << p.output;
            }
            // /proc: a folder in which not even root can make a file.
            const auto r = testkit::run("TMPDIR=/proc " + gsxc() + " --check " + q(g.dir));
            EXPECT_EQ(r.status, good ? 0 : 1) << r.output;
            EXPECT_EQ(countOf(r.output, "cannot be played or shown"), good ? 0u : 1u) << r.output;
            if (!good) {
                EXPECT_NE(r.output.find("Script/_system.gks:3: movie \"mov\" (MovieS) cannot be played or shown: "
                                        "Movie/mov.MPG is a movie FFmpeg cannot open ("),
                          std::string::npos)
                    << r.output;
            }
        }
}

}  // namespace

// Blocks, pages and tasks an honest game writes get no report: a page ended on both ways of
// a block, a page whose skip target lies inside it, a routine called inside a page, a task
// that loops or stops itself.
TEST(GsxcLint, WellFormedBlocksPagesAndTasksAreNotReported) {
    const char* scripts[] = {
        ":start\nIf2 @1 == 1\nIPageStart 1\nIPageEnd 2\nElse\nIPageStart 2\nIPageEnd 2\nEndIf\nGameEnd 0\n",
        ":start\nIPageStart 1\nIf @1 > 0 \"skip\"\nCall \"layout\"\n{2\nHi.\n}\n:skip\nIPageEnd 2\nGameEnd 0\n"
        ":layout\nWait 1\nReturn\n",
        ":start\nSwitch @1\nCase 1\nIPageStart 1\nIPageEnd 2\nBreak 0\nCase 2\nWait 1\nEndSwitch\nGameEnd 0\n",
        ":start\nCMake 10, 0, 0, 0, 8, 8, 0, 0, 0, 0\nCMake 11, 0, 0, 0, 8, 8, 0, 0, 0, 0\nCAnime 10, \"spin\"\nCAnime 11, "
        "\"once\"\nGameEnd 0\n:spin\nWait 1\nJump \"spin\"\n"
        ":once\nWait 1\nCAStop -1\n",
    };
    for (const char* text : scripts) {
        Game g;
        g.file("Script/_system.gks", text);
        const auto r = g.check();
        EXPECT_EQ(r.status, 0) << text << "\n" << r.output;
        EXPECT_EQ(countOf(r.output, "warning: "), 0u) << text << "\n" << r.output;
    }
}

// A script saved as UTF-8 is told once, with how to convert it, not once a line.
TEST(GsxcLint, AScriptSavedAsUtf8IsToldOnceWithHowToConvert) {
    Game g;
    g.file("Script/_system.gks",
           ":start\nIPageStart 1\n{2\n\xe5\xba\xad\xe3\x81\xb8\n\xe8\xa1\x8c\xe3\x81\x93\xe3\x81\x86\n}\nIPageEnd "
           "2\nGameEnd 0\n");
    const auto r = g.check();
    EXPECT_EQ(countOf(r.output, "warning: "), 1u) << r.output;
    EXPECT_NE(r.output.find("Script/_system.gks:4: warning: the script reads as UTF-8, not CP932 (Shift JIS), from "
                            "here on (2 lines)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("iconv -f UTF-8 -t CP932"), std::string::npos) << r.output;
}

// A picture the loader does not find under its name is looked for elsewhere in the game: an
// archive packed with a prefix written with '/' is named with the prefix to give it.
TEST(GsxcLint, AMissingFileHeldUnderAnotherPrefixSaysHowToPackIt) {
    Game g;
    g.file("Script/_system.gks", ":start\nLoadPic 1, \"bg1\"\nGameEnd 0\n");
    testkit::writeFile(g.d / "pics" / "bg1.bmp", testpics::bmp24(4, 4, 0x20));
    const auto p =
        testkit::run(gsxctest::gsxpack() + q(g.dir / "ZN4P_Grp.fpk") + " --prefix 'Graph/' " + q(g.d / "pics"));
    ASSERT_EQ(p.status, 0) << p.output;
    const auto r = g.check();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Script/_system.gks:2: missing picture \"bg1\" (LoadPic): the game has no Graph/bg1 as "
                            ".png, .bmp, .dds or .FBX; ZN4P_Grp.fpk:Graph/bg1.bmp is there, but its archive's prefix "
                            "\"Graph/\" is written with '/'"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("make the archive again with --prefix 'Graph\\'"), std::string::npos) << r.output;
}

// A character menu whose flags ask for the system sounds plays them when the game holds them,
// and so does the map, pointed at: each one it lacks is noted once, at the menu or the map's
// pointing (the engine's own files are optional, so the game still checks clean); held, none.
TEST(GsxcLint, TheSystemSoundsAMenuAsksForAreLookedFor) {
    for (const bool held : {false, true}) {
        Game g;
        g.file("Script/_system.gks",
               ":start\nMenu 2, 345, 0x808F, 36\nSMenu 2, 410, 0x01, 42\n"
               "EvtCtrl 242, 301, 310, 311, 312, 313, 314\nGameEnd 0\n");
        if (held)
            for (const char* s : {"SEcmove", "SEok", "SEcancel"})
                g.file(std::string("Sound/") + s + ".wav", testwavs::silentWav(64));
        const auto r = g.check();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(countOf(r.output, ": note: "), held ? 0u : 5u) << r.output;
        EXPECT_NE(r.output.find("0 warnings, nothing missing"), std::string::npos) << r.output;
        if (!held) {
            for (const char* s : {"SEcmove", "SEok", "SEcancel"})
                EXPECT_NE(r.output.find(std::string("Script/_system.gks:2: note: Menu's flags play the engine's system "
                                                    "sound \"") +
                                        s + "\", which the game does not hold"),
                          std::string::npos)
                    << r.output;
            EXPECT_NE(r.output.find("Script/_system.gks:3: note: SMenu's flags play the engine's system sound "
                                    "\"SEcmove\""),
                      std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find("Script/_system.gks:4: note: EvtCtrl 242, the map pointed at, plays the engine's "
                                    "system sound \"SEcmove\""),
                      std::string::npos)
                << r.output;
        }
    }
}
