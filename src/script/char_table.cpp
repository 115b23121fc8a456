/*
 * Holds the character records and the list of those running as tasks. SCRcharAlloc makes a record,
 * SCRstartChar gives it a program and a place in the list, SCRstopChar takes both away but keeps
 * the record, and SCRcharFree stops it and destroys the record. The task list, call stacks and
 * call depths share one index, so they must move together.
 */
#include <cstring>

#include "common/cp932.h"
#include "platform/system/work_meter.h"
#include "script/char_table.h"
#include "script/args.h"
#include "script/args.h"
#include "script/call_stack.h"
#include "script/runner.h"
#include "script/script_state.h"

namespace {
uint64_t gCharFrees = 0;
}

uint64_t SCRcharFreeCount() { return gCharFrees; }
void SCRnoteCharsFreed() { ++gCharFrees; }

CharRec* SCRcharAlloc(int32_t n) {
    if (n < 0 || n >= kCharCount) return nullptr;
    if (gScrFetchProbe) gScrFetchProbe->made.push_back(n);
    // Replacing a record stops its task first, and pointers to the old record become invalid.
    SCRcharFree(n);
    gScript.charTable[size_t(n)] = std::make_unique<CharRec>();  // the defaults
    return gScript.charTable[size_t(n)].get();
}

int32_t SCRtaskIndex(int32_t n) {
    for (int32_t i = 0; i < gScript.taskCount; ++i)
        if (gScript.taskList[size_t(i)] == n) return i;
    return -1;
}

// Later tasks move down with their stacks: removing position 0 from 4, 7, 9 leaves 7, 9. A loop
// over positions finds the next task at i itself.
void SCRremoveTaskAt(int32_t i) {
    if (i < 0 || i >= gScript.taskCount) return;
    for (int32_t j = i; j + 1 < gScript.taskCount; ++j) {
        gScript.taskList[size_t(j)] = gScript.taskList[size_t(j + 1)];
        gScript.callStacks[size_t(j)] = gScript.callStacks[size_t(j + 1)];
        gScript.callDepth[size_t(j)] = gScript.callDepth[size_t(j + 1)];
    }
    --gScript.taskCount;
    gScript.taskList[size_t(gScript.taskCount)] = 0;
    gScript.callStacks[size_t(gScript.taskCount)] = {};
    gScript.callDepth[size_t(gScript.taskCount)] = 0;
}

namespace {

void stopOne(int32_t n) {
    CharRec* c = SCRcharAt(n);
    if (c) {
        c->moduleName[0] = 0;
        c->moduleSlot = 0;
        c->pc = 0;
    }
    // A listed number whose record is gone leaves the list too.
    if (const int32_t i = SCRtaskIndex(n); i >= 0) SCRremoveTaskAt(i);
}

}  // namespace

void SCRcharFree(int32_t n) {
    if (!SCRcharAt(n)) return;
    work::charge(work::kCharFree);
    // Must precede the reset, because stopping writes to the record.
    SCRstopChar(n);
    gScript.charTable[size_t(n)].reset();
    ++gCharFrees;
}

int32_t SCRstartChar(int32_t n, const char* moduleName, int32_t pc) {
    CharRec* c = SCRcharAt(n);
    if (!c) return 0;
    // The main task runs first each frame, on stack 50, and never from the list: listing it
    // would run it twice a frame with its calls on a character's stack.
    int32_t i = n == kMainTask ? kMainCallSlot : SCRtaskIndex(n);
    // A full list is refused before the record changes. A task already listed restarts in its
    // place and keeps its turn.
    if (i < 0) {
        if (gScript.taskCount >= kMaxCharTasks) return 0;
        i = gScript.taskCount;
    }
    const std::string_view name(moduleName ? moduleName : "");
    gsx::copyText(c->moduleName, sizeof c->moduleName, name);
    // The slot is the running module's; it is not looked up from moduleName.
    c->moduleSlot = gScript.curModuleSlot;
    c->pc = pc;
    gScript.callStacks[size_t(i)] = {};
    gScript.callDepth[size_t(i)] = 0;
    if (n == kMainTask) return 1;
    gScript.taskList[size_t(i)] = n;
    if (i == gScript.taskCount) ++gScript.taskCount;
    return 1;
}

void SCRstopChar(int32_t n) {
    if (n == -1) {
        // The main task is left out of -1 and stops only by its own number.
        for (int32_t k = 0; k < kMainTask; ++k) stopOne(k);
        return;
    }
    if (n >= 0 && n < kCharCount) stopOne(n);
}
