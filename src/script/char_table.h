#pragma once
// The character table and the task list: creation, starting and stopping tasks.
#include <array>
#include <cstdint>
#include <memory>

#include "common/char_record.h"
#include "script/script_state.h"

// The record of character n, or null (also for n outside 0..1500).
inline CharRec* SCRcharAt(int32_t n) {
    return (n >= 0 && n < kCharCount) ? gScript.charTable[size_t(n)].get() : nullptr;
}
// (Re)creates character n with the defaults; null for n outside 0..1500.
CharRec* SCRcharAlloc(int32_t n);
// Stops n's task and frees its record; nothing when it does not exist.
void SCRcharFree(int32_t n);
// Starts (or restarts in place) n's task at instruction pc (index + 1) of the executing
// task's current module, with an empty call stack. 1 done; 0 when n does not exist or 50
// other tasks already run (the request is refused and nothing changes).
int32_t SCRstartChar(int32_t n, const char* moduleName, int32_t pc);
// Stops n's task (-1: every character 0..1499); later tasks move down the list with their
// call stacks.
void SCRstopChar(int32_t n);
// Takes list position i out (later tasks and their call stacks move down), whatever it holds.
void SCRremoveTaskAt(int32_t i);
// Position of n in the task list, or -1.
int32_t SCRtaskIndex(int32_t n);
// Frees every character and empties the task list.
// How many times a record was freed through the two calls above: while it holds, no number
// that was taken has become free. (Code that moves a record out of the table for a while
// puts it back before anything searches.)
uint64_t SCRcharFreeCount();
// Counts a freeing of every character at once (the whole state's reset).
void SCRnoteCharsFreed();
