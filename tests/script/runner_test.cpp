// The task runner end to end: sources in a scratch game folder, run frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/work_meter.h"
#include "script/args.h"
#include "script/call_stack.h"
#include "script/data_table_pool.h"
#include "script/decoded.h"
#include "script/flow.h"
#include "script/handlers.h"
#include "script_fixture.h"
#include "script/script_state.h"
#include "testkit/idle_loop.h"

namespace {

using Runner = ScriptVm;

using testkit::kIdle;
// The main task starts at its module's first label.
std::string main(const std::string& body) { return ":start\n" + body; }

TEST_F(Runner, LoopsAndConditions) {
    source("_system.gks", main(std::string("@1 = 0\n:loop\n@1 = @1 + 1\nIf @1 < 10 \"loop\"\n@2 = 99\n") + kIdle));
    EXPECT_EQ(frames(3), 3);
    EXPECT_FALSE(ended);
    EXPECT_EQ(var(1), 10);
    EXPECT_EQ(var(2), 99);
}

TEST_F(Runner, WaitYieldsItsFrames) {
    source("_system.gks", main(std::string("@1 = 1\nWait 2\n@2 = 1\nWait 0\n@3 = 1\nWait -1\n") + kIdle));
    frames(1);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(2), 0);
    frames(1);
    EXPECT_EQ(var(2), 0);
    frames(1);
    EXPECT_EQ(var(2), 1);
    EXPECT_EQ(var(3), 1);  // Wait 0 does not wait
}

TEST_F(Runner, TheEndOfTheMainModuleEndsTheGame) {
    source("_system.gks", "@1 = 1\n");
    EXPECT_EQ(frames(5), 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(var(1), 1);
}

TEST_F(Runner, CallsAndReturnsAcrossModules) {
    source("_system.gks", main(std::string("Call \"local\"\n@1 = @1 + 1\nExtCall \"sub\" \"f\"\n@5 = @5 + 1\n") +
                               kIdle + ":local\n@3 = 3\nReturn\n"));
    source("sub.gks", ":f\n@4 = 7\nReturn\n");
    frames(2);
    EXPECT_EQ(var(3), 3);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(4), 7);
    EXPECT_EQ(var(5), 1);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);
    EXPECT_FALSE(ended);
}

TEST_F(Runner, ReturnAfterTheCallerWasEvictedAndReloaded) {
    source("_system.gks", main(std::string("@1 = 1\nExtCall \"sub\" \"f\"\n@5 = @5 + 1\n") + kIdle));
    source("sub.gks", ":f\nWait 1\nReturn\n");
    frames(1);  // now waiting inside sub
    const int32_t old = SCRfindLoadedScript(-1, "_system.gks");
    ASSERT_NE(old, 0);
    SCRfreeSlot(old);
    source("filler.gks", "Wait 1\n");
    ASSERT_EQ(SCRloadScript(-1, "filler.gks"), old);  // takes the freed slot
    frames(2);
    const int32_t now = SCRfindLoadedScript(-1, "_system.gks");
    EXPECT_NE(now, 0);
    EXPECT_NE(now, old);
    EXPECT_EQ(var(5), 1);
    EXPECT_EQ(var(1), 1);  // resumed after the call, not from the start
    EXPECT_FALSE(ended);
}

TEST_F(Runner, ACallFromAModuleWithALongNameReturnsToIt) {
    const std::string longName = "a_module_name_of_30_characters.gks";  // 34 with the extension
    source("_system.gks", main(std::string("Connect \"a_module_name_of_30_characters\"\n")));
    source(longName, main(std::string("Call \"f\"\n@1 = @1 + 1\n") + kIdle + ":f\n@2 = 2\nReturn\n"));
    frames(2);
    EXPECT_EQ(var(2), 2);
    EXPECT_EQ(var(1), 1);
    EXPECT_FALSE(ended);
}

TEST_F(Runner, CallStackOverflowEndsTheGame) {
    source("_system.gks", ":r\n@1 = @1 + 1\nCall \"r\"\n");
    frames(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(var(1), 33);  // 32 nested calls work, the 33rd does not
    EXPECT_EQ(boxes(), std::vector<std::string>{"Call stack over.\n"});
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 32);
}

TEST_F(Runner, ReturnOnAnEmptyStackEndsTheGame) {
    source("_system.gks", main(std::string("Return\n@1 = 1\n") + kIdle));
    frames(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Call stack under.\n"});
}

TEST_F(Runner, MissingLabelsAndModulesShowTheirBoxAndGoOn) {
    source("_system.gks",
           main(std::string("Jump \"nowhere\"\n@1 = 1\nCall \"nowhere\"\n@2 = 1\nExtJump \"nofile\" \"x\"\n@3 = 1\n"
                            "ExtCall \"nofile\" \"x\"\n@4 = 1\nCallSub \"nowhere\" 2100 5\n@6 = 1\n") +
                kIdle));
    frames(2);
    EXPECT_FALSE(ended);
    EXPECT_EQ(var(1) + var(2) + var(3) + var(4) + var(6), 5);
    EXPECT_EQ(var(2100), 5);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Label nowhere not found.\n", "Label nowhere not found.\n",
                                                 "ExtLabel file not found.\n", "ExtLabel file not found.\n",
                                                 "Label nowhere not found.\n"}));
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 0);  // nothing pushed for the failed calls
}

