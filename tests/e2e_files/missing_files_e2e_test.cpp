// What the debug output tells an author: a game that has every file it asks for prints no
// line about a missing one (the absent optional archives, cursor and system sounds included),
// and a game that asks for a picture, a sound, a script or a label it lacks gets one line
// naming it and the script line that asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "platform/files/archive_write.h"
#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

using testkit::kIdle;

// A mono 16-bit WAV of a few silent samples.
std::string tinyWav() { return testwavs::silentWav(64); }

// A game with a picture, a sound effect, a second script and its label, and nothing else.
void completeGame(const testkit::Game& g, const std::string& start) {
    testkit::writeFile(g.dir / "Graph" / "bg.bmp", testpics::bmp24(8, 8, 0x40));
    g.file("Sound/SEdoor.wav", tinyWav());
    g.file("Script/other.gks", ":there\nReturn\n");
    g.source(start);
}

size_t countOf(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

const std::string kAsksForAll =
    ":start\n"
    "LoadPic 1, \"bg\"\n"
    "PcmPlay 3, \"SEdoor\", -1, -1, 100, 100\n"
    "ExtCall \"other\", \"there\"\n"
    "Call \"here\"\n"
    "@1 = 1\n" +
    kIdle + ":here\nReturn\n";

TEST(E2eMissingFiles, AGameWithEveryFileItAsksForPrintsNoMissingFile) {
    testkit::Game g;
    completeGame(g, kAsksForAll);
    const testkit::GameRun r = g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1], 1) << r.output;
    EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("FPKmount"), std::string::npos) << r.output;
    EXPECT_EQ(countOf(r.output, "Archives mounted: none\n"), 1u) << r.output;
}

TEST(E2eMissingFiles, TheArchivesMountedAreListedOnOneLine) {
    testkit::Game g;
    std::string error;
    const std::vector<uint8_t> pack = FPKbuildArchive({{"A.DAT", std::vector<uint8_t>(8, 1), false}}, "", &error);
    ASSERT_FALSE(pack.empty()) << error;
    g.file("ZN4P_Snd.fpk", std::string(pack.begin(), pack.end()));
    g.file("ZN4P_Grp.fpk", "FPK");  // not an archive: a damaged pack is still reported
    g.source(":start\n@1 = 1\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 2, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[ZN4P_Grp.fpk]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[ZN4P_Sys.fpk]"), std::string::npos) << r.output;
    EXPECT_EQ(countOf(r.output, "Archives mounted: ZN4P_Snd.fpk\n"), 1u) << r.output;
}

// Each line asks for one thing the game lacks, on line 3 of the start script.
TEST(E2eMissingFiles, AMissingFileOrLabelIsNamedWithTheLineThatAskedForIt) {
    struct Case {
        const char* asks;
        const char* line;  // the debug line's text, up to where it names the asker
        const char* box;   // the message box the player sees, or none
    } cases[] = {
        {"LoadPic 1, \"nopic\"", "DXGLloadSurf:Surface Load Error:[nopic] not found", nullptr},
        {"LoadPicAdd 5, 0, 0, \"nopic\"", "DXGLloadSurf:Surface Load Error:[nopic] not found", nullptr},
        {"PcmPlay 3, \"SEnone\", -1, -1, 100, 100", "Sound Load Error:[SEnone] not found", nullptr},
        {"Connect \"nomodule\"", "Script Load Error:[nomodule.gks] not found", nullptr},
        {"ExtCall \"nomodule\", \"there\"", "ExtLabel file not found:[nomodule.gks]", "ExtLabel file not found."},
        {"ExtJump \"other\", \"nowhere\"", "Label not found:[nowhere] in other", "Label nowhere not found."},
        {"Jump \"nolabel\"", "Label not found:[nolabel] in _system.gks", "Label nolabel not found."},
    };
    for (const Case& c : cases) {
        testkit::Game g;
        completeGame(g, ":start\nSMake 5, 8, 8\n" + std::string(c.asks) + "\n@1 = 1\n" + kIdle);
        const testkit::GameRun r = g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "});
        ASSERT_EQ(r.status, 0) << c.asks << "\n" << r.output;
        const std::string want = std::string(c.line) + ", asked at _system.gks:3\n";
        EXPECT_EQ(countOf(r.output, want), 1u) << c.asks << "\n" << r.output;
        EXPECT_EQ(countOf(r.output, "not found"), c.box ? 2u : 1u) << c.asks << "\n" << r.output;
        if (c.box) {
            EXPECT_NE(r.output.find(std::string(": ") + c.box + " -> OK\n"), std::string::npos) << r.output;
        }
    }
}

// A picture that is there and cannot be decoded (a text file named .png, a damaged PNG) is
// named with what is wrong with it and the script line that asked, whether loaded at once or
// by the loader thread.
TEST(E2eMissingFiles, AnUndecodablePictureIsNamedWithWhyAndTheLineThatAskedForIt) {
    const std::string png = testpics::png24(8, 8, [](int32_t x, int32_t) { return uint32_t(x) * 0x102030u; });
    std::string badPixels = png;
    const size_t idat = badPixels.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    badPixels[idat + 6] = char(badPixels[idat + 6] ^ 0x55);
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } pictures[] = {
        {"a text file", "just some words, not a picture\n", "not a PNG or BMP picture the loader reads"},
        {"a damaged header", png.substr(0, 8) + std::string(40, 'x'),
         "a damaged PNG picture (its header does not read)"},
        {"damaged pixels", badPixels, "a damaged PNG picture (its pixels do not decode)"},
    };
    for (const auto& p : pictures) {
        for (const std::string load : {"LoadPic 1, \"bad\"", "LoadPic 1, \"bad\", 0x10000\nSAsyncCtrl 1, -1"}) {
            SCOPED_TRACE(std::string(p.what) + ": " + load);
            testkit::Game g;
            completeGame(g, ":start\nSMake 5, 8, 8\n" + load + "\n@1 = 1\n" + kIdle);
            testkit::writeFile(g.dir / "Graph" / "bad.png", p.bytes);
            const testkit::GameRun r = g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "});
            ASSERT_EQ(r.status, 0) << r.output;
            const std::string want =
                std::string("DXGLloadSurf:Surface Load Error:[bad] cannot decode Graph\\bad.PNG: ") + p.why +
                ", asked at _system.gks:3\n";
            EXPECT_EQ(countOf(r.output, want), 1u) << r.output;
            EXPECT_EQ(countOf(r.output, "Surface Load Error"), 1u) << r.output;
        }
    }
}

// Shipped compiled, without its source, the script names its module and the label that asked.
TEST(E2eMissingFiles, AScriptWithoutItsSourceNamesTheLabelThatAsked) {
    testkit::Game g;
    completeGame(g, ":start\n@1 = 1\nJump \"later\"\n:later\nLoadPic 1, \"nopic\"\n" + kIdle);
    ASSERT_EQ(g.play({.frames = 2}).status, 0);
    // Shipped as the runtime compiled it.
    const auto compiled = testkit::cacheHome(g.dir.path()) / "ScrBin" / "_system.gkx";
    ASSERT_TRUE(std::filesystem::exists(compiled));
    g.file("ScrBin/_system.gkx", testkit::readFile(compiled));
    ASSERT_TRUE(std::filesystem::remove(g.dir / "_system.gks"));
    const testkit::GameRun r = g.play({.frames = 4, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.vars[1], 1) << r.output;
    EXPECT_EQ(
        countOf(r.output, "DXGLloadSurf:Surface Load Error:[nopic] not found, asked at _system.gks, label later\n"), 1u)
        << r.output;
}

}  // namespace
