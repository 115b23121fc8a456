#pragma once
// The script room's state, in one record: the character table and task list, the variables,
// the runner's words, the argument stack, the call stacks, the jumps, the script slots and
// the data tables. SCRresetState puts all of it back to these defaults, so a word added here
// is reset with the rest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/char_record.h"
#include "script/asker.h"
#include "script/call_stack.h"
#include "script/data_table_pool.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/script_types.h"
#include "script/slot_record.h"

inline constexpr int32_t kCharCount = 1501;
inline constexpr int32_t kMainTask = 1500;
inline constexpr int32_t kMaxCharTasks = 50;
inline constexpr int32_t kVarCount = 5000;
// The 64 task-local variables of each of the 1,501 characters.
inline constexpr int32_t kLocalCount = 64;
inline constexpr int32_t kTaskCount = 1501;
inline constexpr int32_t kArgStackSize = 256;

struct ScrArgStack {
    std::array<ScrToken, kArgStackSize> e{};
    int32_t depth = 0;
};

struct ScriptState {
    std::array<std::unique_ptr<CharRec>, kCharCount> charTable;
    // The running character tasks in start order; list position i is also call-stack slot i.
    std::array<int32_t, kMaxCharTasks> taskList{};
    int32_t taskCount = 0;
    std::array<int32_t, kVarCount> vars{};
    std::array<int32_t, size_t(kTaskCount) * kLocalCount> locals{};

    // The executing task.
    int32_t curTaskNo = kMainTask;
    CharRec* curTask = nullptr;
    // Its current script slot (the slot of the instructions being run).
    int32_t curModuleSlot = 0;
    // The module most recently entered (Connect, calls, returns, moves of the executing task).
    char curModuleName[260] = {};
    // Start of the current statement (also a handler's jump target) and the instruction after
    // the current command, as instruction indices in curModuleSlot.
    int32_t stmtStart = 0;
    int32_t nextIp = 0;
    // The answer word of the command being run.
    uint32_t vmFlags = 0;
    // Forced-jump mask bits, 0x1000000 a pending slot load, 0x2000000 an event bit.
    uint32_t requests = 0;
    // The record being replayed by the message replay, or null; the message that the replay
    // aims at (-1 none) and the count of messages replayed so far. The save room's replay
    // writes them.
    CharRec* replayTask = nullptr;
    int32_t replayTarget = -1;
    int32_t replayCount = 0;
    // Set by the runner around each handler call (and put back after it, so nested runs unwind).
    ScrAsker asker;
    // The work at which a pass ends the run (0: none, a player is there to end it). Counted,
    // never timed, so a run ends at the same command on every machine.
    int64_t runawayBound = 0;
    ScrRunaway runaway;
    // The value of the most recent Switch (one word for all tasks and nesting levels).
    int32_t switchValue = 0;

    // The interpreter's stack, and the stack the fetch helpers work on (normally the former).
    ScrArgStack argStack;
    ScrArgStack* args = &argStack;
    // The data area that string operands (tag 0x8002, value = offset) point into: the running
    // module's, or the compiler's while it folds.
    std::span<const char> argStrings;

    std::array<std::array<CallFrame, kCallFrames>, kCallStackCount> callStacks{};
    std::array<int32_t, kCallStackCount> callDepth{};
    std::array<ForceJumpEntry, 8> forceJumps{};
    std::array<ReserveJumpEntry, 51> reserveJumps{};

    std::array<ScriptSlot, kFixedSlots + 1> slots;  // [1..31]
    std::array<ScriptSlot, kCacheSlots + 1> cache;  // [1..63] = slots -1..-63
    std::array<int32_t, 64> mru{};                  // cache indices, newest first

    std::array<DataTableSlot, kDataTableCount> dataTables;
};

extern ScriptState gScript;

// Puts the whole script state back to its defaults (freeing every character, module and
// table), in place: the record is far too large for a copy on the stack.
void SCRresetState();