TEST_F(Runner, CallSubStoresValuesAndAFullStackPushesNothing) {
    source("_system.gks",
           main(std::string("CallSub \"f\" 3000 4 5 6\n") + kIdle + ":f\n@7 = @3000 + @3001 + @3002\nReturn\n"));
    frames(1);
    EXPECT_EQ(var(7), 15);
    // On a full stack only the debug output hears of it.
    gScript.callDepth[kMainCallSlot] = 32;
    source("full.gks",
           std::string("CallSub \"f\" 3000 1\nCallPush \"full\" 0\n@8 = 1\n") + kIdle + ":f\n@9 = 1\nReturn\n");
    const int32_t s = SCRloadScript(-1, "full.gks");
    CharRec* m = SCRcharAt(kMainTask);
    m->moduleSlot = s;
    m->pc = 1;
    frames(1);
    EXPECT_EQ(var(8), 1);
    EXPECT_EQ(var(9), 0);
    EXPECT_EQ(gScript.callDepth[kMainCallSlot], 32);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Runner, CallPopPushAndLabels) {
    // After an operand "-" subtracts and "@" is not known: such arguments follow a comma.
    source("_system.gks",
           main(std::string("GetLabel \"back\" 200 10\nCallPush \"_system\", @10\nCallPop -1, 11, -1, 12\n"
                            "CallPop 0 13\nReturn\n@1 = 1\n") +
                kIdle + ":back\n@2 = 2\nCallPop 5 14\n" + kIdle));
    frames(1);
    EXPECT_EQ(var(11), 1);        // depth, nothing popped
    EXPECT_EQ(var(12), var(10));  // the most recent frame's offset
    EXPECT_EQ(var(13), 1);
    EXPECT_EQ(SCRvarString(200), "_system.gks");
    EXPECT_EQ(var(1), 0);  // Return went to "back"
    EXPECT_EQ(var(2), 2);
    EXPECT_EQ(var(14), 0);
}

TEST_F(Runner, ForcedJumpsMoveTheMainTaskOnce) {
    source("_system.gks",
           main(std::string("ForceJump 1 3, -1, \"other.gks\" \"go\" 4 0 0 0 0 0 0 0 0 0\nForceJump 0 3\n") + kIdle));
    source("other.gks", std::string(":go\n@7 = @7 + 1\n") + kIdle);
    frames(1);
    EXPECT_EQ(gScript.requests & 4u, 4u);
    frames(3);
    EXPECT_EQ(var(7), 1);
    EXPECT_EQ(gScript.requests & 4u, 0u);
    EXPECT_EQ(SCRcharAt(kMainTask)->moduleSlot, SCRfindLoadedScript(-1, "other.gks"));
    // A forced jump to a module that cannot be loaded changes nothing and is not retried.
    gScript.forceJumps[2] = {};
    gScript.forceJumps[2].task = kMainTask;
    gScript.forceJumps[2].mask = 8;
    std::strcpy(gScript.forceJumps[2].file, "missing.gks");
    gScript.requests |= 8;
    frames(2);
    EXPECT_EQ(gScript.requests & 8u, 0u);
    EXPECT_FALSE(ended);
    EXPECT_EQ(boxes(), std::vector<std::string>{"ExtLabel file not found.\n"});
}

TEST_F(Runner, ReservedJumpAndCallRunAtWaitR) {
    source("_system.gks",
           ":start\nReserveJump 2, -1, \"other\" \"sub\"\nReserveJump 2, -1, \"other\" \"sub2\"\nWaitR 5\n@8 = 1\n"
           "ReserveJump 1, -1, \"other\" \"go\"\nWaitR 1\n@1 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    source("other.gks", ":sub\n@9 = 1\nReturn\n:sub2\n@10 = 1\nReturn\n:go\n@11 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    frames(2);
    EXPECT_EQ(var(9), 0);   // the second reservation replaced the first
    EXPECT_EQ(var(10), 1);  // the call came back after WaitR
    EXPECT_EQ(var(8), 1);
    EXPECT_EQ(var(11), 1);
    EXPECT_EQ(var(1), 0);
}

TEST_F(Runner, ExtJumpClearsTheRecordAndCancelledReservationsDoNothing) {
    source("_system.gks", main(std::string("ReserveJump 1, -1, \"other\" \"go\"\nReserveJump 0, -2\nWaitR 1\n@1 = 1\n"
                                           "ExtJump \"other.gks\" \"go\"\n@2 = 1\n") +
                               kIdle));
    source("other.gks", std::string(":go\n@3 = @3 + 1\n") + kIdle);
    ASSERT_TRUE(SCRloadMainScript("_system.gks"));
    loaded = true;
    SCRcharAt(kMainTask)->x = 5;
    SCRcharAt(kMainTask)->work[2] = 9;
    frames(3);
    EXPECT_EQ(var(1), 1);  // WaitR only waited
    EXPECT_EQ(var(2), 0);
    EXPECT_EQ(var(3), 1);
    EXPECT_EQ(SCRcharAt(kMainTask)->x, 0);
    EXPECT_EQ(SCRcharAt(kMainTask)->work[2], 0);
    EXPECT_EQ(SCRcharAt(kMainTask)->alpha, 0);  // every field, not the creation defaults
}

// Stand-ins for the character commands, built on the task functions.
void stubCAnime(ArgCursor& c) {
    int32_t n = -1;
    char label[256] = {};
    SCRgetInt(c, n);
    SCRgetStr(c, label);
    if (!SCRcharAt(n)) SCRcharAlloc(n);
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, true);
    if (ip >= 0) SCRstartChar(n, SCRslot(gScript.curModuleSlot)->path.c_str(), ip + 1);
}
void stubCAStop(ArgCursor& c) {
    int32_t n = -1, self = -1;
    SCRgetInt(c, n);
    SCRgetInt(c, self);
    SCRstopChar(n);
    if (self == 1 && gScript.curTaskNo < kMainTask && (n == -1 || n == gScript.curTaskNo))
        gScript.vmFlags |= kVmStopped;
}

