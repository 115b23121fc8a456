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

// The frame's work is counted in chunks of this many commands' worth: where a wait could
// stand (a jump's target, a repeated statement) with the chunk spent, the runner looks at the
// bound below.
inline constexpr int32_t kScrCountEvery = 4096;

// The most work an honest frame's pass does is a few frames' worth of this (a scene's
// pictures loaded in a loop); a pass whose work, over all its tasks, reaches a thousand
// frames' worth never ends by itself.
inline constexpr int64_t kScrFrameWork = 50000000;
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
