// A save made before the game's scripts were edited resumes at the start of the saved page in
// the scripts as they are now, or is refused with the game left as it was. Each game runs
// twice: the first run saves slot 1 on page 5, then its scripts change, and the second run
// loads the slot. Variables from 2,000 on are not saved, so they tell what the second run did.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

namespace fs = std::filesystem;

using testkit::kCountedIdle;

struct Case {
    const char* name;
    bool pageInit;    // the game builds its page table
    int added;        // lines the edit puts at the top of _system.gks
    bool twoScripts;  // other.gks, later in the info-file table, also holds a page 5
    bool twice;       // _system.gks holds a second page 5 after the first
    bool inStory;     // the page lies in story.gks, reached by ExtCall
    bool renamed;     // the edit renames story.gks to tale.gks
    int resumedAt;    // the page 5 that runs after the load (its mark below); 0: the load is refused
};

// Each page 5 adds its own mark to 2201: 1 and 2 in _system.gks, 3 in other.gks, 4 in story.gks.
std::string page(int mark, const std::string& end) {
    const std::string m = std::to_string(mark);
    return "IPageStart 5\n@21 = @21 + 1\n@2201 = @2201 * 10 + " + m + "\nIf @2101 > 0 \"on" + m + "\"\nISave 1\n:on" +
           m + "\n" + end;
}

struct Game : testkit::Game {
    void write(const Case& k, bool edited) const {
        const std::string story = edited && k.renamed ? "tale" : "story";
        std::string s = ":start\n";
        for (int i = 0; edited && i < k.added; ++i) s += "@30 = @30 + 1\n";
        s += "IFileSet 0, \"_system.gks\"\n";
        if (k.twoScripts) s += "IFileSet 1, \"other.gks\"\n";
        if (k.inStory) s += "IFileSet 2, \"" + story + ".gks\"\n";
        if (k.pageInit) s += "IPageInit\n";
        s += "IFileChk 1, 2100\nIf @2101 > 0 \"load\"\n@20 = 5\nIPageStart 1\n@2202 = @2202 + 1\nWait 2\n";
        s += k.inStory ? "ExtCall \"" + story + "\", \"story\"\nJump \"idle\"\n" : page(1, "Jump \"idle\"\n");
        if (k.twice) s += page(2, "Jump \"idle\"\n");
        source(s + kCountedIdle + ":load\nILoad 1\nWait 1\n@2203 = 1\n" + kCountedIdle);
        if (k.twoScripts) file("other.gks", ":o\n" + page(3, "Return\n"));
        fs::remove(dir / "story.gks");
        if (k.inStory) file(story + ".gks", ":story\n" + page(4, "Return\n"));
    }
};

TEST(E2eEditedScriptLoad, ALoadResumesAtTheSavedPageAsTheScriptsNowHaveIt) {
    const Case cases[] = {
        {"unchanged script", true, 0, false, false, false, false, 1},
        {"no page table, unchanged", false, 0, false, false, false, false, 1},
        {"three lines added before the page", false, 3, false, false, false, false, 1},
        {"50 lines added before the page", false, 50, false, false, false, false, 1},
        {"lines added, with the page table", true, 3, false, false, false, false, 1},
        {"page in two scripts, unchanged", true, 0, true, false, false, false, 1},
        {"page in two scripts, a line added", true, 1, true, false, false, false, 1},
        {"page in two scripts, no page table, lines added", false, 3, true, false, false, false, 1},
        {"page twice in one module", true, 0, false, true, false, false, 1},
        {"page twice in one module, no page table", false, 0, false, true, false, false, 1},
        {"page twice in one module, no page table, lines added", false, 3, false, true, false, false, 1},
        // The call into the page's module was edited with the rename, so its return has no place.
        {"module renamed", true, 0, false, false, true, true, 0},
        {"module renamed, no page table", false, 0, false, false, true, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Game g;
        g.write(k, false);
        auto r = g.play({.frames = 12});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_EQ(r.vars[2201], k.inStory ? 4 : 1);
        const fs::path slot = g.home() / "Save" / "ZN4P_s01.dat";
        ASSERT_TRUE(fs::exists(slot));
        const std::string saved = testkit::readFile(slot);
        g.write(k, true);
        r = g.play({.frames = 12, .prefix = "GSX_DEBUG_OUT=1 "});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[2201], k.resumedAt);
        EXPECT_EQ(r.vars[2202], 0);                        // page 1 did not run again
        EXPECT_EQ(r.vars[30], k.resumedAt ? 0 : k.added);  // nor the lines before it
        EXPECT_GT(r.vars[2300], 2);                        // and the game went on
        if (k.resumedAt) {
            EXPECT_EQ(r.vars[21], 1);  // page 5 ran again from its start, with its variables
            EXPECT_EQ(r.vars[20], 5);
            EXPECT_EQ(r.vars[2203], 0);
        } else {
            EXPECT_NE(r.output.find("Load refused"), std::string::npos) << r.output;
            EXPECT_EQ(r.vars[2203], 1);  // the refused load left the game where it was
            EXPECT_EQ(r.vars[20], 0);
        }
        EXPECT_EQ(testkit::readFile(slot), saved);
    }
}

}  // namespace