TEST_F(Runner, CharacterTasksStartRunAndStop) {
    SCRbindHandler("CAnime", stubCAnime);
    SCRbindHandler("CAStop", stubCAStop);
    source(
        "_system.gks",
        main(std::string("CAnime 3 \"anim\"\nCAnime 4 \"quitter\"\nCAnime 5 \"counter\"\nWait 4\nCAStop 3\n") + kIdle +
             ":anim\n@20 = @20 + 1\n@@0 = @@0 + 1\nWait 1\nJump \"anim\"\n"
             ":quitter\n@22 = 1\nCAStop 4 1\n@23 = 1\n"
             ":counter\n@21 = @21 + 1\nWait 1\nJump \"counter\"\n"));
    frames(1);
    // 4 stopped itself; 5 moved into its list position and still ran this frame.
    EXPECT_EQ(var(22), 1);
    EXPECT_EQ(var(23), 0);
    EXPECT_EQ(var(21), 1);
    EXPECT_EQ(gScript.taskCount, 2);
    frames(9);
    EXPECT_EQ(var(20), 4);  // ran while the main task's Wait 4 let four frames pass
    EXPECT_EQ(SCRgetLocal(3, 0), 4);
    EXPECT_EQ(var(21), 10);
    EXPECT_EQ(gScript.taskCount, 1);
    EXPECT_EQ(SCRcharAt(3)->pc, 0);
}

TEST_F(Runner, ACharacterTaskAtTheEndOfItsModuleStops) {
    SCRbindHandler("CAnime", stubCAnime);
    source("_system.gks", main(std::string("CAnime 7 \"once\"\n") + kIdle + ":once\n@30 = @30 + 1\n"));
    frames(3);
    EXPECT_EQ(var(30), 1);
    EXPECT_EQ(gScript.taskCount, 0);
    EXPECT_FALSE(ended);
}

TEST_F(Runner, ConnectFromACharacterTaskMovesTheMainTask) {
    SCRbindHandler("CAnime", stubCAnime);
    source("_system.gks", main(std::string("CAnime 2 \"c\"\n") + kIdle +
                               ":c\nConnect \"next\"\n@31 = 1\n:cidle\nWait 1\nJump \"cidle\"\n"));
    source("next.gks", main(std::string("@32 = 1\n") + kIdle));
    frames(3);
    EXPECT_EQ(var(31), 1);  // the character went on
    EXPECT_EQ(var(32), 1);  // the main task runs next.gks
}

