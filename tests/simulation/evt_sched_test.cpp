// EvtCtrl through short scripts: defining, the daily step, the queue edits and searches,
// definitions, state bytes, ordering and the calendar's dates.
#include <functional>
#include <string>
#include <vector>

#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "sim_fixture.h"
#include "script/script_state.h"
#include "simulation/sim_state.h"

namespace {

using Sched = SimVm;

// A reset, empty queues and a definition at index 0 that is never drawn, so that index 0 in
// a slot reads as the empty slot it also is.
const std::string kPrefix =
    "EvtCtrl 0\nEvtCtrl 16, -1\nEvtCtrl 4, \"pad\", 99, -1, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0\n";
// Sub 4's arguments: name, id, state variable, queue, priority, actor, place, category limit,
// duration, spare, chance, map limit, three weights.
std::string event(const std::string& name, int id, int stateVar, int queue, int place, int chance, int limit = -1,
                  int duration = 0, int priority = 0, std::string weights = "0, 0, 0") {
    // The parameters are not in the script's order: priority is written before the place, though
    // it comes late here. Actor, spare and map limit are fixed at 0. After kPrefix the first event
    // gets index 1, the second 2, and so on, which is why ids and indexes often agree in the cases
    // below.
    return "EvtCtrl 4, \"" + name + "\", " + std::to_string(id) + ", " + std::to_string(stateVar) + ", " +
           std::to_string(queue) + ", " + std::to_string(priority) + ", 0, " + std::to_string(place) + ", " +
           std::to_string(limit) + ", " + std::to_string(duration) + ", 0, " + std::to_string(chance) + ", 0, " +
           weights + "\n";
}

struct Case {
    const char* what;
    std::string body;
    std::vector<std::pair<int32_t, int32_t>> vars;  // variable, expected value
    // Does nothing by default, so the loop can call it for every case, including those that only
    // compare variables.
    std::function<void()> check = [] {};
};

TEST_F(Sched, Examples) {
    // Numbers after a sub are often variable numbers and not values: EvtCtrl 21, 1, 0, 0 puts the
    // id at queue 0, position 0 into variable 1. Where a variable is expected, -1 mostly means
    // none, and the sub leaves that value out.
    const std::vector<Case> cases = {
        {"chance 0 never, chance 100 always, a state byte of 0 never",
         "@100 = 1\n@101 = 1\n@102 = 0x100\n" + event("never", 1, 100, 0, -1, 0) + event("always", 2, 101, 0, -1, 100) +
             event("zero byte", 3, 102, 0, -1, 100) +
             "EvtCtrl 48, -1, 1\nEvtCtrl 48, -1, 1\nEvtCtrl 21, 1, 0, 0\nEvtCtrl 21, 2, 0, 1\nEvtCtrl 50, 3, 0\n",
         {{1, 2}, {2, 0}, {3, 2}},
         [] { EXPECT_EQ(gSim.evtQueueCount[0], 1); }},
        {"the category limit lets only the first of a place in",
         "@100 = 1\n" + event("a", 1, 100, 2, 5, 100, 1) + event("b", 2, 100, 2, 5, 100, 1) +
             event("other place", 3, 100, 2, 6, 100, 1) + "EvtCtrl 48, -1, 0\n",
         {},
         [] {
             // a and b share place 5 with a limit of 1. Once a is in, the category count is 1 and
             // b is turned away; place 6 has a count of its own, so event 3 still gets in.
             EXPECT_EQ(gSim.evtQueueCount[2], 2);
             EXPECT_EQ(gSim.evtQueueEvent[2][0], 1);
             EXPECT_EQ(gSim.evtQueueEvent[2][1], 3);
             EXPECT_EQ(gSim.evtQueueCat[2][5], 1);
             EXPECT_EQ(gSim.evtQueueCat[2][6], 1);
         }},
        {"a queue of 15 takes no append, insert or draw",
         event("e", 1, -1, 3, 7, 0) + "@100 = 1\n" + event("drawn", 2, 100, 3, -1, 100) +
             "@1 = 0\n:fill\nEvtCtrl 24, 3, 1\n@1 = @1 + 1\nIf @1 < 16 \"fill\"\nEvtCtrl 28, 3, 0, 1\nEvtCtrl 48, -1, 0\n"
             "EvtCtrl 29, 3, 2, 1\nEvtCtrl 25, 3, 1\n",
         {},
         [] {
             // The loop appends 16 times and the last one is refused, as are the insert, the draw
             // and the two subs after it. Slot 15 stays empty.
             EXPECT_EQ(gSim.evtQueueCount[3], 15);
             EXPECT_EQ(gSim.evtQueueEvent[3][15], 0);
             EXPECT_EQ(gSim.evtQueueEvent[3][14], 1);
             // Only events that got in are counted, so the refused ones leave this at 15.
             EXPECT_EQ(gSim.evtQueueCat[3][7], 15);
         }},
        {"find-next steps through every match and ends at -1, -1",
         event("a", 1, -1, 0, -1, 0) + event("b", 2, -1, 0, -1, 0) +
             "EvtCtrl 24, 0, 1\nEvtCtrl 24, 0, 2\nEvtCtrl 24, 0, 1\nEvtCtrl 24, 2, 1\n"
             "@10 = -1\n@11 = -1\nEvtCtrl 22, 10, 11, 1\n@1 = @10\n@2 = @11\nEvtCtrl 22, 10, 11, 1\n@3 = @10\n@4 = @11\n"
             "EvtCtrl 22, 10, 11, 1\n@5 = @10\n@6 = @11\nEvtCtrl 22, 10, 11, 1\n@7 = @10\n@8 = @11\n"
             "@10 = -1\n@11 = -1\nEvtCtrl 23, 10, 11, 2\n@20 = @10\n@21 = @11\nEvtCtrl 23, 10, 11, 2\n@22 = @10\n"
             "@30 = 1\nEvtCtrl 22, -1, 30, 1\n",
         {{1, 0}, {2, 0}, {3, 0}, {4, 2}, {5, 2}, {6, 0}, {7, -1}, {8, -1}, {20, 0}, {21, 1}, {22, -1}, {30, 2}}},
        {"removal by position, by index and by id; sub 51 keeps the category counts",
         event("a", 1, -1, 0, 4, 0) + event("b", 2, -1, 0, 4, 0) + event("c", 3, -1, 0, -1, 0) +
             "EvtCtrl 24, 0, 1\nEvtCtrl 24, 0, 2\nEvtCtrl 24, 0, 1\nEvtCtrl 24, 0, 3\nEvtCtrl 24, 0, 1\n"
             "EvtCtrl 18, 1\nEvtCtrl 21, 1, 0, 0\nEvtCtrl 21, 2, 0, 1\nEvtCtrl 21, 3, 0, 2\n"
             "EvtCtrl 24, 1, 2\nEvtCtrl 24, 1, 3\nEvtCtrl 19, 3\nEvtCtrl 17, 0, 5\nEvtCtrl 17, 0, 1\nEvtCtrl 51, 0\n"
             "EvtCtrl 51, 4\n",
         {{1, 2}, {2, 3}, {3, 0}},
         [] {
             // Queue 0 starts as 1, 2, 1, 3, 1. Sub 18 takes out every 1, sub 19 the 3 in both
             // queues, and sub 17 finds nothing at positions 5 and 1. Sub 51 then takes event 2
             // from the head, and on the empty queue 4 it does nothing.
             EXPECT_EQ(gSim.evtQueueCount[0], 0);
             // Four events of place 4 were counted and three removals of a took it down to 1.
             EXPECT_EQ(gSim.evtQueueCat[0][4], 1);  // b was taken from the head
             EXPECT_EQ(gSim.evtQueueCount[1], 1);
             EXPECT_EQ(gSim.evtQueueEvent[1][0], 2);
             EXPECT_EQ(gSim.evtQueueEvent[1][1], 0);
         }},
        {"insertion moves the rest back; sub 49 sorts by priority, lower index first",
         event("low", 1, -1, 0, -1, 0, -1, 4, 1) + event("high", 2, -1, 0, -1, 0, -1, 5, 9) +
             event("high too", 3, -1, 0, -1, 0, -1, 6, 9) +
             "EvtCtrl 24, 0, 1\nEvtCtrl 24, 0, 3\nEvtCtrl 28, 0, 1, 2\nEvtCtrl 21, 1, 0, 1\nEvtCtrl 49\n"
             "EvtCtrl 21, 2, 0, 0\nEvtCtrl 21, 3, 0, 1\nEvtCtrl 21, 4, 0, 2\n",
         {{1, 2}, {2, 2}, {3, 3}, {4, 1}},
         [] {
             // The days move with their events when the queue is sorted: 5 and 6 belong to the two
             // events of priority 9, 4 to the one of priority 1.
             EXPECT_EQ(gSim.evtQueueDays[0][0], 5);
             EXPECT_EQ(gSim.evtQueueDays[0][1], 6);
             EXPECT_EQ(gSim.evtQueueDays[0][2], 4);
         }},
        {"the roll weights: 1, 0, 0 rolls 0; 0, 0, 0 rolls 3; a missing index reads -1",
         event("one", 1, 77, 0, 3, 0, -1, 0, 8, "1, 0, 0") + event("none", 2, -1, 0, -1, 0) +
             "@112 = 1\nEvtCtrl 33, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, -1\n"
             "@20 = @111\n@112 = 2\nEvtCtrl 33, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 111, 112, -1\n@21 = @111\n"
             "@112 = 3\nEvtCtrl 33, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 111, 112, -1\n",
         {{101, 1}, {102, 77}, {103, 0}, {104, 8}, {106, 3}, {108, 1}, {20, 0}, {21, 3}, {112, -1}},
         [] { EXPECT_EQ(SCRvarString(100), "one"); }},
        {"byte packing and unpacking; by id into state variables",
         "@1 = 0x11223344\n@2 = 0xAA\n@3 = 0x1BB\nEvtCtrl 35, 1, 2, -1, 3, -1\n@4 = 0x80FF7F01\n"
         "EvtCtrl 36, 4, 5, 6, 7, 8\n" +
             event("s", 6, 40, 0, -1, 0) + "@41 = 0x7F\nEvtCtrl 37, 6, 41, 41, -1, -1\nEvtCtrl 38, 6, 42, 43, 44, -1\n",
         {{1, 0x11BB33AA}, {5, 1}, {6, 127}, {7, -1}, {8, -128}, {40, 0x7F7F}, {42, 127}, {43, 127}, {44, 0}}},
        {"sub 39 translates id and index both ways; sub 34 writes a definition",
         event("a", 5, -1, 0, -1, 0) + event("b", 6, -1, 0, -1, 0) +
             "@1 = -1\n@2 = 2\nEvtCtrl 39, 1, 2\n@3 = 5\n@4 = -1\nEvtCtrl 39, 3, 4\n@5 = 42\n@6 = -1\nEvtCtrl 39, 5, 6\n"
             "@10 = 600\n@11 = 3\nEvtCtrl 34, 2, -1, 10, -1, 11\nEvtCtrl 34, 9, -1, 10\n",
         {{1, 6}, {2, 2}, {3, 5}, {4, 1}, {6, -1}},
         [] {
             // The arguments after the index are variables in the order of the fields, and -1
             // leaves a field alone: id comes from @10, queue from @11, and the state variable
             // keeps its old value.
             EXPECT_EQ(gSim.evtDefs[2].id, 600);
             EXPECT_EQ(gSim.evtDefs[2].queue, 3);
             EXPECT_EQ(gSim.evtDefs[2].stateVar, -1);
             // Index 9 is past the three definitions, so the second call neither writes nor adds
             // one.
             EXPECT_EQ(gSim.evtDefCount, 3);
         }},
        {"sub 248 orders values, with and without exclusions",
         "@10 = 5\n@11 = 9\n@12 = 9\n@13 = -1\nEvtCtrl 248, 20, 10, 4, 0\nEvtCtrl 248, 30, 10, 4, 0x20\n"
         "EvtCtrl 248, 4998, 10, 4, 0\n",
         {{20, 1}, {21, 2}, {22, 0}, {23, 3}, {30, 2}, {31, 0}, {32, 3}, {33, -1}, {4998, 1}, {4999, 2}}},
        {"sub 64 moves today by a day or by 1,440 minutes; the window by its offset",
         "EvtCtrl 64, -1, 0, 0, 1, 0\nEvtCtrl 66, 10, 0x2007\nEvtCtrl 64, -1, 0, 0, 0, 1440\nEvtCtrl 66, 20, 0x2007\n"
         "EvtCtrl 64, -1, 0, 3, 0, 0\nEvtCtrl 66, 30, 0x80000007\nEvtCtrl 66, 40, 0x2000\n",
         {{10, 2005},
          {11, 3},
          {12, 16},
          {13, -15},
          {20, 2005},
          {21, 3},
          {22, 17},
          {23, -14},
          {30, 2005},
          {31, 4},
          {32, 3},
          {40, -17}}},
        {"sub 64 sets dates from variables; sub 65 takes them as given",
         "@1 = 2010\n@2 = 2\n@3 = 30\nEvtCtrl 64, 1, 0x7, 0, 0, 0\nEvtCtrl 66, 10, 0xF\n"
         "@4 = 2012\n@5 = 5\n@6 = 1\nEvtCtrl 65, 4, 0x80000007\nEvtCtrl 66, 20, 0x8000000F\n",
         {{1, 2010}, {2, 3}, {3, 2}, {10, 2010}, {11, 3}, {12, 2}, {13, 2}, {20, 2012}, {21, 5}, {22, 1}}},
        {"sub 66 with 0x80000C00: the window's weekday name and its rokuyo name",
         "@1 = -1\n@2 = -1\n@3 = -1\nEvtCtrl 66, 1, 0x80000C00\nEvtCtrl 66, 10, 0x80000108\n",
         {{10, 4}},
         [] {
             EXPECT_EQ(SCRvarString(1), "\x96\xD8");  // Thursday, 31 March 2005
             // The number in variable 11 comes from the second call, so the name is checked
             // against the index the calendar itself reports.
             EXPECT_EQ(SCRvarString(2), gRokuyoNames[size_t(SCRgetVar(11))]);
             // Two names were asked for; nothing may be written beyond the variables they use.
             EXPECT_EQ(SCRgetVar(4), 0);
         }},
        {"reading dates stops at the end of the variables", "EvtCtrl 66, 4998, 0x2007\n", {{4998, 2005}, {4999, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets a machine of its own. The framework has already run SetUp once, so
        // TearDown goes first, and the last case is left for the framework to tear down.
        TearDown();
        SetUp();
        run(kPrefix + k.body);
        for (const auto& [v, want] : k.vars) EXPECT_EQ(var(v), want) << "variable " << v;
        k.check();
    }
}

TEST_F(Sched, AgingAndRedrawingOverFourSteps) {
    script(kPrefix + "@100 = 1\n" + event("e", 7, 100, 1, 2, 100, -1, 3) +
           ":step\nEvtCtrl 48, -1, 1\nWait 1\nJump \"step\"\n");
    // The duration is 3 and each step takes a day off. The step after 1 would reach 0: the event
    // leaves its queue and, with a chance of 100, is drawn again in that same step with its full 3
    // days.
    const int32_t days[] = {3, 2, 1, 3, 2};
    for (int32_t want : days) {
        frames(1);
        ASSERT_EQ(gSim.evtQueueCount[1], 1);
        EXPECT_EQ(gSim.evtQueueEvent[1][0], 1);
        EXPECT_EQ(gSim.evtQueueDays[1][0], want);
        // Leaving and coming back must balance; a count missed on either side would drift from 1
        // at the redraw.
        EXPECT_EQ(gSim.evtQueueCat[1][2], 1);
    }
}

TEST_F(Sched, OneSeedGivesTheSameQueuesAndLeavesTheSystemGenerator) {
    std::string defs;
    // Forty events over five queues make eight for each, below the limit of 15, so no draw is lost
    // to a full queue.
    for (int i = 1; i <= 40; ++i) defs += event("e", i, 100, i % 5, -1, 50);
    // Each Wait ends a frame. The first two clear start and seed alike and keep the resulting seed
    // in @51 and @52; the third draws with no seed variable.
    script(kPrefix + "@100 = 1\n" + defs +
           "@50 = 12345\nEvtCtrl 48, 50, 0\n@51 = @50\nWait 1\nEvtCtrl 16, -1\n@50 = 12345\nEvtCtrl 48, 50, 0\n"
           "@52 = @50\nWait 1\nEvtCtrl 16, -1\nEvtCtrl 48, -1, 0\nWait 1\n");
    // A known value, so that a single draw from the system generator would show as a change.
    gPlatform.randState = 0xC0FFEE;
    frames(1);
    // Copied by value, because the next frame empties and refills the queues.
    const auto first = gSim.evtQueueEvent;
    const auto firstCount = gSim.evtQueueCount;
    EXPECT_EQ(gPlatform.randState, 0xC0FFEEu);
    frames(1);
    EXPECT_EQ(gSim.evtQueueEvent, first);
    EXPECT_EQ(gSim.evtQueueCount, firstCount);
    EXPECT_EQ(var(51), var(52));
    // The advanced seed is written back to the variable; otherwise each later step would repeat
    // the same draws.
    EXPECT_NE(var(51), 12345);
    int32_t total = 0;
    for (int32_t n : firstCount) total += n;
    // With a chance of 50 about 20 of the 40 are expected. The wide bounds only rule out all or
    // nearly none, and the fixed seed makes the result the same on each run.
    EXPECT_GT(total, 5);
    EXPECT_LT(total, 35);
    // Without a seed variable every draw starts from the same state: all or none.
    frames(1);
    EXPECT_EQ(gPlatform.randState, 0xC0FFEEu);
    total = 0;
    for (int32_t n : gSim.evtQueueCount) total += n;
    EXPECT_TRUE(total == 0 || total == 40) << total;
}

TEST_F(Sched, Sub32ReadsAndReseedsTheGenerator) {
    gPlatform.randState = 777;
    run("EvtCtrl 32, 1, 0\n");
    // The variable receives the state as it stood before the call.
    EXPECT_EQ(var(1), 777);
}

TEST_F(Sched, DatesWaitForTheCalendar) {
    run("@1 = 5\nEvtCtrl 66, 1, 0x7\nEvtCtrl 64, -1, 0, 0, 1, 0\nEvtCtrl 0\nEvtCtrl 31\nEvtCtrl 64, 1, 0x7, 0, 1, 0\n"
        "EvtCtrl 65, 1, 0x7\n");
    // The first two subs come before EvtCtrl 0 and the last two after EvtCtrl 31, when no calendar
    // is valid. Reading leaves the variables as they were, and setting does not bring a calendar
    // into being.
    EXPECT_EQ(var(1), 5);
    EXPECT_EQ(var(2), 0);
    EXPECT_EQ(gSim.calendar.valid, 0);
}

TEST_F(Sched, TheReplayGuardKeepsEveryTableAsItWas) {
    run(kPrefix);
    // The prefix has to run before this flag is set, or its own definition would be held back as
    // well.
    gScriptModeFlags |= 0x2;
    gScript.replayTask = SCRcharAt(kMainTask);
    run(event("x", 3, -1, 0, -1, 0) + "EvtCtrl 24, 0, 0\n");
    // Both guards are global and are cleared before the checks, so they cannot reach a later test.
    gScriptModeFlags = 0;
    gScript.replayTask = nullptr;
    // Only the pad from the prefix is there: neither the definition nor the append took effect.
    EXPECT_EQ(gSim.evtDefCount, 1);
    EXPECT_EQ(gSim.evtQueueCount[0], 0);
}

TEST_F(Sched, IndexesThatNameNoDefinitionCountAsNone) {
    run(kPrefix + event("a", 1, -1, 0, 3, 0) + "EvtCtrl 24, 0, 1\n");
    // A load may bring back queues whose definitions are gone.
    gSim.evtQueueEvent[0][1] = 900, gSim.evtQueueCount[0] = 2;
    // The search runs for an id a definition has again (an id no definition has is no search).
    run("EvtCtrl 0\nEvtCtrl 17, 0, 1\nEvtCtrl 17, 0, 0\nEvtCtrl 49\n" + event("a again", 1, -1, 1, -1, 0) +
        "EvtCtrl 23, 1, 2, 1\n");
    // EvtCtrl 0 drops the definitions but leaves the queues, so both removals meet indexes without
    // one. Position 1 goes first, which keeps position 0 where it is.
    EXPECT_EQ(gSim.evtQueueCount[0], 0);
    // The place is known only through the definition, so a removal without one cannot take the
    // event off its category count, and the 1 stays.
    EXPECT_EQ(gSim.evtQueueCat[0][3], 1);
    // The new definition has index 0, the value empty slots hold too. The search must stop at each
    // queue's count, or it would find the event in an empty queue.
    EXPECT_EQ(var(1), -1);
}

}  // namespace
