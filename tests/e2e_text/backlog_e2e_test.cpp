// The backlog's controls through the runtime binary and scripted input: the thumb's layout
// on the track, cancel closing from anywhere, the decide button on the up button, a press on
// the track jumping and a drag following the pointer, and the voice button while its voice plays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace {

struct Played : testkit::GameRun {
    uint32_t at(int32_t x, int32_t y) const { return frame.pixel(x, y); }
    // The rows of column x that have colour c: first and count.
    std::pair<int32_t, int32_t> rows(int32_t x, uint32_t c) const {
        int32_t first = -1, n = 0;
        for (int32_t y = 0; y < frame.height; ++y)
            if (at(x, y) == c) {
                if (first < 0) first = y;
                ++n;
            }
        return {first, n};
    }
    // The last eight positions, newest first.
    std::vector<int32_t> positions() const { return {vars.begin() + 400, vars.begin() + 408}; }
    // Audible samples in the captured audio.
    int32_t loud() const {
        int32_t n = 0;
        for (size_t i = 44; i + 1 < audio.size(); i += 2) {
            int16_t s;
            std::memcpy(&s, audio.data() + i, 2);
            n += s > 1000 || s < -1000;
        }
        return n;
    }
};

Played play(const std::string& body, int passes, const std::string& input = "", bool voice = false) {
    testkit::Game g;
    g.file("_system.gks", body);
    if (voice) {
        std::filesystem::create_directories(g.dir / "Sound");
        const auto sh = testkit::run("cd '" + g.dir.path().string() +
                                     "' && sox -D -n -r 44100 -b 16 -c 2 Sound/voice1.wav synth 3 sine 440 vol 0.3");
        EXPECT_EQ(sh.status, 0) << sh.output;
    }
    return {g.play({.frames = passes, .input = input, .frame = true, .audio = true})};
}

// Surface 50: the thumb (red) and range marker (blue) pictures, tracks at (700, 100) and
// (730, 100), 20 x 100. Surface 51: five 10 x 10 button cells, greys 0x10 apart from 0x40.
// Close at (140, 100), voice (180, 100), up (220, 100), down (260, 100). Flag 77 is speaker 2's
// voice switch; voice slot 0 plays on channel 5.
std::string script(int32_t entries, int32_t pos, const std::string& extra = "") {
    return ":start\n"
           "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF000000\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\n"
           "CShow 1, 1\n"
           "SMake 50, 40, 100\nSFillR 50, 0, 0, 20, 100, 0xFFFF0000\nSFillR 50, 20, 0, 20, 100, 0xFF0000FF\n"
           "CellTSet 50, \"tracks\"\n"
           "SMake 51, 50, 10\nSFillR 51, 0, 0, 10, 10, 0xFF404040\nSFillR 51, 10, 0, 10, 10, 0xFF505050\n"
           "SFillR 51, 20, 0, 10, 10, 0xFF606060\nSFillR 51, 30, 0, 10, 10, 0xFF707070\n"
           "SFillR 51, 40, 0, 10, 10, 0xFF808080\nCellTSet 51, \"buttons\"\n"
           "CMake 60, 50, 0, 0, 20, 10, 700, 100, 0, 20\nCMake 61, 50, 20, 0, 20, 10, 730, 100, 0, 20\n"
           "CMake 62, 51, 0, 0, 10, 10, 140, 100, 0, 20\nCMake 63, 51, 0, 0, 10, 10, 180, 100, 0, 20\n"
           "CMake 64, 51, 0, 0, 10, 10, 220, 100, 0, 20\nCMake 65, 51, 0, 0, 10, 10, 260, 100, 0, 20\n"
           "HistoryCtrl 0, 300\n"
           "HistoryCtrl 1, 300, 0, 0x1B11, 60, -1, -1, 50, 0\nHistoryCtrl 1, 300, 1, 0x11, 61, -1, -1, 50, 1\n"
           "HistoryCtrl 1, 300, 2, 0x131, 62, 51, 0, -1, -1\nHistoryCtrl 1, 300, 3, 0x131, 63, 51, 0, -1, -1\n"
           "HistoryCtrl 1, 300, 4, 0x131, 64, 51, 0, -1, -1\nHistoryCtrl 1, 300, 5, 0x131, 65, 51, 0, -1, -1\n"
           "SEKWaitSet 1, 0, 5, 6, 7, 8\n"
           "VoiceChrSet 2, 77, 0, -1, -1, -1, -1, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"\nIGblFlgSet 77\n"
           "@180 = " +
           std::to_string(entries) + "\n@181 = " + std::to_string(pos) + "\n@182 = 2\n@183 = 4\n@196 = 0\n@197 = 2\n" +
           extra +
           "HistoryCtrl 15, 300\nHistoryCtrl 16, 300\n@301 = @300\n"
           ":loop\n@50 = @50 + 1\nHistoryCtrl 64, 300\n"
           "@407 = @406\n@406 = @405\n@405 = @404\n@404 = @403\n@403 = @402\n@402 = @401\n@401 = @400\n@400 = @181\n"
           "@302 = @302 | @300\nIf (@300 & 0x10000) && @303 == 0 \"closed\"\nWait 1\nJump \"loop\"\n"
           ":closed\n@303 = @50\nWait 1\nJump \"loop\"\n"
           ":tracks\nCellI 700, 100, 20, 100, 0, 0\nCellI 730, 100, 20, 100, 0, 0\nCellI 0, 0, 0, 0, 0, 0\n"
           ":buttons\nCellI 0, 0, 10, 10, 0, 0\nCellI 10, 0, 10, 10, 0, 0\nCellI 20, 0, 10, 10, 0, 0\n"
           "CellI 30, 0, 10, 10, 0, 0\nCellI 40, 0, 10, 10, 0, 0\nCellI 0, 0, 0, 0, 0, 0\n";
}