TEST_F(Runner, APassThatNeverWaitsMeetsTheBoundAtTheFirstJumpPastItsWork) {
    SCRbindHandler("CAnime", stubCAnime);
    // Each turn is four commands (+ = ; Jump: the jump leaves before its own ;); the run ends
    // at the first jump once the bound's work has run, never in the middle of a statement. A
    // label looked up by its name (CAnime's, each jump's first) counts as kLabelLookup
    // commands, and CAnime, run by its handler, as kCommand more.
    source("_system.gks", main(std::string("CAnime 3 \"spin2\"\n@1 = 0\n:spin\n@1 = @1 + 1\nJump \"spin\"\n") +
                               ":spin2\n@2 = @2 + 1\nJump \"spin2\"\n"));
    constexpr int32_t kBudget = 10000;
    constexpr int32_t kLookup = int32_t(work::kLabelLookup);
    gScript.runawayBound = kBudget;
    EXPECT_EQ(frames(1), 1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(gScript.runaway.met);
    constexpr int32_t kBefore = 4 + int32_t(work::kCommand) + 2 * kLookup;  // commands and look-ups
    EXPECT_EQ(var(1), (kBudget - kBefore) / 4);
    // The bound is the frame's: the character task never ran.
    EXPECT_EQ(var(2), 0);
    EXPECT_EQ(gScript.argStack.depth, 0);
    gScript.runawayBound = 0;
}

void wrappedIf(ArgCursor& c) { CmdIf(c); }

TEST_F(Runner, TheBoundCountsTheSameWhetherTheLoopRunsOperatorsItselfOrThroughHandlers) {
    // Five commands a turn (+ = ; > If); the first If resolves its label, the later ones jump
    // on their own, unless If is bound to a stand-in.
    source("_system.gks", main("@1 = 0\n:spin\n@1 = @1 + 1\nIf @1 > 0 \"spin\"\n"));
    for (const bool wrapped : {false, true}) {
        SCRvmExit();
        SCRvmInit();
        if (wrapped) SCRbindHandler(kScrIf, wrappedIf);
        loaded = false;
        gScript.vars.fill(0);
        gScript.runawayBound = 1000;
        frames(1);
        // 2 commands and the first If's look-up of its label, then the turns up to the jump
        EXPECT_EQ(var(1), (1000 - 2 - work::kLabelLookup) / 5) << wrapped;
        EXPECT_TRUE(gScript.runaway.met) << wrapped;
        EXPECT_EQ(gScript.argStack.depth, 0) << wrapped;
    }
    gScript.runawayBound = 0;
}

TEST_F(Runner, AStartAgainKeepsTheEnginesVariablesAndNothingElseOfTheLastGame) {
    SCRvmExit();
    SCRsetVar(kVarTextCode, 2);  // the engine sets its variables before the start
    ASSERT_NE(TBLreplace(3, 16), nullptr);
    SCRsetLocal(kMainTask, 5, 7);
    gScript.switchValue = 9;
    SCRvmInit();
    EXPECT_EQ(SCRgetVar(kVarTextCode), 2);
    EXPECT_EQ(TBLslot(3)->size, 0u);
    EXPECT_EQ(TBLslot(3)->data(), nullptr);
    EXPECT_EQ(SCRgetLocal(kMainTask, 5), 0);
    EXPECT_EQ(gScript.switchValue, 0);
}

TEST_F(Runner, ALongButFinitePassIsNotCut) {
    source("_system.gks", main(std::string("@1 = 0\n:loop\n@1 = @1 + 1\nIf @1 < 100000 \"loop\"\n") + kIdle));
    EXPECT_EQ(frames(1), 1);
    EXPECT_FALSE(gScript.runaway.met);
    EXPECT_EQ(var(1), 100000);
}

// A clock that runs by itself, as a window's does: each reading is a millisecond after the
// one before, however long the work between them took.
class TickingClock final : public host::Clock {
public:
    double nowMs() override { return double(++readings); }
    void sleepMs(int32_t) override {}
    void idle() override {}
    int readings = 0;
};

TEST_F(Runner, OnAClockThatRunsByItselfThePassIsNeverCutAndTheClockNeverRead) {
    source("_system.gks",
           main("@1 = 0\n:spin\n@1 = @1 + 1\nDebugS 1\nIf @1 < 2000000 \"spin\"\n@2 = 1\n" + std::string(kIdle)));
    auto ticking = std::make_unique<TickingClock>();
    TickingClock& clock = *ticking;
    std::unique_ptr<host::Clock> own = std::exchange(hh->clock, std::move(ticking));
    struct Restore {
        host::HeadlessHost* h;
        std::unique_ptr<host::Clock>& c;
        ~Restore() { h->clock = std::move(c); }
    } restore{hh, own};
    // Two million turns with a command run by its handler each: work past forty frames' cut of
    // old, in one pass, the clock never looked at.
    EXPECT_EQ(frames(1), 1);
    EXPECT_FALSE(ended);
    EXPECT_EQ(var(1), 2000000);
    EXPECT_EQ(var(2), 1);
    EXPECT_EQ(clock.readings, 0);
}

// A command that does the work of a thousand plain ones (as a file look-up does).
void costlyCommand(ArgCursor&) { work::charge(1000); }

TEST_F(Runner, WhatACommandChargesCountsAgainstTheBoundWithItsCount) {
    SCRbindHandler("DebugS", costlyCommand);
    // Six commands a turn (DebugS ; + = ; Jump), DebugS's call and its charge.
    source("_system.gks", main("@1 = 0\n:spin\nDebugS 1\n@1 = @1 + 1\nJump \"spin\"\n"));
    constexpr int32_t kBudget = 100000;
    constexpr int32_t kTurn = 6 + int32_t(work::kCommand) + 1000;
    gScript.runawayBound = kBudget;
    EXPECT_EQ(frames(1), 1);
    EXPECT_TRUE(gScript.runaway.met);
    EXPECT_GE(var(1), kBudget / kTurn - 1);
    EXPECT_LE(var(1), kBudget / kTurn + 1);
    gScript.runawayBound = 0;
}

// A command that charges as much as one may.
void hugeCommand(ArgCursor&) { work::charge(int64_t(1) << 40); }

TEST_F(Runner, CostlyCommandsInARowNeverWrapTheCount) {
    SCRbindHandler("DebugS", hugeCommand);
    source("_system.gks", main("@1 = 0\n:spin\nDebugS 1\nDebugS 2\nDebugS 3\nDebugS 4\n@1 = @1 + 1\nJump \"spin\"\n"));
    gScript.runawayBound = kScrRunawayBoundDefault;
    EXPECT_EQ(frames(1), 1);
    EXPECT_TRUE(gScript.runaway.met);
    // Ended at a jump: each turn's count is held at 2^30 below its chunk, never wrapping.
    EXPECT_GE(var(1), int32_t(kScrRunawayBoundDefault / (int64_t(1) << 31)));
    EXPECT_LE(var(1), int32_t(kScrRunawayBoundDefault / (int64_t(1) << 30) + 1));
    gScript.runawayBound = 0;
}

// A command as costly as reading a save file.
void veryCostlyCommand(ArgCursor&) { work::charge(100000); }

TEST_F(Runner, OnAClockThatRunsByItselfCostlyCommandsReadNoClock) {
    SCRbindHandler("DebugS", veryCostlyCommand);
    source("_system.gks", main("@1 = 0\n:spin\nDebugS 1\n@1 = @1 + 1\nIf @1 < 1000 \"spin\"\n" + std::string(kIdle)));
    auto ticking = std::make_unique<TickingClock>();
    TickingClock& clock = *ticking;
    std::unique_ptr<host::Clock> own = std::exchange(hh->clock, std::move(ticking));
    struct Restore {
        host::HeadlessHost* h;
        std::unique_ptr<host::Clock>& c;
        ~Restore() { h->clock = std::move(c); }
    } restore{hh, own};
    // A thousand turns of a save file's work each, two frames' cut of old: one pass, no reading.
    EXPECT_EQ(frames(1), 1);
    EXPECT_EQ(var(1), 1000);
    EXPECT_EQ(clock.readings, 0);
}

int gRepeats = 0;
int gArgsSeen = 0;
void stubRepeat(ArgCursor& c) {
    int32_t v = -1;
    if (SCRhasArg(c)) ++gArgsSeen;
    SCRgetInt(c, v);
    if (++gRepeats < 3) gScript.vmFlags |= kVmRepeat;
}

TEST_F(Runner, RepeatedStatementsRunAgainAtOnceAndNeverUnderflow) {
    gRepeats = gArgsSeen = 0;
    SCRbindHandler("DebugS", stubRepeat);
    // The operand was computed by + on the same line: the repeats find nothing below them.
    source("_system.gks", main(std::string("DebugS @1 + 5\n@2 = 1\n") + kIdle));
    frames(1);
    EXPECT_EQ(gRepeats, 3);
    EXPECT_EQ(gArgsSeen, 1);
    EXPECT_EQ(gScript.argStack.depth, 0);
    EXPECT_EQ(var(2), 1);
}

// A pass that never waits is never cut when there is a bound: it runs on until its work, over
// all the frame's tasks, meets the bound; the task stops with an abort (the run ends), naming
// the file, line and statement it looped on, and a second run stops at the same turn.
TEST_F(Runner, APassThatNeverWaitsRunsOnToTheBoundAndNamesTheStatementItLoopsOn) {
    struct Case {
        const char* name;
        std::string body;
        int line;
        const char* statement;
    };
    const Case cases[] = {
        {"a jump", "@1 = 0\n:spin\n@1 = @1 + 1\nJump \"spin\"\n", 5, "Jump \"spin\""},
        {"an If", "@1 = 0\n:spin\n@1 = @1 + 1\nIf @1 > 0 \"spin\"\n", 5, "If @1 > 0 \"spin\""},
        {"a command run by its handler", "@1 = 0\n:spin\n@1 = @1 + 1\nMdlLoad 1, 2\nJump \"spin\"\n", 6,
         "Jump \"spin\""},
        {"a character's task", std::string("CAnime 3 \"spin\"\n") + kIdle + ":spin\n@1 = @1 + 1\nJump \"spin\"\n", 8,
         "Jump \"spin\""},
    };
    constexpr int64_t kBound = 3 * 1000 * 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.body);
        int32_t turns = -1;
        for (int run = 0; run < 2; ++run) {
            SCRvmExit();
            SCRvmInit();
            SCRbindHandler("CAnime", stubCAnime);
            loaded = false;
            gScript.vars.fill(0);
            gScript.runawayBound = kBound;
            EXPECT_EQ(frames(1), 1);
            EXPECT_TRUE(ended);
            EXPECT_TRUE(gScript.runaway.met);
            EXPECT_GE(gScript.runaway.work, kBound);
            EXPECT_LT(gScript.runaway.work, kBound + 2 * int64_t(work::kCommand) + 64);
            EXPECT_EQ(gScript.runaway.where, name + ":" + std::to_string(c.line));
            EXPECT_EQ(gScript.runaway.statement, c.statement);
            // The loop ran on through the whole bound in its one pass.
            EXPECT_GT(var(1), int32_t(kBound / (8 + 2 * int64_t(work::kCommand))));
            if (run == 1) {
                EXPECT_EQ(var(1), turns);
            }
            turns = var(1);
        }
    }
    gScript.runawayBound = 0;
}

