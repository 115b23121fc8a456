// The popup menus' queue operations and request handling, called directly.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ex_menus.h"
#include "engine/frame_driver.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_state.h"
#include "platform/input/cursor.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "engine/engine_state.h"

namespace {

// Copies just the live part of the request array, its first `count` entries, so a comparison
// checks order and length together and ignores what lies past the count.
std::vector<int32_t> queue() {
    return {gEngine.exMenus.queue.req, gEngine.exMenus.queue.req + gEngine.exMenus.queue.count};
}

// The value goes in by address because the queue call takes a pointer. It points at this
// function's own parameter, so a caller sees the returned number and nothing written back through
// the pointer.
int32_t op(int32_t code, int32_t menu, int32_t position, int32_t value = 0) {
    return SYSexCmdQueue(code, menu, position, &value);
}

// Requests: action in the low byte, menu in the next.
constexpr int32_t r(int32_t menu, int32_t action) { return menu << 8 | action; }

// Each row runs one operation on a fresh copy of the same four-request queue and checks both the
// returned number and the whole queue afterwards. The two menus' requests alternate, so a position
// counted over the whole queue gives a different answer from one counted within a menu.
TEST(ExMenuQueue, OperationsOnAMenusRequests) {
    struct Case {
        const char* name;
        int32_t code, menu, position, value;
        int32_t result;
        std::vector<int32_t> after;
    };
    // Start: menu 1 has 11, 12; menu 2 has 21, 22.
    const std::vector<int32_t> start = {r(1, 11), r(2, 21), r(1, 12), r(2, 22)};
    // A position counts within the named menu's own requests: position 1 of menu 1 is r(1, 12),
    // which stands at index 2 of the queue. Code 19 with that position therefore inserts at index
    // 2, between r(2, 21) and r(1, 12).
    const Case cases[] = {
        {"16 removes the menu's requests", 16, 1, 0, 0, 2, {r(2, 21), r(2, 22)}},
        {"16 with menu -1 removes all", 16, -1, 0, 0, 4, {}},
        {"17 counts the menu's", 17, 2, 0, 0, 2, start},
        {"17 with menu -1 counts all", 17, -1, 0, 0, 4, start},
        {"18 the menu's second", 18, 1, 1, 0, r(1, 12), start},
        {"18 -1 is the first", 18, 2, -1, 0, r(2, 21), start},
        {"18 past the last", 18, 2, 2, 0, -1, start},
        {"19 before the menu's second", 19, 1, 1, r(1, 5), 1, {r(1, 11), r(2, 21), r(1, 5), r(1, 12), r(2, 22)}},
        {"19 before its first", 19, 2, 0, r(2, 5), 1, {r(1, 11), r(2, 5), r(2, 21), r(1, 12), r(2, 22)}},
        {"19 past its last goes to the end", 19, 1, 2, r(1, 5), 1, {r(1, 11), r(2, 21), r(1, 12), r(2, 22), r(1, 5)}},
        {"19 menu -1, position -1: the front",
         19,
         -1,
         -1,
         r(3, 1),
         1,
         {r(3, 1), r(1, 11), r(2, 21), r(1, 12), r(2, 22)}},
        {"19 position -1 of a menu names none of its requests: the end",
         19,
         2,
         -1,
         r(2, 10),
         1,
         {r(1, 11), r(2, 21), r(1, 12), r(2, 22), r(2, 10)}},
        {"20 replaces", 20, 2, 1, r(2, 9), 1, {r(1, 11), r(2, 21), r(1, 12), r(2, 9)}},
        {"20 position -1 changes nothing", 20, 2, -1, r(2, 9), 0, start},
        {"20 menu -1, position -1 changes nothing", 20, -1, -1, r(2, 9), 0, start},
        {"20 past the last changes nothing", 20, 2, 5, r(2, 9), 0, start},
        {"21 removes the menu's second", 21, 1, 1, 0, 1, {r(1, 11), r(2, 21), r(2, 22)}},
        {"21 -1 removes the first", 21, 2, -1, 0, 1, {r(1, 11), r(1, 12), r(2, 22)}},
        {"21 past the last", 21, 1, 3, 0, 0, start},
        {"a menu above 15 does nothing", 16, 16, 0, 0, 0, start},
        {"an unknown code does nothing", 22, 1, 0, 0, 0, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gEngine.exMenus = {};
        // Menu -1 with a position past the last request appends, so the loop rebuilds the start in
        // its own order.
        for (int32_t q : start) op(19, -1, 99, q);
        // Stops here if the set-up failed, since the row's expected results hold for this start
        // alone.
        ASSERT_EQ(queue(), start);
        EXPECT_EQ(op(c.code, c.menu, c.position, c.value), c.result);
        EXPECT_EQ(queue(), c.after);
    }
}

// The queue holds 16 requests. A further insertion still goes in at its place and the count stays
// at 16, so what is lost is the request at the tail.
TEST(ExMenuQueue, AFullQueueDropsItsLastRequest) {
    gEngine.exMenus = {};
    for (int32_t i = 0; i < 16; ++i) op(19, -1, 99, r(1, i));
    op(19, -1, -1, r(2, 7));  // at the front: request 15 falls off the end
    std::vector<int32_t> want = {r(2, 7)};
    for (int32_t i = 0; i < 15; ++i) want.push_back(r(1, i));
    EXPECT_EQ(queue(), want);
    op(19, -1, 99, r(2, 8));  // at the end of a full queue: it replaces the last
    want.back() = r(2, 8);
    EXPECT_EQ(queue(), want);
}

// Code 1 writes a block of 32 words into a menu's record and code 2 reads one word of a block. The
// position is the block number, 0 to 15, and block 15 starts at word 15 * 32 = 480.
TEST(ExMenuQueue, BlocksAreReadAndWrittenOnlyInsideTheRecord) {
    gEngine.exMenus = {};
    int32_t block[32];
    for (int32_t i = 0; i < 32; ++i) block[i] = 100 + i;
    SYSexCmdQueue(1, 3, 15, block);
    EXPECT_EQ(gEngine.exMenus.menus[3].w[480], 100);
    // For code 2 the value is the word's index inside the block: index 31 of block 15 is word 511,
    // which was written as 100 + 31 = 131.
    EXPECT_EQ(op(2, 3, 15, 31), 131);
    // Menus 16 and -1, then blocks 16 and -1, lie just outside the valid ranges and must write
    // nothing.
    SYSexCmdQueue(1, 16, 0, block);
    SYSexCmdQueue(1, -1, 0, block);
    SYSexCmdQueue(1, 3, 16, block);
    SYSexCmdQueue(1, 3, -1, block);
    EXPECT_EQ(op(2, 3, 16, 0), 0);
    EXPECT_EQ(op(2, 3, 15, 32), 0);
    int32_t set = 0;
    // The block's values, 100 to 131, are all nonzero, so counting nonzero words over every menu
    // finds a stray write wherever it landed. Exactly the 32 words of the one valid write may
    // remain.
    for (const ExCmdMenu& m : gEngine.exMenus.menus)
        for (int32_t w : m.w) set += w != 0;
    EXPECT_EQ(set, 32);
    // Code 0 clears the records of all menus, whichever menu is named: menu 0 is passed here and
    // menu 3's word goes back to 0. It needs no block, so null is accepted.
    SYSexCmdQueue(0, 0, 0, nullptr);
    EXPECT_EQ(gEngine.exMenus.menus[3].w[480], 0);
}

// Action 241 is the quit. It sets variable 10, copies word 480 of menu 15 to the exit voice
// unchanged, and puts a close request for each open menu at the front of the queue.
TEST(ExMenuRequests, QuitRecordsTheExitVoiceAndClosesTheMenusHighestFirst) {
    gEngine.exMenus = {};
    SCRsetVar(10, 0);
    gEngine.exitVoiceGroup = 0;
    gEngine.exMenus.menus[15].w[480] = 305;
    // Open flags only (no characters): menus 2 and 9 are open.
    gEngine.exMenus.menus[2].w[0] = int32_t(0xC0000000u);
    gEngine.exMenus.menus[9].w[0] = int32_t(0xC0000000u);
    // Queued at the front so that the quit is the first request handled.
    op(19, -1, -1, r(1, 241));
    op(19, 1, 5, r(1, 77));  // the menu's next request stays after the closes
    // Stop processing after the quit by hand: look at the queue the quit leaves.
    gEngine.exMenus.menus[1].w[0] = int32_t(0x81000000u);
    SYSrunExCmd();
    EXPECT_EQ(SCRgetVar(10), 1);
    EXPECT_EQ(gEngine.exitVoiceGroup, 305);
    // Menu 9's close comes before menu 2's. Menu 1 lacks the open bit 0x40000000, so it gets no
    // close of its own.
    EXPECT_EQ(queue(), (std::vector<int32_t>{r(9, 0), r(2, 0), r(1, 77)}));
    SYSrunExCmd();
    EXPECT_EQ(gEngine.exMenus.menus[9].w[0] & 0x40000000, 0);
    EXPECT_EQ(gEngine.exMenus.menus[2].w[0] & 0x40000000, 0);
    SCRsetVar(10, 0);
    gEngine.exitVoiceGroup = 0;
}

// Such requests can be queued, but running them takes them off without effect. The second carries
// the quit action 241, yet variable 10 stays 0.
TEST(ExMenuRequests, RequestsOfMenusAboveFifteenDoNothing) {
    gEngine.exMenus = {};
    SCRsetVar(10, 0);
    op(19, -1, 99, r(16, 255));
    op(19, -1, 99, r(200, 241));
    op(19, -1, 99, r(16, 1));
    EXPECT_EQ(SYSrunExCmd(), 0);
    EXPECT_EQ(SCRgetVar(10), 0);
    EXPECT_EQ(gEngine.exMenus.queue.count, 0);
}

// Three bits of a menu's word 0 matter here: 0x80000000 defined, 0x40000000 open and 0x2000000
// modal. The run returns 1 while a menu that has all three holds the game.
TEST(ExMenuRequests, AnUndefinedMenuOpensButIsNotRun) {
    gEngine.exMenus = {};
    // Modal but not defined: it opens, and being never run it holds nothing.
    gEngine.exMenus.menus[5].w[0] = int32_t(0x2000000u);
    gEngine.exMenus.menus[5].w[34] = 1200;  // its frame character
    op(19, -1, 99, r(5, 1));
    EXPECT_EQ(SYSrunExCmd(), 0);
    EXPECT_EQ(uint32_t(gEngine.exMenus.menus[5].w[0]) & 0x40000000u, 0x40000000u);
    EXPECT_EQ(gEngine.exMenus.queue.count, 0);
    // Defined, the same menu holds the game.
    gEngine.exMenus.menus[5].w[0] |= int32_t(0x80000000u);
    // No request is queued at this point, so the 1 comes from the menu already being open.
    EXPECT_EQ(SYSrunExCmd(), 1);
    op(19, -1, 99, r(5, 0));
    SYSrunExCmd();
    EXPECT_EQ(uint32_t(gEngine.exMenus.menus[5].w[0]) & 0x40000000u, 0u);
}

TEST(ExMenuRequests, ClosingClearsOnlyTheOpenFlag) {
    gEngine.exMenus = {};
    gPlatform.cursorShown = 1;
    gGraphics.draw.overlayHidden = 1;
    gEngine.exMenus.menus[6].w[0] = int32_t(0x80000000u);
    gEngine.exMenus.menus[6].w[34] = 1200;
    op(19, -1, 99, r(6, 1));
    SYSrunExCmd();
    ASSERT_EQ(uint32_t(gEngine.exMenus.menus[6].w[0]), 0xC0000A00u);  // open, with what it saved
    // Both values are changed while the menu is open, so the 1s found after the close can only
    // come from what the opening stored in word 0.
    gPlatform.cursorShown = 0;
    gGraphics.draw.overlayHidden = 0;
    op(19, -1, 99, r(6, 0));
    SYSrunExCmd();
    EXPECT_EQ(uint32_t(gEngine.exMenus.menus[6].w[0]), 0x80000A00u);  // the saved bits stay
    EXPECT_EQ(gPlatform.cursorShown, 1);
    EXPECT_EQ(gGraphics.draw.overlayHidden, 1);
    gPlatform.cursorShown = 0;
    gGraphics.draw.overlayHidden = 0;
}

// Counting, reading and removing compare the menu byte alone, without the limit of 15: r(20, 5) is
// 20 * 256 + 5 = 0x1405.
TEST(ExMenuQueue, RequestsOfMenusAboveFifteenAreCountedAndRead) {
    gEngine.exMenus = {};
    op(19, -1, 99, r(2, 1));
    op(19, -1, 99, r(20, 5));
    op(19, -1, 99, r(20, 6));
    EXPECT_EQ(op(17, 20, 0), 2);
    EXPECT_EQ(op(18, 20, 0), 0x1405);
    EXPECT_EQ(op(18, 20, 1), 0x1406);
    EXPECT_EQ(op(21, 20, 0), 1);
    EXPECT_EQ(queue(), (std::vector<int32_t>{r(2, 1), r(20, 6)}));
    EXPECT_EQ(op(17, 300, 0), 0);  // no request carries a menu byte that large
}

TEST(ExMenuVoices, ValuesDecodeAsEveryVoiceValueDoes) {
    struct Case {
        int32_t value, globalEntry;
        bool plays;
        int32_t group, entry;
    };
    // The value 100 is the lowest that carries its own entry: 100 mod 100 gives group 0 and 100 /
    // 100 gives entry 1.
    const Case cases[] = {
        {0, 0, false, 0, 0},                           // none
        {305, 0, true, 5, 3},                          // from 100 up: group = value mod 100, entry = value / 100
        {1207, 1, true, 7, 12},                        // whatever global value 27 says
        {100, 0, true, 0, 1},   {12, 4, true, 12, 4},  // a group: the entry from global value 27
        {12, 1, true, 12, -1},                         // 1 there: a weighted random pick
        {-12, 1, true, 12, -3},                        // negative: the last voice of any group, the sign turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SAVsetGlobalValue(kGlobalValueVoiceEntry, c.globalEntry);
        int32_t group = 0, entry = 0;
        EXPECT_EQ(SYSdecodeMenuVoice(c.value, group, entry), c.plays);
        // Group and entry are compared only for a value that plays; for 0 the return value alone
        // is checked.
        if (c.plays) {
            EXPECT_EQ(group, c.group);
            EXPECT_EQ(entry, c.entry);
        }
    }
    // The global value outlives the test, so it is put back to 0 for those that follow.
    SAVsetGlobalValue(kGlobalValueVoiceEntry, 0);
}

}  // namespace
