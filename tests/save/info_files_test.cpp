/*
 * Runs short scripts through the SaveVm fixture and checks the save tables they leave in gSave and
 * in the script variables. The info file half registers names with values and strings, then finds
 * them again by key, by condition or by path. The set half lists numbers to be saved, where the
 * position a surface takes also selects its rebuild log in gGraphics. Both keep number plus one,
 * so 0 marks a free entry.
 */
#include <cstring>

#include "save/info_files.h"
#include "save/save_sets.h"
#include "save/save_state.h"
#include "save_fixture.h"
#include "graphics/graphics_state.h"

using InfoFiles = SaveVm;
using SaveSets = SaveVm;

// IFileSet takes the id but IFileReset takes the key: with id 4 stored as key 5, "IFileReset 4"
// leaves the entry alone and "IFileReset 5" frees it.
TEST_F(InfoFiles, KeyIsIdPlusOneAndResetFreesByKey) {
    run("IFileSet 4, \"Graph\\\\bg01\", 7\nIFileReset 4\n@1 = @0\n");
    EXPECT_EQ(gSave.iFileKeys[0], 5);
    EXPECT_STREQ(SAVinfoFileName(5), "Graph\\bg01");
    EXPECT_EQ(gSave.iFileCount, 1);
    run("IFileReset 5\n");
    EXPECT_EQ(gSave.iFileKeys[0], 0);
    EXPECT_EQ(SAVinfoFileName(5), nullptr);
    EXPECT_EQ(gSave.iFileCount, 0);
    EXPECT_EQ(gSave.iFileValues[0][0], 7);  // stays in the free entry
    // A freed entry is reused and keeps the values not given.
    run("IFileSet 9, \"x\"\n");
    EXPECT_EQ(gSave.iFileKeys[0], 10);
    EXPECT_EQ(gSave.iFileValues[0][0], 7);
}

TEST_F(InfoFiles, ConditionMasks) {
    // The first values are 3, 6, 1 and 9, so "0x10000, 6" counts 6 and 9, while "0x1000000, 6"
    // counts 3 (3 & 6 is 2) and 6.
    run("IFileSet 0, \"a\", 3, 1\nIFileSet 1, \"b\", 6, 2\nIFileSet 2, \"c\", 1, 3\nIFileSet 3, \"d\", 9, 4\n");
    const struct {
        const char* args;
        int32_t count;
    } cases[] = {
        {"0", 4},
        {"0x101, 3", 0},  // equal and unequal at once
        {"0x1, 3", 1},
        {"0x100, 3", 3},
        {"0x10000, 6", 2},    // x0 >= 6
        {"0x1000000, 6", 2},  // x0 shares a bit with 6: 3 and 6
        {"0x2, 0, 4", 1},
        {"0x10001, 6, 0", 1},  // both conditions
    };
    for (const auto& c : cases) {
        run(std::string("IFileNum 100, ") + c.args + "\n");
        EXPECT_EQ(var(100), c.count) << c.args;
    }
    // The second argument picks the match, counted from 0, and the entry's values go into
    // consecutive variables from the first argument on.
    run("IFileVal 200, 0, 0x1000000, 6\nIFileVal 300, 1, 0x1000000, 6\nIFileVal 400, 2, 0x1000000, 6\n");
    EXPECT_EQ(var(200), 3);
    EXPECT_EQ(var(201), 1);
    EXPECT_EQ(var(300), 6);
    EXPECT_EQ(var(400), 0);  // no third match: untouched
    // These destinations lie outside the variable table; the script only has to get through them.
    run("IFileNum -1, 0\nIFileNum 5000, 0\n");
}

TEST_F(InfoFiles, StringsGoInlineIntoVariables) {
    run("IFileSet 0, \"a\", 0, 0, 0, 0, 0, 0, 0, 0, \"s0\", \"hello\"\n@10 = -1\n@11 = -1\nIFileStr 10, 0, 1, 0\n");
    EXPECT_EQ(var(10), int32_t('h' | 'e' << 8 | 'l' << 16 | 'l' << 24));
    EXPECT_EQ(var(11), int32_t(0xFFFF0000u | 'o'));  // the terminator ends what is written
    run("@20 = 77\nIFileStr 20, 0, 4, 0\nIFileStr 4998, 0, 1, 0\n");
    EXPECT_EQ(var(20), 77);
    EXPECT_EQ(var(4998), 0);  // would run past the table: nothing written
    EXPECT_STREQ(gSave.iFileStrings[0][0].data(), "s0");
}