// Without a bound (a window) the same loops run on: a long but finite pass ends by itself.
TEST_F(Runner, WithoutABoundALongPassRunsToItsEnd) {
    script(std::string("@1 = 0\n:loop\n@1 = @1 + 1\nIf @1 < 3000000 \"loop\"\n@2 = 1\n") + kIdle);
    EXPECT_EQ(frames(1), 1);
    EXPECT_FALSE(gScript.runaway.met);
    EXPECT_EQ(var(1), 3000000);
    EXPECT_EQ(var(2), 1);
}

int gForever = 0;
void stubRepeatForever(ArgCursor&) {
    ++gForever;
    gScript.vmFlags |= kVmRepeat;
}

TEST_F(Runner, AStatementThatRepeatsForeverMeetsTheBoundAtARepeat) {
    gForever = 0;
    SCRbindHandler("DebugS", stubRepeatForever);
    source("_system.gks", main("@1 = 5\nDebugS @1\n"));
    gScript.runawayBound = 1000;
    // Each run of DebugS counts its command and its call; = and ; ran first. The run ends at
    // the repeat that uses up the bound, naming the statement.
    constexpr int32_t kEach = 1 + int32_t(work::kCommand);
    EXPECT_EQ(frames(1), 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(gForever, (998 + kEach - 1) / kEach);
    EXPECT_EQ(gScript.runaway.statement, "DebugS @1");
    EXPECT_EQ(var(1), 5);
    gScript.runawayBound = 0;
}

void stubAdd(ArgCursor& c) {
    const int32_t a = SCRargInt(c), b = SCRargInt(c);
    SCRpushInt(a * 100 + b);
}
int gJumps = 0;
void countedJump(ArgCursor& c) {
    ++gJumps;
    CmdJump(c);
}

TEST_F(Runner, OperatorsAndJumpsBoundByARoomOrATestRunTheirOwnHandler) {
    gJumps = 0;
    // Bound before the load: the compiler folds constants through the same handlers.
    SCRbindHandler(kScrOpAdd, stubAdd);
    SCRbindHandler(kScrJump, countedJump);
    source("_system.gks", main("@2 = 4\n:again\n@1 = @2 + 3\n@3 = @3 + 1\nJump \"skip\"\n:skip\n"
                               "If @3 < 150 \"again\"\n:idle\nWait 1\nIf 1 \"idle\"\n"));
    frames(3);
    EXPECT_EQ(var(1), 403);
    EXPECT_EQ(var(3), 10101);  // 1, 101, 10101: the stand-in's sums
    EXPECT_EQ(gJumps, 3);      // a site already resolved still goes through the bound handler
}

// The interpreter runs the operators itself; the handlers stay the reference. Random
// statements of operands of every tag and operators with their own and other counts run
// once as they are and once with every operator wrapped, which sends each one through its
// handler; variables and stack must come out the same.
std::array<ScrHandler, kScrCommandCount> gOriginal;
void throughHandler(ArgCursor& c) { gOriginal[size_t(c.command)](c); }

TEST_F(Runner, OperatorsRunInTheLoopExactlyAsTheirHandlers) {
    std::vector<int32_t> fastCommands, arity;
    for (const auto& b : kScriptHandlerBindings)
        for (uint8_t f = 1; f < kFastOpCount; ++f)
            if (b.fn == kScrFastHandlers[f] && b.index != kScrIf && b.index != kScrJump) {
                fastCommands.push_back(b.index);
                arity.push_back(SCRfastArity(f));
            }
    ASSERT_GT(fastCommands.size(), 20u);
    const uint16_t tags[] = {kTagInt,         kTagFloat, kTagString,     kTagGlobal,
                             kTagGlobalFloat, kTagLocal, kTagLocalFloat, kTagRuntime};
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 1000; ++round) {
        ScrImage img;
        img.data.assign(16, '\0');
        std::memcpy(img.data.data(), "abc", 3);
        const int statements = 1 + int(rnd(12));
        for (int st = 0; st < statements; ++st) {
            const int pieces = 1 + int(rnd(4));
            for (int p = 0; p < pieces; ++p) {
                for (int k = int(rnd(5)); k > 0; --k) {
                    const uint16_t tag = tags[rnd(8)];
                    int32_t v = tag == kTagString ? 0 : int32_t(rnd(40)) - 4;
                    if (tag == kTagInt && rnd(4) == 0) v = int32_t(seed);
                    img.tokens.push_back(ScrToken{uint8_t(tag == kTagString ? 1 : 0), 0, int16_t(tag), v});
                }
                const size_t pick = rnd(uint32_t(fastCommands.size()));
                const int32_t cmd = fastCommands[pick];
                const int32_t own = arity[pick] - gScrCommands[size_t(cmd)].left;
                const uint8_t count = uint8_t(rnd(5) == 0 ? rnd(4) : uint32_t(std::max(own, 0)));
                img.tokens.push_back(ScrToken{kTokCommand, count, int16_t(cmd), 0});
            }
            // Rarely ended, so the results stay on the stack to be compared.
            if (rnd(6) == 0) img.tokens.push_back(ScrToken{kTokCommand, 0, int16_t(kScrStatementEnd), 0});
        }
        struct Result {
            std::vector<int32_t> vars, locals, stack;
        };
        auto run = [&](bool wrapped) {
            gScript.vars.fill(0);
            gScript.locals.fill(0);
            for (int32_t i = 0; i < 40; ++i) SCRsetVar(i, i * 7 - 50);
            gScript.vars[3] = 0x40490FDB;  // 3.14159f
            // Sometimes close to full, over entries left by an earlier statement.
            for (int32_t i = 0; i < kArgStackSize; ++i)
                gScript.argStack.e[size_t(i)] = SCRmakeOperand(kTagGlobal, i % 40);
            gScript.argStack.depth = int32_t(rnd(2)) * 250;
            SCRresetHandlers();
            if (wrapped) {
                gOriginal = gScrHandlers;
                for (int32_t c : fastCommands) gScrHandlers[size_t(c)] = throughHandler;
            }
            const int32_t s = SCRassignSlot(0, "random.gks");
            SCRsetSlotImage(*SCRslot(s), img);
            CharRec* m = SCRcharAt(kMainTask);
            m->moduleSlot = s;
            m->pc = 1;
            SCRrunTasks();
            Result r;
            r.vars.assign(gScript.vars.begin(), gScript.vars.begin() + 64);
            r.locals.assign(gScript.locals.begin() + size_t(kMainTask) * kLocalCount,
                            gScript.locals.begin() + size_t(kMainTask + 1) * kLocalCount);
            for (int32_t i = 0; i < gScript.argStack.depth; ++i) {
                r.stack.push_back(gScript.argStack.e[size_t(i)].code);
                r.stack.push_back(gScript.argStack.e[size_t(i)].value);
            }
            SCRfreeSlot(s);
            return r;
        };
        const uint32_t keep = seed;
        const Result fast = run(false);
        seed = keep;
        const Result slow = run(true);
        ASSERT_EQ(fast.vars, slow.vars) << "round " << round;
        ASSERT_EQ(fast.locals, slow.locals) << "round " << round;
        ASSERT_EQ(fast.stack, slow.stack) << "round " << round;
    }
    SCRresetHandlers();
}

