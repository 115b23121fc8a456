// The runtime's own words in a game, under the player's locale: the GameEnd question and the
// box of a save that could not be made are Japanese under a Japanese locale (UTF-8 or EUC-JP:
// the same picture) and English under C (goldens, checked by eye; GSX_UPDATE_GOLDEN=1 writes
// them). The game's own words (its title in the caption) stay as the game has them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/golden.h"

namespace {

namespace fs = std::filesystem;
const fs::path kGoldens = testkit::sourceDir() / "tests" / "data" / "language";

// The box is up when the run ends: the answer is scheduled long after the last frame.
testkit::GameRun playUnder(const testkit::Game& g, const std::string& locale) {
    return g.play({.frames = 5, .input = "1000 dialog ok\n", .frame = true, .prefix = testkit::localeWords(locale)});
}

void golden(const testkit::GameRun& r, const std::string& name) {
    testkit::expectGolden(r.frame, r.png, kGoldens / (name + ".png"), name + "\n" + r.output);
}

struct Case {
    const char* locale;
    const char* suffix;  // of the golden
    const char* said;    // in the box's echo
};
const Case kCases[] = {
    {"ja_JP.UTF-8", "ja", "ゲーム"},
    {"ja_JP.eucJP", "ja", nullptr},  // the echo is in EUC-JP there
    {"C", "en", "The game"},
};

// "庭への散歩" in CP932: the game's title, the boxes' caption.
const std::string kTitle = "\x92\xEB\x82\xD6\x82\xCC\x8E\x55\x95\xE0";
const std::string kNamed = ":start\nRegSetStr 100, 16, \"" + kTitle + "\"\nSetAppInfo 0, 100\n";

TEST(OwnWords, TheQuitQuestionIsInThePlayersLanguage) {
    testkit::Game g;
    g.file("_system.gks", kNamed + "GameEnd 1\n:l\nWait 1\nJump \"l\"\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.locale);
        const testkit::GameRun r = playUnder(g, c.locale);
        ASSERT_EQ(r.status, 0) << r.output;
        if (c.said) {
            EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        }
        golden(r, std::string("quit_") + c.suffix);
    }
}

TEST(OwnWords, AFailedSaveIsToldInThePlayersLanguage) {
    testkit::Game g;
    g.file("_system.gks", kNamed + "ISave 3\n:l\nWait 1\nJump \"l\"\n");
    // A file where the saves' folder goes in the game's home: the save cannot be made.
    testkit::writeFile(g.home() / "Save", "");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.locale);
        const testkit::GameRun r = playUnder(g, c.locale);
        ASSERT_EQ(r.status, 0) << r.output;
        if (c.said) {
            EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        }
        golden(r, std::string("save_failed_") + c.suffix);
    }
}

}  // namespace
