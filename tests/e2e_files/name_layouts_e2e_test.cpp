// A game made on Windows asks for its files by CP932 names; copied to this disk, the names
// arrive converted to UTF-8, as the raw CP932 bytes, decomposed by a Mac, in the JIS table's
// spellings or in another letter case. Each layout, loose and packed, is a game that finds
// every name it asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "common/cp932.h"
#include "testkit/game_run.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a few silent samples.
std::string tinyWav() { return testwavs::silentWav(64); }

std::string sjis(const std::string& utf8) { return gsx::utf8ToCp932(utf8); }

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// How one name component (UTF-8, as Windows shows it) is stored on this disk.
enum class Form { Utf8, Raw, Nfd, Jis, OtherCase };

std::string stored(const std::string& utf8, Form f) {
    std::string s = utf8;
    switch (f) {
        case Form::Utf8: break;
        case Form::Raw: return sjis(utf8);
        case Form::Nfd:  // as a Mac stores them: voiced marks apart
            replaceAll(s, "ボ", "ホ\xE3\x82\x99");
            replaceAll(s, "ゲ", "ケ\xE3\x82\x99");
            replaceAll(s, "ガ", "カ\xE3\x82\x99");
            break;
        case Form::Jis:  // iconv's SHIFT_JIS, nkf, convmv -f shift_jis
            replaceAll(s, "～", "〜");
            replaceAll(s, "∥", "‖");
            replaceAll(s, "－", "−");
            break;
        case Form::OtherCase:
            replaceAll(s, "ＡＢＣ", "ａｂｃ");
            replaceAll(s, "ΣΩ", "σω");
            replaceAll(s, "ЖЁ", "жё");
            replaceAll(s, "Graph", "GRAPH");
            break;
    }
    return s;
}

// A file of the game: its folders and its name, as Windows shows them.
struct GameFile {
    std::vector<std::string> folders;
    std::string name;
    std::string bytes;
};

std::vector<GameFile> gameFiles() {
    const std::string pic = testpics::bmp24(4, 4, 0x30), wav = tinyWav();
    return {
        {{"Graph"}, "背景.bmp", pic},
        {{"Sound", "ボイス"}, "台詞01.wav", wav},
        {{"Graph", "画像"}, "立ち絵.bmp", pic},
        {{"Graph"}, "ＡＢＣ.bmp", pic},
        {{"Graph"}, "表ソ.bmp", pic},  // trail bytes 0x5C
        {{"Graph"}, "ｶﾞﾒﾝ.bmp", pic},
        {{"Sound"}, "波～∥－.wav", wav},
        {{"Sound"}, "効果音.wav", wav},
        {{"Graph"}, "ΣΩ.bmp", pic},
        {{"Graph"}, "ЖЁ.bmp", pic},
        {{"Script"}, "シナリオ.gks", sjis(":first\n@120 = 1\nReturn\n")},
        {{"Script"}, "分岐ゲーム.gks", sjis(":next\n@121 = 1\nReturn\n")},
    };
}

const std::string kStart = sjis(
    ":start\n"
    "FileExist 101, 0, \"Graph\", \"背景\"\n"
    "FileExist 102, 0, \"Voice\", \"ボイス\\\\台詞01\"\n"
    "FileExist 103, 0, \"Graph\", \"画像\\\\立ち絵\"\n"
    "FileExist 104, 0, \"Graph\", \"ＡＢＣ\"\n"
    "FileExist 105, 0, \"Graph\", \"表ソ\"\n"
    "FileExist 106, 0, \"Graph\", \"ｶﾞﾒﾝ\"\n"
    "FileExist 107, 0, \"SE\", \"波～∥－\"\n"
    "FileExist 108, 0, \"SE\", \"効果音\"\n"
    "FileExist 109, 0, \"Graph\", \"ΣΩ\"\n"
    "FileExist 110, 0, \"Graph\", \"ЖЁ\"\n"
    "LoadPic 1, \"背景\"\n"
    "LoadPic 2, \"画像\\\\立ち絵\"\n"
    "PcmPlay 3, \"Sound\\\\ボイス\\\\台詞01\", -1, -1, 100, 100\n"
    "PcmPlay 4, \"効果音\", -1, -1, 100, 100\n"
    "ExtCall \"シナリオ\", \"first\"\n"
    "ExtCall \"分岐ゲーム\", \"next\"\n"
    "@1 = 1\n"
    ":idle\nWait 1\nJump \"idle\"\n");

// How each part of a path is stored: the folders in one form, the file names in another, and
// one folder in a third.
struct Layout {
    const char* what;
    Form folders, files;
    std::string oddFolder = "";  // stored in oddForm
    Form oddForm = Form::Utf8;
    bool packs = true;  // the archives keep their byte rule: a case changed on the way is no name there
};

const Layout kLayouts[] = {
    {"UTF-8", Form::Utf8, Form::Utf8},
    {"raw CP932", Form::Raw, Form::Raw},
    {"UTF-8 folders, raw file names", Form::Utf8, Form::Raw},
    {"one raw folder", Form::Utf8, Form::Utf8, "画像", Form::Raw},
    {"decomposed (a Mac)", Form::Nfd, Form::Nfd},
    {"JIS spellings", Form::Jis, Form::Jis},
    {"full-width, Greek and Cyrillic in the other case", Form::OtherCase, Form::OtherCase, "", Form::Utf8, false},
};

