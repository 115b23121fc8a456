#pragma once
// The task runner: runs the main task and the character tasks once per logic frame, each
// until a handler yields, and the globals every handler may read.
#include <cstdint>
#include <string>

#include "script/runner_services.h"
#include "script/script_types.h"

struct CharRec;

// The executing task.
extern int32_t gCurTaskNo;
extern CharRec* gCurTask;
// Its current script slot (the slot of the instructions being run).
extern int32_t gCurModuleSlot;
// The module most recently entered (Connect, calls, returns, moves of the executing task).
extern char gCurModuleName[260];
// Start of the current statement (also a handler's jump target) and the instruction after
// the current command, as instruction indices in gCurModuleSlot.
extern int32_t gVmStmtStart;
extern int32_t gVmNextIp;
// The answer word of the command being run.
extern uint32_t gVmFlags;
// Forced-jump mask bits, 0x1000000 a pending slot load, 0x2000000 an event bit.
extern uint32_t gScriptRequests;
// The record being replayed by the message replay, or null; the message that the replay
// aims at (-1 none) and the count of messages replayed so far. The save room's replay
// writes them.
extern CharRec* gReplayTask;
extern int32_t gReplayTarget;
extern int32_t gReplayCount;

inline constexpr uint32_t kRequestSlotLoad = 0x1000000;

// Commands one task may run in one pass without waiting; past it the pass ends at the
// task's next jump or repeat as a one-frame wait would, with a debug-output line naming
// the module and label, and the task goes on next frame. Far above what a game's busiest
// frame runs, so only a script that never waits meets it. 0: passes are not cut.
inline constexpr int32_t kScrPassBudgetDefault = 50000000;
extern int32_t gScrPassBudget;
// A frame's passes are also cut by time, so that the window goes on answering: on a clock
// that runs by itself, every kScrClockEvery commands (at the next jump or repeat) the clock
// is read, and a pass that finds gScrPassTimeMs gone since its frame's tasks began ends
// there. A virtual clock stands still while scripts run: there only the count cuts, at the
// same command on every run. Below 0: not by time.
inline constexpr int32_t kScrPassTimeMsDefault = 100;
inline constexpr int32_t kScrClockEvery = 4096;
extern int32_t gScrPassTimeMs;
// Set when a pass of the last SCRrunTasks was cut: the frame driver draws at once.
extern int32_t gScrPassCut;

// The most work an honest frame's pass does is a few frames' worth of this (a scene's
// pictures loaded in a loop); a pass whose work, over all its tasks, reaches a thousand
// frames' worth never ends by itself.
inline constexpr int64_t kScrFrameWork = kScrPassBudgetDefault;
inline constexpr int64_t kScrRunawayFrames = 1000;
inline constexpr int64_t kScrRunawayBoundDefault = kScrFrameWork * kScrRunawayFrames;
// The work at which a pass ends the run (0: none, a player is there to end it). Counted,
// never timed, so a run ends at the same command on every machine.
extern int64_t gScrRunawayBound;
// The pass that met the bound: where its task stood (the command it looped on) and that
// statement's text. The task stops there with kVmAbort; nothing after it runs.
struct ScrRunaway {
    bool met = false;
    std::string where;      // "NAME.gks:LINE", or the label or instruction without a source
    std::string statement;  // the statement's source text (CP932), "" without a source
    int64_t work = 0;       // the pass's work when it was stopped
};
extern ScrRunaway gScrRunaway;

// Runs the task from instruction ip of gCurModuleSlot until it yields; returns where it
// goes on and the final VmFlags in flags.
int32_t SCRrunTask(int32_t ip, uint32_t& flags);
// The replay guard: true while the executing task is the one being replayed.
bool SCRreplayGuarded();
// Puts the runner, the call stacks, the jumps and the script slots in their start state.
void SCRrunnerInit();
