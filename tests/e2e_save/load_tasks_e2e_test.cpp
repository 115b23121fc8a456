// A load resumes the tasks where they were saved: the main task at its page in its own
// module whatever module another task entered last, each restored character with the call
// stack it had, and each kept character with the stack it has now. Each game runs twice: the
// first run saves slot 1 on page 5, the second finds the slot and loads it. Variables from
// 2,000 on are not saved, so they tell what the second run did after the load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "save/slot_saves.h"
#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

namespace fs = std::filesystem;

// The main task's idle loop counts its passes: a game that ended stops counting.
using testkit::kCountedIdle;
const std::string kHead =
    ":start\nIFileSet 0, \"_system.gks\"\nIFileSet 1, \"anim.gks\"\nIFileSet 2, \"sub.gks\"\nIPageInit\n";
constexpr int kPasses = 12;

struct Game : testkit::Game {
    testkit::GameRun run() const {
        auto r = play({.frames = kPasses});
        EXPECT_EQ(r.status, 0) << r.output;
        return r;
    }
    bool saved() const { return fs::exists(home() / "Save" / "ZN4P_s01.dat"); }
};

// The page starts after a character task made an ExtCall into sub.gks from anim.gks and
// came back, so anim.gks is the module entered last. A short anim.gks ends before the page's
// offset in _system.gks; a long one holds it.
TEST(E2eLoadTasks, TheMainTaskResumesAtItsPageWhateverModuleATaskEnteredLast) {
    for (const int padding : {0, 300}) {
        Game g;
        std::string anim = ":go\nExtCall \"sub\", \"x\"\n:spin\nWait 1\nJump \"spin\"\n";
        for (int i = 0; i < padding; ++i) anim += "@31 = @31 + 1\n";
        g.file("anim.gks", anim);
        g.file("sub.gks", ":x\n@50 = @50 + 1\nReturn\n");
        std::string pad;
        for (int i = 0; i < 40; ++i) pad += "@30 = @30 + 1\n";
        g.source(kHead + "IFileChk 1, 2100\nIf @2101 > 0 \"load\"\nCMake 900, 0, 0, 0, 1, 1, 0, 0\n" +
                 "CExtAnime 900, \"anim\", \"go\"\nWait 3\n" + pad + "@20 = 5\nIPageStart 5\n@21 = @21 + 1\n" +
                 "If @2101 > 0 \"resumed\"\nISave 1\nJump \"idle\"\n:resumed\n@2201 = @20 + 1000\nJump \"idle\"\n" +
                 ":load\n@20 = 77\nILoad 1\n" + kCountedIdle);
        auto r = g.run();
        ASSERT_EQ(r.vars[50], 1) << padding;  // the task's ExtCall ran before the page
        ASSERT_TRUE(g.saved()) << padding;
        r = g.run();
        EXPECT_EQ(r.vars[2201], 1005) << padding;  // page 5 ran again from its start
        EXPECT_EQ(r.vars[21], 1) << padding;
        EXPECT_EQ(r.vars[31], 0) << padding;  // and nothing of anim.gks ran in the main task
        EXPECT_GT(r.vars[2300], 2) << padding;
    }
}

// Character 800 is outside the save lists and holds the first stack; character 901 is
// listed, holds the second and waits inside a Call when the page starts. After the load only
// 901 runs a task again: it goes on in the called routine and returns where it was called.
TEST(E2eLoadTasks, ARestoredTaskGetsTheCallStackItWasSavedWith) {
    Game g;
    g.source(kHead +
             "IChrSet 901\nIFileChk 1, 2100\nIf @2101 > 0 \"load\"\nCMake 800, 0, 0, 0, 1, 1, 0, 0\n"
             "CAnime 800, \"other\"\nCMake 901, 0, 0, 0, 1, 1, 0, 0\nCAnime 901, \"caller\"\nWait 3\n"
             "IPageStart 5\nIf @2101 > 0 \"idle\"\nISave 1\nJump \"idle\"\n:load\nILoad 1\n" +
             kCountedIdle +
             ":other\nWait 1\nJump \"other\"\n"
             ":caller\nCall \"inner\"\n@2201 = @2201 + 1\n:rest\nWait 1\nJump \"rest\"\n"
             ":inner\n@60 = @60 + 1\nWait 1\nIf @2101 == 0 \"inner\"\nReturn\n");
    auto r = g.run();
    ASSERT_GT(r.vars[60], 0);
    ASSERT_TRUE(g.saved());
    r = g.run();
    EXPECT_EQ(r.vars[2201], 1);  // returned once, to its caller
    EXPECT_GT(r.vars[2300], 2);  // and the game went on
}