fs::path hostPath(const fs::path& root, const GameFile& f, const Layout& l) {
    fs::path p = root;
    for (const std::string& d : f.folders) p /= stored(d, d == l.oddFolder ? l.oddForm : l.folders);
    return p / stored(f.name, l.files);
}

void layOut(const testkit::Game& g, const Layout& l) {
    for (const GameFile& f : gameFiles()) testkit::writeFile(hostPath(g.dir.path(), f, l), f.bytes);
    g.source(kStart);
}

std::string shellQuoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Packs each folder of pictures and sounds into an archive with gsxpack (as the folder's name
// prefix, in CP932) and takes the loose folders away.
void pack(const testkit::Game& g, const Layout& l) {
    struct Folder {
        std::vector<std::string> path;
        const char* archive;
    } folders[] = {{{"Graph"}, "ZN4P_Grp.fpk"},
                   {{"Graph", "画像"}, "ZN4P_AD1.fpk"},
                   {{"Sound"}, "ZN4P_Snd.fpk"},
                   {{"Sound", "ボイス"}, "ZN4P_Vo1.fpk"}};
    for (const Folder& f : folders) {
        fs::path dir = g.dir.path();
        std::string prefix;
        for (const std::string& d : f.path) {
            dir /= stored(d, d == l.oddFolder ? l.oddForm : l.folders);
            prefix += d + "\\";
        }
        const testkit::RunResult r =
            testkit::run(testkit::builtProgram("gsxpack").string() + " create " + shellQuoted(g.dir / f.archive) +
                         " --prefix " + shellQuoted(prefix) + " " + shellQuoted(dir));
        ASSERT_EQ(r.status, 0) << l.what << ": " << r.output;
    }
    for (const char* top : {"Graph", "Sound"}) fs::remove_all(g.dir / stored(top, l.folders));
}

size_t countOf(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

bool hasRawNames(const Layout& l) {
    return l.folders == Form::Raw || l.files == Form::Raw || (!l.oddFolder.empty() && l.oddForm == Form::Raw);
}

void expectEveryNameFound(const testkit::GameRun& r, const std::string& what) {
    ASSERT_EQ(r.status, 0) << what << r.output;
    EXPECT_EQ(r.vars[1], 1) << what << r.output;
    for (int v = 101; v <= 110; ++v) EXPECT_EQ(r.vars[size_t(v)], 1) << what << ": variable " << v << "\n" << r.output;
    EXPECT_EQ(r.vars[120], 1) << what << ": the first module\n" << r.output;
    EXPECT_EQ(r.vars[121], 1) << what << ": the second module\n" << r.output;
    EXPECT_EQ(r.output.find("not found"), std::string::npos) << what << r.output;
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << what << r.output;
}

TEST(E2eNameLayouts, EveryLayoutFindsEveryName) {
    for (const Layout& l : kLayouts) {
        {
            testkit::Game g;
            layOut(g, l);
            const testkit::GameRun r = g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "});
            expectEveryNameFound(r, std::string(l.what) + ", loose");
            // Raw names are found, and said once with the command that converts them.
            EXPECT_EQ(countOf(r.output, "convmv -f cp932 -t utf8 -r --notest '" + g.dir.path().string() + "'\n"),
                      hasRawNames(l) ? 1u : 0u)
                << l.what << r.output;
        }
        if (!l.packs) continue;
        testkit::Game g;
        layOut(g, l);
        pack(g, l);
        expectEveryNameFound(g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "}), std::string(l.what) + ", packed");
    }
}

// The debug output is UTF-8, the game's CP932 names converted, and a folder whose names were
// read as CP437 on the way (an unpacker's mojibake of an old zip) is said once, with the
// commands that mend it; gsxc prints the source's names in UTF-8 too.
TEST(E2eNameLayouts, NamesAreShownInUtf8AndMisreadNamesAreSaid) {
    testkit::Game g;
    // 背景 is 94 77 8C 69 in CP932, which CP437 reads as öwîi.
    const std::string misread = "\xC3\xB6w\xC3\xAEi.bmp";
    testkit::writeFile(g.dir / "Graph" / misread, testpics::bmp24(4, 4, 0x30));
    g.source(sjis(":start\nLoadPic 1, \"背景\"\n@1 = 1\n:idle\nWait 1\nJump \"idle\"\n"));
    const testkit::GameRun r = g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("DXGLloadSurf:Surface Load Error:[背景] not found, asked at _system.gks:2\n"),
              std::string::npos)
        << r.output;
    const std::string folder = "'" + g.dir.path().string() + "'";
    EXPECT_EQ(countOf(r.output, "look like CP932 read as CP437"), 1u) << r.output;
    EXPECT_NE(r.output.find("which was '背景.bmp'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("convmv -f utf8 -t cp437 -r --notest " + folder +
                            " && convmv -f cp932 -t utf8 -r "
                            "--notest " +
                            folder + "\n"),
              std::string::npos)
        << r.output;
    // Without the debug output nothing is said.
    EXPECT_EQ(g.play({.frames = 4}).output.find("CP437"), std::string::npos);

    testkit::writeFile(g.dir / "bad.gks", sjis(":start\nほげ 1\n"));
    const testkit::RunResult c =
        testkit::run(testkit::builtProgram("gsxc").string() + " '" + (g.dir / "bad.gks").string() + "'");
    EXPECT_EQ(c.status, 1) << c.output;
    EXPECT_NE(c.output.find("bad.gks:2: Script Compile Error:Undefined command. [ほげ 1]"), std::string::npos)
        << c.output;
}

}  // namespace