TEST_F(InfoFiles, TableFullAndUnsafeNames) {
    for (int i = 0; i < kInfoFiles; ++i) gSave.iFileKeys[size_t(i)] = i + 1;
    gSave.iFileCount = kInfoFiles;
    run("IFileSet 5000, \"z\"\n");
    EXPECT_EQ(SAVinfoFileName(5001), nullptr);
    EXPECT_EQ(gSave.iFileCount, kInfoFiles);
    // Empties the table again, so the next accepted name lands in entry 0.
    SAVinit();
    run("IFileSet 1, \"..\\\\x\"\nIFileSet 2, \"c:\\\\x\"\nIFileSet 3, \"Sound\\\\bgm01\"\n");
    // Key 4 in entry 0 shows that the two refused names used up no entry.
    EXPECT_EQ(gSave.iFileKeys[0], 4);
    EXPECT_EQ(gSave.iFileCount, 1);
    // Names are cut to 31 bytes.
    run("IFileSet 4, \"0123456789012345678901234567890123456789\"\n");
    EXPECT_EQ(std::strlen(gSave.iFileNames[1].data()), 31u);
}

TEST_F(InfoFiles, KeyForPathMatchesPrefixWithoutExtension) {
    // The path without its extension need only begin the registered name, whatever the case:
    // "Sound\bgm01" finds "sound\BGM01x", id 6, key 7.
    run("IFileSet 6, \"sound\\\\BGM01x\"\nIFileSet 7, \"Sound\\\\bgm02\"\n");
    char name[32] = "old";
    EXPECT_EQ(SAVinfoFileKeyForPath("Sound\\bgm01.ogg", name), 7);
    EXPECT_STREQ(name, "sound\\BGM01x");  // the entry found, as registered
    EXPECT_EQ(SAVinfoFileKeyForPath("Sound\\bgm02.WAV", name), 8);
    EXPECT_STREQ(name, "Sound\\bgm02");
    EXPECT_EQ(SAVinfoFileKeyForPath("Sound\\bgm03.ogg", name), 0);
    // A miss empties the buffer, so the name from the previous call does not linger.
    EXPECT_STREQ(name, "");
}

TEST_F(SaveSets, PositionsAreReused) {
    // Unlike IFileReset, ISurfReset takes the number itself: 10 frees position 0, which 12 then
    // fills as 13.
    run("ISurfSet 10\nISurfSet 11\nISurfReset 10\nISurfSet 12\n");
    EXPECT_EQ(gSave.iSurfSet[0], 13);
    EXPECT_EQ(gSave.iSurfSet[1], 12);
    EXPECT_EQ(gSave.iSurfSetCount, 2);
}

TEST_F(SaveSets, ResetClearsRebuildLogOfPosition) {
    gGraphics.surfLayerCount[0] = 3;
    gGraphics.surfLayerKeys[0] = 9;
    gGraphics.surfRebuildLog[0] = SurfLayerRec{1, 2, 3, 4, 5, 6};
    gGraphics.surfLayerCount[1] = 2;
    run("ISurfSet 10\nISurfSet 11\nISurfReset 10\n");
    EXPECT_EQ(gGraphics.surfLayerCount[0], 0);
    EXPECT_EQ(gGraphics.surfLayerKeys[0], 0);
    EXPECT_EQ(gGraphics.surfRebuildLog[0].param, 0xFFFFFF);
    EXPECT_EQ(gGraphics.surfRebuildLog[0].xWidth, 0);
    // Position 1 keeps its count although surface 11 was put there, so only the reset position is
    // cleared.
    EXPECT_EQ(gGraphics.surfLayerCount[1], 2);
}

TEST_F(SaveSets, ListsFillAndEmpty) {
    std::string body;
    // The list holds 80 entries, so round 81, number 80, is dropped.
    for (int i = 0; i < 81; ++i) body += "ISChrSet " + std::to_string(i) + "\nIChrSet 7\n";
    run(body);
    EXPECT_EQ(gSave.iSChrSetCount, 80);
    EXPECT_FALSE(SAVinSaveSet(gSave.iSChrSet, 80));
    EXPECT_TRUE(SAVinSaveSet(gSave.iSChrSet, 79));
    EXPECT_EQ(gSave.iChrSetCount, 80);  // a number set twice takes two entries
    // Resetting 7 removes all its duplicates at once, and -1 empties the whole list.
    run("IChrReset 7\nISChrReset -1\nISSurfSet 3\n");
    EXPECT_EQ(gSave.iChrSetCount, 0);
    EXPECT_EQ(gSave.iSChrSetCount, 0);
    EXPECT_TRUE(SAVinSaveSet(gSave.iSSurfSet, 3));
}
