// The simulation commands at the sizes a game reaches: a month of days walked with EvtCtrl 64
// (the holiday plan loaded), the daily step over 1,024 definitions, and "SLGPrmCtrl" 65
// listing the available actions of a full table of 1,024. Nothing else does this work; read
// each time as its share of a 16 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "script/args.h"
#include "script/variables.h"
#include "simulation/calendar.h"
#include "simulation/evt_sched.h"
#include "simulation/slg_action.h"
#include "script/script_state.h"
#include "simulation/sim_state.h"

namespace {

// Runs the simulation code straight from C++, with no script loaded. Commands go through call,
// which lays integers on the argument stack and hands the handler a cursor over them, while the
// daily step is called directly. Inputs and results live in gSim and gScript.vars, so each
// benchmark fills its own tables before its timed loop and does not refill them between
// iterations.
void call(ScrHandler h, std::initializer_list<int32_t> args) {
    gScript.argStack.depth = 0;
    gScript.args = &gScript.argStack;
    for (int32_t a : args) SCRpushInt(a);
    const int32_t n = int32_t(args.size());
    // Lowers the depth without erasing the values: six arguments take it from 0 to 6 and back to
    // 0, and the handler reads them through the cursor.
    gScript.argStack.depth -= n;
    ArgCursor c{0, int8_t(n), 0, 0};
    h(c);
}

void loadHolidayPlan() {
    // Drops the calendar of an earlier call, since the library may run the benchmark more than
    // once.
    CALfree(gSim.calendar);
    // Found from this source file's path as compiled, so the source tree must still be there at
    // run time.
    const auto file =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/simulation/data/holidays_jp.plan";
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that did
    // not open gives no bytes, which BM_MonthWalk notices as an empty entry list.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CALparsePlans(gSim.calendar, bytes, kPlanFromGameFile);
    gSim.calendar.dayCount = 1;
    gSim.calendar.days.assign(1, DayRecord{});
    SystemTime d;
    d.year = 2005, d.month = 3, d.day = 31;
    CALnormalize(&d);
    gSim.calendar.days[0].date = d;
    // The same date is reused: the first day record holds 31 March 2005 and today becomes 15
    // March.
    d.day = 15;
    CALnormalize(&d);
    gSim.calendar.today.date = d;
    CALbuildDays(gSim.calendar, 0);
    gSim.calendar.valid = 1;
}

void BM_MonthWalk(benchmark::State& state) {
    loadHolidayPlan();
    if (gSim.calendar.entries.empty()) state.SkipWithError("the holiday plan file did not load");
    for (auto _ : state) {
        for (int i = 0; i < 31; ++i) call(CmdEvtCtrl, {64, -1, 0, 0, 1, 0});
        call(CmdEvtCtrl, {66, 10, 0x2308});
        benchmark::DoNotOptimize(gScript.vars[13]);
    }
    // Read before CALfree releases the entries.
    state.counters["entries"] = double(gSim.calendar.entries.size());
    CALfree(gSim.calendar);
}
BENCHMARK(BM_MonthWalk)->Unit(benchmark::kMillisecond);

void BM_DailyStep1024(benchmark::State& state) {
    SLGresetState();
    gScript.vars.fill(0);
    // Every definition below names variable 100 as its stateVar, so this one value serves all
    // 1,024.
    gScript.vars[100] = 1;
    for (int32_t i = 0; i < kEvtDefMax; ++i) {
        EvtDefinition& d = gSim.evtDefs[size_t(i)];
        d = EvtDefinition{};
        // Ids start at 1 while queues and places start at 0: the last definition has id 1024,
        // queue 3 and place 63.
        d.id = i + 1, d.stateVar = 100, d.queue = i % 5, d.placeId = i % 64, d.categoryLimit = 2, d.duration = 3;
        d.chance = 2;
    }
    gSim.evtDefCount = kEvtDefMax;
    gScript.vars[200] = 12345;
    for (auto _ : state) {
        SLGdailyStep(200, 1);
        benchmark::DoNotOptimize(gSim.evtQueueCount[0]);
    }
    // Summed after the timing, to show how much the steps left queued.
    int32_t queued = 0;
    for (int32_t n : gSim.evtQueueCount) queued += n;
    state.counters["queued"] = double(queued);
}
BENCHMARK(BM_DailyStep1024)->Unit(benchmark::kMicrosecond);

void BM_ActionList1024(benchmark::State& state) {
    SLGresetState();
    gScript.vars.fill(0);
    gSim.slg.regA = {100, 101, 200, 240, 102, 103, 300, -1};
    gSim.slg.regB = {110, 113, 400, -1, -1, -1, -1, -1};
    gSim.slg.regC[1] = {500, 520, 0, 0, 0, 0, 0, 0};
    gSim.slg.regC[2] = {540, 560, 580, 590, 0, 0, 0, 0};
    gScript.vars[102] = 1, gScript.vars[110] = 3, gScript.vars[113] = 5000;
    // Fills 520 to 527 and 560 to 567, the ranges that start at the second entries of regC[1] and
    // regC[2], with 100 to 800.
    for (int j = 0; j < 8; ++j) gScript.vars[size_t(520 + j)] = gScript.vars[size_t(560 + j)] = 100 * (j + 1);
    for (int32_t i = 0; i < kSlgActionMax; ++i) {
        SlgAction& a = gSim.slg.actions[size_t(i)];
        // Zeroes the fields that the lines below do not set.
        std::memset(&a, 0, sizeof a);
        // Every third action, from the first on, carries the flag: 342 of the 1,024.
        a.id = i + 1, a.requirementMask = 1, a.slotMask = -1, a.flags = (i % 3) ? 0 : int32_t(kSlgCountUnaffordable);
        // Names the id of the action before it, so the table forms one chain: id 5 requires 4, and
        // the first requires 0.
        a.prerequisites[0] = i > 0 ? i : 0;
        a.requiredItems[0] = -(i % 7 + 1);
        a.minSum = 100, a.maxSum = 5000;
        for (int j = 0; j < 8; ++j) a.statWeights[j] = 1000 * j;
        a.endDay = 1 << 30;
        for (int j = 0; j < 16; ++j) a.lowerLimits[j] = j, a.upperLimits[j] = 20000;
        a.changes[15] = -(i % 50);
    }
    gSim.slg.count = kSlgActionMax;
    for (auto _ : state) {
        // The last argument has only the top bit set. It is written unsigned and cast because
        // 0x80000000 does not fit in an int32_t.
        call(CmdSLGPrmCtrl, {65, 1000, 64, 1, 1, int32_t(0x80000000u)});
        benchmark::DoNotOptimize(gScript.vars[100]);
    }
}
BENCHMARK(BM_ActionList1024)->Unit(benchmark::kMicrosecond);

}  // namespace