// Whole statements of numbers, variables and operators, blocks of them and Ifs between
// labels run without the stack; wrapping every operator sends them through the handlers.
// Variables, stack, where the task stands, its module name and where a pass is cut must
// come out the same, for every bound of work.
TEST_F(Runner, WholeStatementsRunExactlyAsTheirHandlers) {
    std::vector<int32_t> ops1, ops2;
    for (const auto& b : kScriptHandlerBindings)
        for (uint8_t f = 1; f < kFastOpCount; ++f)
            if (b.fn == kScrFastHandlers[f] && b.index != kScrIf && b.index != kScrJump && f != kFastAssign &&
                f != kFastStatementEnd && f != kFastGlobalRef && f != kFastLocalRef && b.index != 4 && b.index != 5)
                (SCRfastArity(f) == 1 ? ops1 : ops2).push_back(b.index);
    ASSERT_GE(ops1.size(), 4u);
    ASSERT_GE(ops2.size(), 16u);
    uint32_t seed = 777;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    constexpr int kLabels = 4;
    int fusedRounds = 0;
    for (int round = 0; round < 1500; ++round) {
        ScrImage img;
        // Label names first, "L0" to "L3", each also the literal the Ifs name it by.
        for (int l = 0; l < kLabels; ++l) {
            img.data.push_back('L');
            img.data.push_back(char('0' + l));
            img.data.push_back('\0');
            img.data.push_back('\0');
        }
        auto cmd = [&](int32_t index, uint8_t count) { img.tokens.push_back({kTokCommand, count, int16_t(index), 0}); };
        auto operand = [&] {
            const uint32_t pick = rnd(20);
            if (pick < 8) img.tokens.push_back(SCRmakeOperand(kTagInt, int32_t(rnd(7)) - 2));
            else if (pick < 9) img.tokens.push_back(SCRmakeOperand(kTagInt, int32_t(seed)));
            else if (pick < 18) img.tokens.push_back(SCRmakeOperand(kTagGlobal, int32_t(rnd(24)) - 3));
            else if (pick < 19) img.tokens.push_back(SCRmakeOperand(kTagLocal, int32_t(rnd(8))));
            else img.tokens.push_back(SCRmakeOperand(kTagGlobal, kVarCount + int32_t(rnd(3))));
        };
        std::function<void(int)> expr = [&](int depth) {
            const uint32_t pick = depth > 3 ? 0 : rnd(10);
            if (pick < 4) {
                operand();
            } else if (pick < 6) {
                expr(depth + 1);
                cmd(ops1[rnd(uint32_t(ops1.size()))], 1);
            } else if (pick < 9) {
                expr(depth + 1);
                expr(depth + 1);
                cmd(ops2[rnd(uint32_t(ops2.size()))], 1);
            } else {  // an assignment inside
                img.tokens.push_back(SCRmakeOperand(kTagGlobal, int32_t(rnd(20))));
                expr(depth + 1);
                cmd(kScrOpAssign, 1);
            }
        };
        const int statements = 2 + int(rnd(10));
        for (int st = 0; st < statements; ++st) {
            if (rnd(4) == 0) img.labels.push_back({int32_t(rnd(kLabels)) * 4, int32_t(img.tokens.size())});
            const uint32_t kind = rnd(10);
            if (kind < 5) {  // @x = expression
                img.tokens.push_back(SCRmakeOperand(kTagGlobal, int32_t(rnd(22)) - 1));
                expr(0);
                cmd(kScrOpAssign, 1);
            } else if (kind < 8) {  // If expression "label"
                expr(0);
                img.tokens.push_back(SCRmakeOperand(kTagString, int32_t(rnd(kLabels + 1)) * 4, kTokString));
                cmd(kScrIf, 2);
            } else if (kind < 9) {  // an expression left for the statement end
                expr(0);
                if (rnd(2)) expr(0);
            } else {  // Wait 0: a command of another kind
                img.tokens.push_back(SCRmakeOperand(kTagInt, 0));
                cmd(SCRcommandIndex("Wait"), 1);
            }
            if (rnd(12) != 0) cmd(kScrStatementEnd, 0);
        }
        // A label that names nothing yet: an If to it is looked up and fails.
        for (ScrLabel& l : img.labels)
            if (l.nameOffset == 12 && rnd(2)) l.target = int32_t(img.tokens.size());
        struct Result {
            std::vector<int32_t> vars, stack;
            int32_t pc, cut, depth;
            std::string module;
            size_t fused;
        };
        const int32_t budget = 1 + int32_t(rnd(120));
        auto run = [&](bool wrapped) {
            gScript.vars.fill(0);
            for (int32_t i = 0; i < 24; ++i) SCRsetVar(i, i * 5 - 40);
            gScript.argStack.depth = int32_t(rnd(3)) * 120;
            SCRresetHandlers();
            if (wrapped) {
                gOriginal = gScrHandlers;
                for (const auto& b : kScriptHandlerBindings)
                    for (uint8_t f = 1; f < kFastOpCount; ++f)
                        if (b.fn == kScrFastHandlers[f]) gScrHandlers[size_t(b.index)] = throughHandler;
            }
            const int32_t s = SCRassignSlot(0, "fused.gks");
            SCRsetSlotImage(*SCRslot(s), img);
            CharRec* m = SCRcharAt(kMainTask);
            m->moduleSlot = s;
            std::strcpy(m->moduleName, "other");
            Result r;
            r.fused = SCRslot(s)->decoded.fused.size();
            m->pc = 1;
            gScript.runawayBound = budget;
            r.cut = 0;
            for (int pass = 0; pass < 3 && m->pc != 0; ++pass) {
                const bool over = SCRrunTasks();
                r.cut = r.cut * 2 + gScript.runaway.met;
                if (over) break;
            }
            gScript.runawayBound = 0;
            r.vars.assign(gScript.vars.begin(), gScript.vars.begin() + 24);
            for (int32_t i = 0; i < gScript.argStack.depth; ++i) {
                r.stack.push_back(gScript.argStack.e[size_t(i)].code);
                r.stack.push_back(gScript.argStack.e[size_t(i)].value);
            }
            r.pc = m->pc;
            r.depth = gScript.argStack.depth;
            r.module = m->moduleName;
            SCRfreeSlot(s);
            return r;
        };
        const uint32_t keep = seed;
        const Result fast = run(false);
        seed = keep;
        const Result slow = run(true);
        // The instructions (tag or command : value) and labels, to read a failing round by.
        std::string code = "round " + std::to_string(round) + ", budget " + std::to_string(budget) + ":";
        for (const auto& t : img.tokens) code += " " + std::to_string(uint16_t(t.code)) + ":" + std::to_string(t.value);
        for (const auto& l : img.labels)
            code += " [L" + std::to_string(l.nameOffset / 4) + " at " + std::to_string(l.target) + "]";
        ASSERT_EQ(fast.vars, slow.vars) << code;
        ASSERT_EQ(fast.depth, slow.depth) << code;
        ASSERT_EQ(fast.stack, slow.stack) << code;
        ASSERT_EQ(fast.pc, slow.pc) << code;
        ASSERT_EQ(fast.cut, slow.cut) << code;
        ASSERT_EQ(fast.module, slow.module) << code;
        fusedRounds += fast.fused > 0;
    }
    // Most rounds had statements to run whole.
    EXPECT_GT(fusedRounds, 1000);
    SCRresetHandlers();
}

