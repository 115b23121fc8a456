// The map screen through the runtime binary: a script defines places, actors and three
// events, queues them, builds the map and runs its phases; scripted mouse moves point at a
// marker and a click chooses it. Frames are compared with goldens checked by eye;
// GSX_UPDATE_GOLDEN=1 writes them instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"
#include "testkit/golden.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = testkit::sourceDir() / "tests" / "data" / "map";

// Variable 5 says where the script stops: 1 after the fade, 2 after the markers rose, 3 at
// the player's choice (variables 20-24).
const char* kMapScript = R"(LoadPic 500 "mapmark"
CellTSet 500, "markcells"
LoadPic 501 "mapmask"
LoadPic 502 "map"
LoadPic 503 "maphit"
EvtCtrl 0
EvtCtrl 1, 0, "none"
EvtCtrl 1, 1, "park"
EvtCtrl 1, 2, "station"
EvtCtrl 2, 1, 0, 0, 20, 1, 20, -2, 0
EvtCtrl 2, 1, 1, 4, 6, 1, 6, -2, 0
EvtCtrl 2, 2, 0, 2, 20, 3, 20, -2, 0
EvtCtrl 2, 2, 1, 4, 6, 3, 6, -2, 0
EvtCtrl 3, 4, "Aki", 240, 240, 10, 620, 440, 0, 16, 3, 0, -1, 0, -1
EvtCtrl 3, 9, "Mio", 570, 210, 10, 180, 440, 0, 0, -1, 16, 5, 0, -1
EvtCtrl 3, 12, "Rin", 440, 460, 10, 640, 160, 0, 0, -1, 0, -1, 16, 7
EvtCtrl 4, "meet Aki", 1, -1, 2, 0, 4, 1, -1, 0, 0, 0, 10, 0, 0, 0
EvtCtrl 4, "meet Mio", 2, -1, 2, 0, 9, 2, -1, 0, 0, 0, 10, 0, 0, 0
EvtCtrl 4, "meet Rin", 3, -1, 2, 0, 12, 1, -1, 0, 0, 0, 10, 0, 0, 0
EvtCtrl 16, 2
EvtCtrl 25, 2, 1
EvtCtrl 25, 2, 2
EvtCtrl 25, 2, 3
EvtCtrl 240
@20 = -1
@10 = 0x1000000
:fade
EvtCtrl 241, 10, 0, 0, 0, -1
Wait 1
If @10 < 0x1010000 "fade"
If @5 == 1 "idle"
@10 = 0x2000000
:rise
EvtCtrl 241, 10, 0, 0, 0, -1
Wait 1
If @10 < 0x2010000 "rise"
If @5 == 2 "idle"
:point
@11 = 0x100
EvtCtrl 242, 11, 20, 21, 22, 23, 24
EvtCtrl 241, 10, 0, 0, 0, -1
Wait 1
If @20 < 0 "point"
@30 = 1
:idle
EvtCtrl 241, 10, 0, 0, 0, -1
Wait 1
Jump "idle"
:markcells
CellI 0, 0, 40, 40, 20, 40
CellI 40, 0, 40, 40, 20, 40
CellI 80, 0, 40, 40, 20, 40
CellI 120, 0, 40, 40, 20, 40
CellI 160, 0, 40, 40, 20, 40
CellI 0, 0, 0, 0, 0, 0
)";

using MapRun = testkit::GameRun;

MapRun play(int stage, int frames, const std::string& input) {
    testkit::Game g;
    fs::copy(kData / "Graph", g.dir / "Graph", fs::copy_options::recursive);
    g.file("_system.gks", ":start\n@5 = " + std::to_string(stage) + "\n" + kMapScript);
    return g.play({.frames = frames, .input = input, .frame = true});
}

void expectGolden(const std::string& name, const MapRun& got) {
    ASSERT_EQ(got.status, 0) << got.output;
    ASSERT_TRUE(got.frame);
    testkit::expectGolden(got.frame, got.png, kData / (name + ".png"), name);
}

// Pointer over Aki's marker (its base at 240, 240) from pass 2 on.
const std::string kPointAki = "2 mouse 240 220\n";

struct Case {
    const char* golden;
    int stage;
    int frames;
    std::string input;
};