// A load menu kept through loads runs as character 950 and reaches ILoad inside a Call; the
// saved game had no character tasks at all. After the load the menu returns from its Call and
// goes on after it, every time.
TEST(E2eLoadTasks, AKeptTaskKeepsItsLiveCallStackThroughALoad) {
    Game g;
    g.source(
        kHead +
        "ISChrSet 950\nIFileChk 1, 2100\nIf @2101 > 0 \"menu\"\nIPageStart 5\nIf @2101 > 0 \"idle\"\nISave 1\nJump \"idle\"\n"
        ":menu\nCMake 950, 0, 0, 0, 1, 1, 0, 0\nCAnime 950, \"open\"\n" +
        kCountedIdle +
        ":open\n@2210 = @2210 + 1\nCall \"doload\"\n@2200 = @2200 + 1\nIf @2200 < 3 \"open\"\n"
        ":rest\nWait 1\nJump \"rest\"\n"
        ":doload\n@2211 = @2211 + 1\nILoad 1\nWait 1\nReturn\n");
    ASSERT_GT(g.run().vars[2300], 0);
    ASSERT_TRUE(g.saved());
    const auto r = g.run();
    EXPECT_EQ(r.vars[2211], 3);  // three loads,
    EXPECT_EQ(r.vars[2200], 3);  // each returned from
    EXPECT_EQ(r.vars[2210], 3);
    EXPECT_GT(r.vars[2300], 4);
}

// The folder holds a game and slot 1 as the runtime wrote it before a save recorded which
// call stack each task had, named the main task's own module in the page-start frame, or
// kept its places, as the original program writes it: character 901 (listed, inside a Call)
// held the first stack, character 900 the second, and 900's ExtCall had left anim.gks the
// module entered last, so the page-start frame names anim.gks. Such a save can only have
// been made with the scripts as they are: it loads at its saved offsets, the page found in
// _system.gks through the page table, 901 taking the stack at its own place in the list, and
// the debug output says the save keeps no places.
TEST(E2eLoadTasks, ASlotWrittenWithoutPlacesLoadsAtItsOffsets) {
    Game g;
    fs::copy(testkit::sourceDir() / "tests" / "data" / "saves" / "before_task_stacks", g.dir.path(),
             fs::copy_options::recursive);
    // Taken in from the game folder at the first start, as a game copied with its saves is.
    const std::string before = testkit::readFile(g.dir / "Save" / "ZN4P_s01.dat");
    ASSERT_EQ(before.size(), kSlotFileSize);
    const auto r = g.play({.frames = kPasses, .prefix = "GSX_DEBUG_OUT=1 "});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("The save keeps no places"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Load refused"), std::string::npos) << r.output;
    EXPECT_EQ(r.vars[2202], 1005);  // page 5 ran again from its start, with its variables
    EXPECT_EQ(r.vars[21], 1);
    EXPECT_EQ(r.vars[2201], 1);  // 901 returned from its Call
    EXPECT_GT(r.vars[2300], 2);
    EXPECT_EQ(testkit::readFile(g.home() / "Save" / "ZN4P_s01.dat"), before);
    EXPECT_EQ(testkit::readFile(g.dir / "Save" / "ZN4P_s01.dat"), before);
}

}  // namespace

