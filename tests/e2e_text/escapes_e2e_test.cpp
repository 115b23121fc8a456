// Text escapes through the runtime binary: a face with its name plate beside the message,
// the fall-back to pair 0's picture, text layout escapes, a voice line heard from the frame
// its escape runs, and the page wait on scripted input. The scripts start their messages
// from logic frame 70 on (the first pass catches up on the start-up time).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "testkit/testkit.h"

namespace {

struct Picture {
    std::unique_ptr<SurfRec> s;
    uint32_t at(int32_t x, int32_t y) const {
        uint32_t v;
        std::memcpy(&v, DXGLlockRec(s.get(), 1) + int64_t(y) * s->pitch + int64_t(x) * 4, 4);
        return v & 0xFFFFFF;
    }
    bool ok() const { return s != nullptr; }
};

Picture decode(const std::filesystem::path& p) {
    Picture r;
    const std::string png = testkit::readFile(p);
    if (!png.empty()) DXGLdecodePicture({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, 0, r.s);
    return r;
}

struct Played {
    int status = -1;
    std::string output;
    std::vector<int32_t> vars;
    Picture frame;
    std::string audio;
    // Dark pixels (text ink) in a rectangle of the frame.
    int32_t ink(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t v = frame.at(x, y);
                n += (v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && ((v >> 16) & 0xFF) < 0x60;
            }
        return n;
    }
};

class Game {
public:
    std::filesystem::path dir() const { return dir_.path(); }
    void file(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        testkit::writeFile(dir_ / name, bytes);
    }
    void tool(const std::string& cmd) {
        const auto r = testkit::run("cd '" + dir_.path().string() + "' && " + cmd, 60);
        ASSERT_EQ(r.status, 0) << cmd << "\n" << r.output;
    }
    Played play(const std::string& body, int passes, const std::string& input = "") {
        file("_system.gks", body);
        const std::string d = dir_.path().string();
        std::string cmd = "'" + testkit::builtProgram("gsx").string() + "' '" + d + "' --headless --frames " +
                          std::to_string(passes) + " --dump-vars '" + d + "/v.bin' --dump-frame '" + d +
                          "/f.png' --dump-audio '" + d + "/a.wav'";
        if (!input.empty()) {
            file("in.txt", input);
            cmd += " --input '" + d + "/in.txt'";
        }
        Played r;
        const auto res = testkit::run(cmd, 60);
        r.status = res.status;
        r.output = res.output;
        const std::string b = testkit::readFile(dir_ / "v.bin");
        r.vars.assign(5000, 0);
        for (size_t i = 0; i < 5000 && i * 4 + 3 < b.size(); ++i) std::memcpy(&r.vars[i], b.data() + 4 * i, 4);
        r.frame = decode(dir_ / "f.png");
        r.audio = testkit::readFile(dir_ / "a.wav");
        // Kept for a look by eye: the last frame of each run.
        std::filesystem::copy_file(dir_ / "f.png", testkit::builtProgram("gsx").parent_path() / "escapes_last.png",
                                   std::filesystem::copy_options::overwrite_existing);
        return r;
    }

private:
    testkit::TempDir dir_;
};

// A white page; window 10 (600 x 100 at 100, 400) on a light panel; face character 40 shows
// surface 30 at (110, 410); speaker 5 (whose faces are face05) is "Aki" with a name plate.
const std::string kSetUp =
    ":start\n"
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "FontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFFFFFFFF\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 10, 600, 100\nSFillR 10, 0, 0, -1, -1, 0xFFE0E0E0\n"
    "CMake 10, 10, 0, 0, 600, 100, 100, 400, 0, 10\nCShow 10, 1\n"
    "CMake 40, 30, 0, 0, 64, 64, 110, 410, 0, 20\nCShow 40, 1\n"
    "TSet 10, 24, 0, 0, 0, 1, 0, 0\n"
    "VoiceChrSet 5, 0, 0x80, -1, -1, -1, -1, \"Aki\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"\n"
    ":hold\n@50 = @50 + 1\nWait 1\nIf @50 < 70 \"hold\"\n";
const std::string kIdle = ":idle\nWait 1\nJump \"idle\"\n";
// Pair 1: 64 x 64 cells in 4 columns, text origin (90, 20), name plate (0, 76) 84 x 24.
// Pair 0: 32 x 32 cells in 8 columns on the same surface and character.
const std::string kFaces =
    "{10\n"
    "\\FaceInit(1, 30, 40, 64, 64, 4, 0, 0, 90, 20, -1, -100, -1, -1, -1, -1, -1, -100, -1, -1, -1, -1, "
    "0x80, 0, 76, 84, 24, 1, 24, 10, 20, 20, 20, -1)"
    "\\FaceInit(0, 30, 40, 32, 32, 8, 0, 0, 90, 20, -1, -100, -1, -1, -1, -1, -1, -100, -1, -1, -1, -1, "
    "0, 0, 0, 0, 0, 1, 24, 10, 20, 20, 20, -1)\n"
    "}\n";

void pictures(Game& g) {
    g.file("Graph/.keep", "");
    // face05: eight 64 x 64 cells of distinct colours with a dot each; face00: 32 x 32 cells.
    g.tool("convert -size 64x64 xc:'#C03020' xc:'#20C030' xc:'#3020C0' xc:'#C0C020' +append -fill black "
           "-draw 'point 5,7' -draw 'point 133,20' r0.png && "
           "convert -size 64x64 xc:'#20C0C0' xc:'#C020C0' xc:'#808080' xc:'#404040' +append r1.png && "
           "convert r0.png r1.png -append Graph/face05.png && "
           "convert -size 256x64 gradient:'#FF8000-#0080FF' -fill black -draw 'point 40,40' Graph/face00.png && "
           "convert Graph/face05.png -crop 64x64+128+0 +repage cell52.png && "
           "convert Graph/face00.png -crop 32x32+32+32 +repage cell09.png");
}

int32_t mismatches(const Picture& frame, const Picture& cell, int32_t x0, int32_t y0) {
    int32_t n = 0;
    for (int32_t y = 0; y < cell.s->height; ++y)
        for (int32_t x = 0; x < cell.s->width; ++x) n += frame.at(x0 + x, y0 + y) != cell.at(x, y);
    return n;
}

TEST(E2eEscapes, FaceCellNamePlateAndTextOrigin) {
    testkit::pinFonts("ipa");
    Game g;
    pictures(g);
    const Played r = g.play(kSetUp + kFaces + "IPageStart 1\n{10\n\\Face(5, 2)\\eGood day\n}\n" + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.frame.ok());
    const Picture cell = decode(g.dir() / "cell52.png");
    ASSERT_TRUE(cell.ok());
    EXPECT_EQ(mismatches(r.frame, cell, 110, 410), 0);
    EXPECT_GT(r.ink(100, 476, 184, 500), 20);  // the name plate survived the page clear
    EXPECT_GT(r.ink(190, 420, 250, 445), 20);  // the text starts at the face's text origin
    EXPECT_EQ(r.ink(100, 420, 110, 445), 0);
    EXPECT_EQ(r.ink(176, 400, 189, 476), 0);
}

TEST(E2eEscapes, AFaceMissingForPairOneFallsBackToPairZero) {
    testkit::pinFonts("ipa");
    Game g;
    pictures(g);
    // Face 9 of pair 1 would be cell 8 of face09, which does not exist: cell 9 of face00.
    const Played r = g.play(kSetUp + kFaces + "IPageStart 1\n{10\n\\Face(9, 8)\\eGood day\n}\n" + kIdle, 80);
    ASSERT_EQ(r.status, 0) << r.output;
    const Picture cell = decode(g.dir() / "cell09.png");
    ASSERT_TRUE(cell.ok());
    EXPECT_EQ(mismatches(r.frame, cell, 110, 410), 0);
}

// The sample data of a WAV file (its "data" chunk).
std::string samplesOf(const std::string& wav) {
    for (size_t p = 12; p + 8 <= wav.size();) {
        uint32_t len;
        std::memcpy(&len, wav.data() + p + 4, 4);
        if (wav.compare(p, 4, "data") == 0) return wav.substr(p + 8, len);
        p += 8 + size_t(len) + (len & 1);
    }
    return {};
}

// Frames of 16 ms at 44.1 kHz: where in the captured audio a logic frame's sound begins.
constexpr double kBytesPerFrame = 44100.0 * 4 * 16 / 1000;

TEST(E2eEscapes, VoiceLineHeardFromItsFrameOrSilentAtItsGates) {
    testkit::pinFonts("ipa");
    Game g;
    g.tool("mkdir -p Sound && sox -D -n -r 44100 -b 16 -c 2 Sound/05_00012.wav synth 0.3 sine 440 vol 0.4");
    const std::string voice = samplesOf(testkit::readFile(g.dir() / "Sound" / "05_00012.wav"));
    ASSERT_GT(voice.size(), 40000u);
    // Speaker 5's voice is on while global flag 7 is set.
    const std::string setUp = kSetUp + "VoiceChrSet 5, 7, 0, -1, -1, -1, -1, \"Aki\", \"\", \"\", \"\", \"\", "
                                       "\"\", \"\", \"\"\n";
    const std::string line = "{10\nGood\\Voice(0, 5, 12, 100) day\n}\n@100 = @50\n";
    struct Case {
        const char* what;
        std::string before;
        bool heard;
    };
    const Case cases[] = {
        {"voice flag set", "IGblFlgSet 7\n", true},
        {"voice flag clear", "", false},
        {"skipping", "IGblFlgSet 7\nISkipSet 0x400, 1\n", false},
        {"auto, speed and wait 0, voice wait off",
         "IGblFlgSet 7\nCfgCtrl 0xFF00, 18, 0, 0, 0, 0, 0, 0, 0, 0\nISkipSet 0x4000000, 1\n", false},
    };
    auto heardAt = [&](const std::string& before) -> std::pair<bool, size_t> {
        const Played r = g.play(setUp + before + line + kIdle, 120);
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string out = samplesOf(r.audio);
        const size_t at = out.find(voice);
        if (at == std::string::npos) {
            EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos) << before;
        }
        return {at != std::string::npos, at};
    };
    for (const Case& k : cases) EXPECT_EQ(heardAt(k.before).first, k.heard) << k.what;
    // Ten frames later in the script, ten frames later in the sound.
    const auto [on, at] = heardAt("IGblFlgSet 7\n");
    const auto [later, at10] = heardAt("IGblFlgSet 7\nWait 10\n");
    ASSERT_TRUE(on && later);
    EXPECT_EQ(at % 4, 0u);
    EXPECT_NEAR(double(at10) - double(at), 10 * kBytesPerFrame, 8.0);
}

}  // namespace