TEST(E2eMap, FramesOfTheMapScreen) {
    const Case cases[] = {
        {"faded_in", 1, 3, ""},
        {"markers_risen", 2, 3, ""},
        {"portrait_open", 3, 14, kPointAki},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        expectGolden(k.golden, play(k.stage, k.frames, k.input));
    }
}

TEST(E2eMap, AClickChoosesThePointedEvent) {
    const MapRun r = play(3, 20, kPointAki + "4 button left down\n5 button left up\n");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 5000u * 4);
    EXPECT_EQ(r.vars[30], 1);
    EXPECT_EQ(r.vars[20], 0x2100);  // the first marker
    EXPECT_EQ(r.vars[21], 0);       // "meet Aki"
    EXPECT_EQ(r.vars[22], 4);
    EXPECT_EQ(r.vars[23], 240);
    EXPECT_EQ(r.vars[24], 240);
    EXPECT_EQ(r.vars[11], 0x100);  // the mode comes back unchanged
    // No click: still pointing, nothing chosen.
    const MapRun idle = play(3, 20, kPointAki);
    ASSERT_EQ(idle.status, 0) << idle.output;
    EXPECT_EQ(idle.vars[30], 0);
    EXPECT_EQ(idle.vars[20], -1);
    EXPECT_EQ(idle.vars[24], -1);
}

TEST(E2eMap, AClickOnADistrictOfTheHitMapChoosesItsActor) {
    // Away from the markers the hit map decides: each district's colour, plus the default
    // colour key 0xFFFFFF, gives its actor's code (Aki red 3, Mio green 5, Rin blue 7, all
    // with divisor 16); the ground between matches no one.
    struct Where {
        int x, y;
        int32_t kind, event, entry;
    };
    const Where cases[] = {
        {150, 300, 0x2100, 0, 4}, {680, 280, 0x2101, 1, 5}, {600, 540, 0x2102, 2, 6}, {50, 50, -1, -1, -1}};
    for (const Where& w : cases) {
        SCOPED_TRACE(testing::Message() << w.x << "," << w.y);
        const std::string at = std::to_string(w.x) + " " + std::to_string(w.y);
        const MapRun r = play(3, 12, "2 mouse " + at + "\n4 button left down\n5 button left up\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[20], w.kind);
        EXPECT_EQ(r.vars[21], w.event);
        EXPECT_EQ(r.vars[22], w.entry);
    }
}

}  // namespace

