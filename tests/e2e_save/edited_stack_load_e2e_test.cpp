// A save made before the game's scripts were edited resumes the whole game as the scripts now
// have it: each call under the page returns after its call, and each restored task goes on in
// its own code; or the load is refused with the game left as it was. Each game runs twice: the
// first saves slot 1 on page 5, then its scripts change, and the second loads the slot.
// Variables from 2,000 on are not saved, so they tell what the second run did.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

namespace fs = std::filesystem;

enum class Way { Call, ExtCall, ExtCallThenCall, SavedTask, KeptTask, CallRemoved };

struct Case {
    const char* name;
    Way way;
    int savedLines, loadedLines;  // lines at the top of each script when saving and when loading
};

std::string lines(int n, const char* var) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(var) + " = " + var + " + 1\n";
    return s;
}

// Page 5 counts its runs in 2202; it saves only in the first run, then waits and returns.
const std::string kPage = "IPageStart 5\n@2202 = @2202 + 1\nIf @2101 > 0 \"on\"\nISave 1\n:on\nWait 1\n";
// The main task's idle loop counts its passes; the task's loop its own.
using testkit::kCountedIdle;
const std::string kBeat = ":beat\n@2400 = @2400 + 1\nWait 1\nJump \"beat\"\n";

struct Game : testkit::Game {
    void write(const Case& k, bool loading) const {
        const int n = loading ? k.loadedLines : k.savedLines;
        const bool task = k.way == Way::SavedTask || k.way == Way::KeptTask;
        std::string s = ":start\n" + lines(n, "@30");
        s += "IFileSet 0, \"_system.gks\"\nIFileSet 1, \"story.gks\"\n";
        if (task) {
            s += k.way == Way::SavedTask ? "IChrSet 900\n" : "ISChrSet 900\n";
            s += "CMake 900, 0, 0, 0, 1, 1, 0, 0\nCAnime 900, \"beat\"\n";
        }
        s += "IFileChk 1, 2100\nIf @2101 > 0 \"load\"\n";
        switch (k.way) {
            case Way::Call: s += "Call \"p5\"\n"; break;
            case Way::ExtCall: s += "ExtCall \"story\", \"p5\"\n"; break;
            case Way::ExtCallThenCall: s += "ExtCall \"story\", \"outer\"\n"; break;
            case Way::CallRemoved:
                s += loading ? "ExtCall \"story\", \"other\"\n" : "ExtCall \"story\", \"p5\"\n";
                break;
            default: s += "Wait 2\n" + kPage; break;
        }
        s += "@2201 = @2201 + 1\n" + kCountedIdle + ":load\nILoad 1\nWait 1\n@2203 = 1\n" + kCountedIdle;
        if (k.way == Way::Call) s += ":p5\n" + kPage + "Return\n";
        if (task) s += kBeat;
        source(s);
        // Lines above the first label never run; they only move what follows.
        file("story.gks", lines(n, "@31") + ":outer\nCall \"p5\"\n@2205 = @2205 + 1\nReturn\n:p5\n" + kPage +
                              "Return\n:other\nReturn\n");
    }
};

TEST(E2eEditedStackLoad, CallsUnderThePageAndTasksResumeAsTheScriptsNowHaveThem) {
    const Case cases[] = {
        {"Call, unchanged", Way::Call, 0, 0},
        {"Call, a line added", Way::Call, 0, 1},
        {"Call, three lines added", Way::Call, 0, 3},
        {"Call, ten lines removed", Way::Call, 10, 0},
        {"ExtCall, unchanged", Way::ExtCall, 0, 0},
        {"ExtCall, a line added", Way::ExtCall, 0, 1},
        {"ExtCall, three lines added", Way::ExtCall, 0, 3},
        {"ExtCall, ten lines removed", Way::ExtCall, 10, 0},
        {"two frames deep, unchanged", Way::ExtCallThenCall, 0, 0},
        {"two frames deep, three lines added", Way::ExtCallThenCall, 0, 3},
        {"two frames deep, ten lines removed", Way::ExtCallThenCall, 10, 0},
        {"saved task, unchanged", Way::SavedTask, 0, 0},
        {"saved task, three lines added", Way::SavedTask, 0, 3},
        {"saved task, ten lines removed", Way::SavedTask, 10, 0},
        {"kept task, unchanged", Way::KeptTask, 0, 0},
        {"kept task, three lines added", Way::KeptTask, 0, 3},
        {"kept task, ten lines removed", Way::KeptTask, 10, 0},
        {"the call is gone", Way::CallRemoved, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Game g;
        g.write(k, false);
        auto r = g.play({.frames = 12});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[2202], 1);
        const fs::path slot = g.home() / "Save" / "ZN4P_s01.dat";
        ASSERT_TRUE(fs::exists(slot));
        const std::string saved = testkit::readFile(slot);
        g.write(k, true);
        r = g.play({.frames = 30, .prefix = "GSX_DEBUG_OUT=1 "});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(testkit::readFile(slot), saved);
        EXPECT_GT(r.vars[2300], 10);  // the game went on
        if (k.way == Way::CallRemoved) {
            EXPECT_NE(r.output.find("Load refused: the return address"), std::string::npos) << r.output;
            EXPECT_EQ(r.vars[2202], 0);
            EXPECT_EQ(r.vars[2203], 1);  // the refused load left the game where it was
            continue;
        }
        EXPECT_EQ(r.output.find("Load refused"), std::string::npos) << r.output;
        EXPECT_EQ(r.vars[2203], 0);
        EXPECT_EQ(r.vars[2202], 1);  // page 5 ran once after the load
        const bool task = k.way == Way::SavedTask || k.way == Way::KeptTask;
        EXPECT_EQ(r.vars[2201], 1);  // the line after the call (or after the page) ran once
        EXPECT_EQ(r.vars[2205], k.way == Way::ExtCallThenCall ? 1 : 0);
        if (task) {
            // The task runs its own loop once a frame, as the main task runs its idle loop.
            EXPECT_GT(r.vars[2400], 10);
            EXPECT_NEAR(r.vars[2300], r.vars[2400], 4);
        }
    }
}

}  // namespace