TEST(E2eBacklog, ThumbAndRangeLieOnTheTracks) {
    struct Case {
        int32_t n, pos, y, h;
    } cases[] = {{10, 3, 130, 10}, {3, 1, 133, 33}};
    for (const Case& k : cases) {
        const Played r = play(script(k.n, k.pos), 6, "1 mouse 5 500\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(uint32_t(r.vars[301]), 0x80000003u);  // laid out and shown
        EXPECT_EQ(r.rows(705, 0xFF0000), std::make_pair(k.y, k.h)) << k.n << "/" << k.pos;
    }
    const Played r = play(script(10, 0), 6, "1 mouse 5 500\n");
    EXPECT_EQ(r.rows(735, 0x0000FF), std::make_pair(120, 30));  // entries 2 to 4
    EXPECT_EQ(r.at(222, 102), 0x404040u);                       // up disabled at the first entry: cell base + 0
    EXPECT_EQ(r.at(262, 102), 0x505050u);                       // down normal
}

TEST(E2eBacklog, CancelClosesFromAnywhereAndDecideScrollsOnTheUpButton) {
    const Played cancel = play(script(10, 5), 12, "1 mouse 5 500\n8 key down 0x2D\n9 key up 0x2D\n");
    ASSERT_EQ(cancel.status, 0) << cancel.output;
    EXPECT_NE(cancel.vars[303], 0);
    EXPECT_EQ(cancel.vars[302] & 0x40000000, 0);
    EXPECT_EQ(cancel.vars[181], 5);
    const Played up = play(script(10, 5), 12, "1 mouse 224 104\n8 button left down\n9 button left up\n");
    ASSERT_EQ(up.status, 0) << up.output;
    EXPECT_EQ(up.vars[181], 4);  // one step: the up action comes before the voice request
    EXPECT_EQ(up.vars[302] & 0x30000, 0);
    EXPECT_EQ(up.at(222, 102), 0x606060u);  // hovered
}

// The changes of the position in the last eight frames, oldest first.
std::vector<std::pair<int32_t, int32_t>> changes(const std::vector<int32_t>& newestFirst) {
    std::vector<std::pair<int32_t, int32_t>> c;
    for (size_t i = newestFirst.size() - 1; i > 0; --i)
        if (newestFirst[i] != newestFirst[i - 1]) c.emplace_back(newestFirst[i], newestFirst[i - 1]);
    return c;
}

TEST(E2eBacklog, APressOnTheTrackJumpsAndADragFollowsThePointer) {
    using Changes = std::vector<std::pair<int32_t, int32_t>>;
    const Played r = play(script(10, 0), 12, "1 mouse 5 500\n6 mouse 705 175\n6 button left down\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.positions()[0], 7);
    EXPECT_EQ(changes(r.positions()), (Changes{{0, 7}}));  // one change, straight to the entry pressed
    EXPECT_EQ(r.rows(705, 0xFF0000), std::make_pair(170, 10));
    EXPECT_EQ(r.vars[302] & 0x20000, 0);  // a press on the track never asks for the voice
    // Held and moved up the track a frame at a time: the thumb follows entry by entry.
    const Played d = play(script(10, 0), 12,
                          "1 mouse 5 500\n6 mouse 705 175\n6 button left down\n8 mouse 705 155\n9 mouse 705 135\n");
    ASSERT_EQ(d.status, 0) << d.output;
    EXPECT_EQ(changes(d.positions()), (Changes{{0, 7}, {7, 5}, {5, 3}}));
    EXPECT_EQ(d.rows(705, 0xFF0000), std::make_pair(130, 10));
}

TEST(E2eBacklog, APressOnTheTrackOfTheLargestBacklogJumpsInOneFrame) {
    // 99 of the track's 100 rows down: entry 99 * 2147483647 / 100, rounded up, less one.
    const Played r =
        play(script(INT32_MAX, 0), 10, "1 mouse 5 500\n6 mouse 705 198\n6 button left down\n7 button left up\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[181], 2126008810);
    EXPECT_EQ(changes(r.positions()), (std::vector<std::pair<int32_t, int32_t>>{{0, 2126008810}}));
}

TEST(E2eBacklog, VoiceButtonIsOnWhileItsVoicePlays) {
    const std::string play5 = "PcmPlay 5, \"voice1\", -1, -1, 100, 100\n";
    const Played on = play(script(10, 5, play5), 10, "1 mouse 5 500\n", true);
    ASSERT_EQ(on.status, 0) << on.output;
    EXPECT_GT(on.loud(), 1000);             // the voice is in the captured audio
    EXPECT_EQ(on.at(182, 102), 0x707070u);  // state 3: on
    const Played hover = play(script(10, 5, play5), 10, "1 mouse 184 104\n", true);
    EXPECT_EQ(hover.at(182, 102), 0x808080u);  // state 4: on and hovered
    const Played quiet = play(script(10, 5), 10, "1 mouse 5 500\n8 button left down\n9 button left up\n", true);
    EXPECT_EQ(quiet.at(182, 102), 0x505050u);  // enabled, not playing
    EXPECT_NE(quiet.vars[302] & 0x20000, 0);   // a decide press on plain screen asks for the voice
    const Played off = play(script(10, 5, "IGblFlgSet 77, 0\n" + play5), 10, "1 mouse 5 500\n", true);
    EXPECT_EQ(off.at(182, 102), 0x404040u);  // the speaker's voice switch is off: disabled
}

}  // namespace
