// Set-ups done in a loop, as games do before a scene (pictures loaded, surfaces made, voices
// loaded, tables built at their largest, variables and characters set, full-screen effects
// drawn, characters' effects changed), each beside character tasks that count the frames and
// draw ten bands of a surface each frame. A pass is never cut, so each set-up ends in the frame
// it starts and no frame is presented with the bands half drawn; ten frames after the set-up
// every task stands still, so that what the run leaves (its variables and its last frame) is
// the same however many passes it took, headless, in a window or on a slower machine.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../graphics/picture_files.h"
#include "../sound/wav_files.h"
#include "testkit/game_run.h"

namespace honest {

// `body` run `times` times in a loop of the main task, with @500 the turn.
inline std::string loop(int times, const std::string& body) {
    return "@500 = 0\n:setup" + std::to_string(times) + "\n" + body + "\n@500 = @500 + 1\nIf @500 < " +
           std::to_string(times) + " \"setup" + std::to_string(times) + "\"\n";
}

struct SetUp {
    const char* name;
    std::string setup;     // what the main task does in one turn
    std::string before{};  // made before the frame count starts (tasks of the row's own among it)
    std::string tasks{};   // the row's own tasks' scripts, ending in `Jump "still"` once @190 is set
    bool covered = false;  // other characters cover the bands in the frame
    std::vector<std::pair<int32_t, int32_t>> reads{};  // variables the set-up reads back, and their values
};

// Rows are named by their names.
inline void PrintTo(const SetUp& row, std::ostream* os) { *os << row.name; }

// Character 5, a full-screen mosaic of a blue page on layer 5; surface 6 what Write draws into.
inline const std::string kMosaic =
    "SMake 5, 800, 600\nSFillR 5, 0, 0, -1, -1, 0xFF336699\nSMake 6, 800, 600\n"
    "CMake 5, 5, 0, 0, 800, 600, 0, 0, 0, 5\nCExtDraw 5, 20\nCExtPrm 5, 0, 5, 0\nCExtPrm 5, 3, 1, 0\n"
    "CExtPrm 5, 4, 1, 0\nCShow 5, 1\n";

inline std::vector<SetUp> setUps() {
    return {
        {"SixteenFullScreenPictureLoads", loop(16, "LoadPic 10 + @500, \"pic\"")},
        {"FortyFullScreenPictureLoads", loop(40, "LoadPic 10 + @500, \"pic\"")},
        {"FourHundredSurfacesMadeAndFilled",
         loop(400, "SMake 100 + @500, 256, 256\nSFillR 100 + @500, 0, 0, -1, -1, 0xFF102030")},
        {"TenOneMinuteVoicesLoaded", loop(10, "PcmLoad @500, \"hum\"")},
        {"TwentyThousandVariableSetsAndThreeHundredCharacterSetUps",
         loop(20000, "@1000 = @500") +
             loop(300, "CMake 200 + @500, 50, 0, 0, 8, 8, @500, @500, 0, 1\nCShow 200 + @500, 1")},
        {"FourTablesLarge",
         "RstExAlloc 1, 4194304\nRstExAuto 1, 0x222222, 0, 4194304, 100, 0, 64, 0, 0, 0\n"
         "PDiv16Alloc 2, 2048, 2048\nPDiv16Auto 2, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
         "AxisMapCtrl 0, 6, 2048, 2048, 1000, 256\nPrmMapCtrl 0, 7, 8, 8, 8, 1\n"},
        // Each table builder at the largest size it takes (a table is at most 256 MiB).
        {"ARasterTableAtItsLargestFilled",
         "RstExAlloc 1, 44739242\nRstExAuto 1, 0x222222, 0, 44739242, 100, 0, 64, 0, 0, 0\n"
         "@320 = 7\n@321 = 8\n@322 = 9\nRstExSet 1, 44739241, 320, 321, 322\nRstExGet 1, 44739241, 310, 311, 312\n",
         "",
         "",
         false,
         {{310, 7}, {311, 8}, {312, 9}}},
        {"AGridAtItsLargestGenerated",
         "PDiv16Alloc 2, 8192, 8191\nPDiv16Auto 2, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
         "PDiv16Set 2, 8191, 8190, 0, 11, 12, 0, 0\nPDiv16Get 2, 8191, 8190, 310, 311\n",
         "",
         "",
         false,
         {{310, 11}, {311, 12}}},
        {"AnAxisMapAtItsLargestBuiltAndFilled",
         "AxisMapCtrl 0, 6, 8191, 8191, 8000, 8000\nAxisMapCtrl 0x110, 6, 100, 200, 7000, 300\n"
         "AxisMapCtrl 0x132, 6, 300, 2, 0, 4000\n"},
        {"AParameterMapAtItsLargest", "PrmMapCtrl 0, 7, 8, 8, 8, 1\n"},
        {"APaletteAtItsLargestEveryEntrySet",
         "PalAlloc 3, 16777216\nPalSetGroup 3, 0, 0, 0, 0x804020, 1, 128\nPalGet 3, 16777215, 1, 310\n",
         "",
         "",
         false,
         {{310, 0x402010}}},
        {"ALineTableAtItsLargestAColumnSet", "LTblAlloc 4, 4194304\nLTblSet2 4, 0, 4194304, 3, 7\n"},
        // A full-screen effect drawn by a task every frame, and thirty times by the set-up.
        {"AFullScreenEffectDrawnEachFrame", loop(30, "Write 6, 5"), kMosaic + "CAnime 901, \"fx\"\n",
         ":fx\nIf @190 > 0 \"still\"\nWrite 6, 5\nWait 1\nJump \"fx\"\n", true},
        // Sixty-four characters, each with an effect a task changes every frame, made by the set-up.
        {"SixtyFourCharactersChangingEffectsEachFrame",
         "SMake 7, 800, 600\nSFillR 7, 0, 0, -1, -1, 0xFF996633\n" +
             loop(64,
                  "CMake 600 + @500, 7, (@500 % 8) * 100, (@500 / 8) * 75, 100, 75, (@500 % 8) * 100, "
                  "(@500 / 8) * 75, 0, 3\nCExtDraw 600 + @500, 20\nCExtPrm 600 + @500, 0, 2 + @500 % 6, 0\n"
                  "CExtPrm 600 + @500, 3, 1, 0\nCShow 600 + @500, 1"),
         "CAnime 902, \"fx\"\n",
         ":fx\nIf @190 > 0 \"still\"\n@180 = 0\n:fxone\nCExtPrm 600 + @180, 0, 2 + (@180 + @199) % 6, 0\n"
         "CExtPrm 600 + @180, 4, (@180 + @199) % 3, 0\n@180 = @180 + 1\nIf @180 < 64 \"fxone\"\nWait 1\n"
         "Jump \"fx\"\n",
         true},
    };
}

// A mono 16-bit WAV of this many seconds of a low hum.
inline std::string humWav(int seconds) {
    return testwavs::monoWav(seconds, 44100, [](uint32_t i) { return (i % 200) * 40; });
}

// The frames counted after the set-up before every task stands still.
constexpr int kFramesAfter = 10;

// The row's game: the main task does the set-up in one turn and reads @199 into @300 (@301 once
// it is done), then sets @190 ten frames on. Character 899's task counts the frames in @195;
// character 900's, after it in each frame, counts them in @199 and draws ten bands of surface
// 50, its picture, and @193 counts the frames whose bands began in one frame and ended in a later
// one, each a frame presented with them half drawn.
inline void make(const testkit::Game& g, const SetUp& row) {
    g.file("Graph/pic.png", testpics::busyPng800x600());
    g.file("Sound/hum.wav", humWav(60));
    g.source(
        ":start\nSMake 50, 800, 600\nCMake 900, 50, 0, 0, 800, 600, 0, 0, 0, 1\nCShow 900, 1\n"
        "SMake 51, 1, 1\nCMake 899, 51, 0, 0, 1, 1, 0, 0, 0, 0\nCMake 901, 51, 0, 0, 1, 1, 0, 0, 0, 0\n"
        "CMake 902, 51, 0, 0, 1, 1, 0, 0, 0, 0\nCAnime 899, \"tick\"\nCAnime 900, \"count\"\n" +
        row.before + "Wait 2\n@199 = 0\n" + row.setup +
        "@300 = @199\n@301 = 1\n:idle\nIf @199 >= " + std::to_string(kFramesAfter) +
        " \"done\"\nWait 1\nJump \"idle\"\n:done\n@190 = 1\n:still\nWait 1\nJump \"still\"\n"
        ":tick\nIf @190 > 0 \"still\"\n@195 = @195 + 1\nWait 1\nJump \"tick\"\n"
        ":count\nIf @190 > 0 \"still\"\n@194 = @195\n@199 = @199 + 1\n@198 = 0\n"
        ":band\nSFillR 50, 0, @198 * 60, 800, 60, 0xFF000000 + @199\n@198 = @198 + 1\nIf @198 < 10 \"band\"\n"
        "If @195 == @194 \"whole\"\n@193 = @193 + 1\n:whole\nWait 1\nJump \"count\"\n" +
        row.tasks);
}

// The passes a run is given: enough for the set-up, the frames after it and the ones a window
// runs before its first.
constexpr int kPasses = 60;

// What every run of every row shows (its last frame dumped).
inline void expectHonest(const SetUp& row, const testkit::GameRun& r) {
    EXPECT_EQ(r.vars[301], 1) << "the set-up ended";
    EXPECT_EQ(r.vars[300], 0) << "in the frame it started";
    EXPECT_EQ(r.vars[193], 0) << "frames presented with the bands half drawn";
    EXPECT_EQ(r.vars[190], 1) << "every task stood still";
    EXPECT_EQ(r.vars[199], kFramesAfter);
    ASSERT_EQ(r.frame.width, 800);
    ASSERT_EQ(r.frame.height, 600);
    // The last frame shows the bands whole, in the colour of the last frame counted.
    for (const auto& [var, value] : row.reads) EXPECT_EQ(r.vars[size_t(var)], value) << "@" << var;
    if (!row.covered) {
        EXPECT_EQ(r.count(uint32_t(kFramesAfter), 0, 0, 800, 600), 800 * 600)
            << "the top left pixel is " << std::hex << r.pixel(0, 0) << ", @199 " << std::dec << r.vars[199];
    }
}

}  // namespace honest