TEST_F(Runner, AJumpResolvedBeforeNamesTheTasksModuleAsTheHandlerDoes) {
    source("_system.gks", main("@1 = 0\n:loop\n@1 = @1 + 1\nWait 1\nIf @1 < 100 \"loop\"\n"));
    frames(3);  // the site has been resolved: the loop jumps on its own now
    CharRec* m = SCRcharAt(kMainTask);
    for (const char* stale : {"other", "_systemABC", "_syste"}) {
        std::strcpy(m->moduleName, stale);
        frames(1);
        EXPECT_STREQ(m->moduleName, "_system") << stale;
    }
}

TEST_F(Runner, NoOpCommandsConsumeTheirArguments) {
    source("_system.gks", main(std::string("MdlLoad 1 2\nDebugPrintf \"%d\" 3\n@1 = 1\n") + kIdle));
    frames(1);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(gScript.argStack.depth, 0);
}

TEST_F(Runner, GetIntOnAStringKeepsThePresetAndTheStringFetchIsBounded) {
    // A string stored in variables, read back through a reference, cut to the buffer.
    static std::string seen;
    static int32_t presetSeen;
    SCRbindHandler("DebugS", [](ArgCursor& c) {
        int32_t v = 77;
        SCRgetInt(c, v);
        presetSeen = v;
        char small[5];
        SCRgetStr(c, small);
        seen = small;
    });
    SCRstoreText(4990, 10, "abcdefghijklmnopqrstuvwxyz0123456789");
    source("_system.gks", main(std::string("@100 = 4990\nDebugS \"s\", @100\n") + kIdle));
    frames(1);
    EXPECT_EQ(presetSeen, 77);
    EXPECT_EQ(seen, "abcd");
}

}  // namespace