namespace {

// The demo game's map page: after Start on the title, C opens it over everything, pointing
// opens Aki's portrait, a click chooses and the page of her place shows over the map; a
// click there returns to the scene as it was.
TEST(E2eMap, TheDemoMapPage) {
    testkit::TempDir out;
    // A copy of its own: one headless instance runs per game folder, and the demo's own test
    // may be running the built folder.
    testkit::demoCopy(out);
    const std::string start = "2 key down 0x1C\n3 key up 0x1C\n5 key down 0x1C\n6 key up 0x1C\n";
    // The pointer on Aki's pin in the garden.
    const std::string map = start + "10 key down 0x2E\n11 key up 0x2E\n12 mouse 602 430\n";
    const auto open = testkit::play(out / "game", {.frames = 30, .input = map, .frame = true, .scratch = out.path()});
    ASSERT_EQ(open.status, 0) << open.output;
    // Nothing of the scene shows through: no panel, no score line, no button row.
    EXPECT_EQ(open.count(0xF4F0E6, 0, 0, 800, 600), 0);
    EXPECT_EQ(open.count(0x30405A, 0, 0, 800, 600), 0);
    EXPECT_EQ(open.vars[341], 1);
    const std::string choose = map + "20 button left down\n21 button left up\n";
    const auto place =
        testkit::play(out / "game", {.frames = 40, .input = choose, .frame = true, .scratch = out.path()});
    ASSERT_EQ(place.status, 0) << place.output;
    EXPECT_EQ(place.vars[341], 1);                              // still on the map
    EXPECT_GT(place.count(0xF4F0E6, 20, 44, 780, 174), 50000);  // under the place's page, above the garden's pin
    const auto r = testkit::play(out / "game", {.frames = 60,
                                                .input = choose + "45 button left down\n46 button left up\n",
                                                .frame = true,
                                                .scratch = out.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.varsBytes, 20000u);
    auto word = [&](size_t i) { return r.vars[i]; };
    EXPECT_EQ(word(310), 0x2100);
    EXPECT_EQ(word(320), 0);  // "meet Aki"
    EXPECT_EQ(word(321), 1);
    EXPECT_EQ(word(341), 0);                                 // back in the scene
    EXPECT_GT(r.count(0xF4F0E6, 20, 460, 780, 590), 50000);  // the panel shows again
    EXPECT_GT(r.count(0x2060C0, 110, 20, 190, 60), 1000);    // and the button row
}

}  // namespace

namespace {

std::string squareWav(int frames) {
    std::string pcm;
    for (int i = 0; i < frames; ++i) {
        const int16_t v = (i / 50) % 2 ? 8000 : -8000;
        for (int ch = 0; ch < 2; ++ch) pcm.push_back(char(v & 0xFF)), pcm.push_back(char((v >> 8) & 0xFF));
    }
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + le32(uint32_t(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(44100) +
           le32(44100 * 4) + le16(4) + le16(16) + "data" + le32(uint32_t(pcm.size())) + pcm;
}

// Sounds heard in a 44.1 kHz stereo 16-bit WAV dump: runs of sound after a silence.
int onsets(const std::string& wav) {
    int n = 0, quiet = 100000;
    for (size_t i = 44; i + 3 < wav.size(); i += 4) {
        const bool loud = wav[i] != 0 || wav[i + 1] != 0;
        if (loud && quiet > 2000) ++n;
        quiet = loud ? 0 : quiet + 1;
    }
    return n;
}

// "SEcmove" on channel 31 each time a portrait starts to open.
TEST(E2eMap, TheCursorSoundPlaysOncePerPortraitOpened) {
    struct Case {
        std::string input;
        int sounds;
    };
    const Case cases[] = {
        {"", 0},
        {"2 mouse 240 220\n", 1},
        {"2 mouse 240 220\n20 mouse 570 190\n", 2},
    };
    for (const Case& k : cases) {
        testkit::TempDir dir;
        fs::copy(kData / "Graph", dir / "Graph", fs::copy_options::recursive);
        fs::create_directories(dir / "Sound");
        testkit::writeFile(dir / "Sound" / "SEcmove.wav", squareWav(2205));
        testkit::writeFile(dir / "_system.gks", std::string(":start\n@5 = 3\n") + kMapScript);
        const auto r = testkit::play(dir.path(), {.frames = 40, .input = k.input, .vars = false, .audio = true});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(onsets(r.audio), k.sounds) << k.input;
    }
}

// A search that starts past the last position of its queue, however large the position:
// it goes on at the next queue's start, and the script goes on after it.
TEST(E2eMap, ASearchFromTheLargestPositionGoesOnAtTheNextQueue) {
    testkit::Game g;
    g.file("_system.gks",
           ":start\nEvtCtrl 0\n"
           "EvtCtrl 4, \"x\", 5, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0\n"
           "EvtCtrl 4, \"y\", 7, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0\n"
           "EvtCtrl 24, 0, 1\nEvtCtrl 24, 2, 1\nEvtCtrl 24, 4, 1\n"
           "@20 = 0\n@21 = 0x7FFFFFFF\nEvtCtrl 22, 20, 21, 1\n"
           "@22 = 4\n@23 = 0x7FFFFFFF\nEvtCtrl 23, 22, 23, 7\n"
           "@24 = 2\n@25 = 0x7FFFFFFE\nEvtCtrl 23, 24, 25, 7\n"
           "@30 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    const MapRun r = g.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[30], 1);
    EXPECT_EQ(std::make_pair(r.vars[20], r.vars[21]), std::make_pair(2, 0));    // queue 1 is empty: queue 2
    EXPECT_EQ(std::make_pair(r.vars[22], r.vars[23]), std::make_pair(-1, -1));  // no queue after the last
    EXPECT_EQ(std::make_pair(r.vars[24], r.vars[25]), std::make_pair(4, 0));
}

}  // namespace