namespace {

// A character task calls a routine every frame while the main task turns its pages; page 3
// is saved and page 5 loads it. The pages the main task starts are written as the digits of
// variable 2270 (not saved): 1 2 3 4 5, then 3 4 5 6 from the load.
struct CallEveryFrame {
    const char* call;   // what the character task runs each frame
    const char* lists;  // the save-set commands for character 900
    bool taskSaves;     // the character task saves and loads, not the main task
    bool mainInStory;   // the main task's pages lie in story.gks, reached by ExtCall; else the task runs in anim.gks
};

std::string pages(const CallEveryFrame& k) {
    std::string s;
    for (int p = 1; p <= 6; ++p) {
        const std::string n = std::to_string(p);
        s += "@20 = " + n + "\nIPageStart " + n + "\n@2270 = @2270 * 10 + " + n + "\nWait 3\n";
        if (p != 3 && p != 5) continue;
        // Once each: the flag is not saved.
        const std::string flag = p == 3 ? (k.taskSaves ? "2212" : "2214") : (k.taskSaves ? "2213" : "2215");
        s += "If @" + flag + " > 0 \"done" + n + "\"\n@" + flag + " = 1\n";
        if (!k.taskSaves) s += p == 3 ? "ISave 1\n" : "ILoad 1\n";
        s += "Wait 2\n:done" + n + "\n";
    }
    return s;
}

std::string watch(const CallEveryFrame& k) {
    return std::string(":watch\n") + k.call +
           "\n@2230 = @2230 + 1\nIf @2212 == 1 \"csave\"\nIf @2213 == 1 \"cload\"\nWait 1\nJump \"watch\"\n"
           ":csave\n@2212 = 2\nISave 1\nWait 1\nJump \"watch\"\n"
           ":cload\n@2213 = 2\nILoad 1\nWait 1\nJump \"watch\"\n"
           ":hover\nReturn\n";
}

// Whichever module the task's Call or Return entered last, and whether the task is saved,
// kept or neither, the load brings back page 3. The called routine of sub.gks waits a frame,
// so the task is inside it at the page start and at the save.
TEST(E2eLoadTasks, ACallEveryFrameInACharacterTaskLeavesTheLoadItsSavedPage) {
    for (const char* call : {"Call \"hover\"", "ExtCall \"sub\", \"hover\""})
        for (const char* lists : {"", "IChrSet 900\n", "ISChrSet 900\n"})
            for (const bool taskSaves : {true, false})
                for (const bool mainInStory : {true, false}) {
                    const CallEveryFrame k{call, lists, taskSaves, mainInStory};
                    SCOPED_TRACE(std::string(call) + " / " + lists + (taskSaves ? " / the task saves" : "") +
                                 (mainInStory ? " / story.gks" : " / anim.gks"));
                    testkit::Game g;
                    g.file("sub.gks", ":hover\nWait 1\nReturn\n");
                    std::string sys =
                        ":start\nIFileSet 0, \"_system.gks\"\nIFileSet 1, \"anim.gks\"\nIFileSet 2, \"story.gks\"\n"
                        "IPageInit\n" +
                        std::string(lists) + "CMake 900, 0, 0, 0, 1, 1, 0, 0\n" +
                        (mainInStory ? "CAnime 900, \"watch\"\n" : "CExtAnime 900, \"anim\", \"watch\"\n") +
                        "Wait 2\n" + (mainInStory ? "ExtCall \"story\", \"story\"\n" : pages(k)) + "@2290 = @20\n" +
                        kCountedIdle;
                    if (mainInStory) {
                        g.source(sys + watch(k));
                        g.file("story.gks", ":story\n" + pages(k) + "Return\n");
                    } else {
                        g.source(sys);
                        g.file("anim.gks", watch(k));
                    }
                    const auto r = g.play({.frames = 90});
                    EXPECT_EQ(r.status, 0) << r.output;
                    EXPECT_EQ(r.vars[2270], 123453456);
                    EXPECT_EQ(r.vars[2290], 6);  // the saved page went on to the end
                    EXPECT_GT(r.vars[2300], 0);
                    EXPECT_GT(r.vars[2230], 5);  // the task called every frame
                }
}

}  // namespace

namespace {

// The main task loads with a call after the load that names no script: the label is its own
// module's, whatever module a character task's Return entered in the frame before.
TEST(E2eLoadTasks, ACallAfterLoadWithoutAScriptFindsTheMainTasksModule) {
    for (const bool mainInStory : {true, false}) {
        SCOPED_TRACE(mainInStory ? "story.gks" : "anim.gks");
        testkit::Game g;
        std::string page =
            "@20 = 3\nIPageStart 3\n@2270 = @2270 + 1\nWait 3\nIf @2270 > 1 \"again\"\n"
            "ILoadCall 1, \"\", \"after\"\nWait 2\n:again\n@2290 = @20\n";
        page = "IPageStart 2\nISave 1\nWait 2\n" + page;
        const std::string after = ":after\n@2280 = @2280 + 1\nReturn\n";
        const std::string watch = ":watch\nCall \"hover\"\n@2230 = @2230 + 1\nWait 1\nJump \"watch\"\n:hover\nReturn\n";
        std::string sys =
            ":start\nIFileSet 0, \"_system.gks\"\nIFileSet 1, \"anim.gks\"\nIFileSet 2, \"story.gks\"\n"
            "IPageInit\nCMake 900, 0, 0, 0, 1, 1, 0, 0\n" +
            std::string(mainInStory ? "CAnime 900, \"watch\"\n" : "CExtAnime 900, \"anim\", \"watch\"\n") + "Wait 2\n" +
            (mainInStory ? "ExtCall \"story\", \"story\"\n" : page) + kCountedIdle;
        if (mainInStory) {
            g.source(sys + watch);
            g.file("story.gks", ":story\n" + page + "Return\n" + after);
        } else {
            g.source(sys + after);
            g.file("anim.gks", watch);
        }
        const auto r = g.play({.frames = 60});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[2280], 1);  // the label ran once, after the load
        EXPECT_EQ(r.vars[2270], 2);  // and returned to the saved page's start
        EXPECT_GT(r.vars[2300], 0);
        EXPECT_GT(r.vars[2230], 5);
    }
}

}  // namespace
