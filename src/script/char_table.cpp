#include <cstring>

#include "common/cp932.h"
#include "platform/system/work_meter.h"
#include "script/char_table.h"
#include "script/args.h"
#include "script/args.h"
#include "script/call_stack.h"
#include "script/runner.h"

std::array<std::unique_ptr<CharRec>, kCharCount> gCharTable;
std::array<int32_t, kMaxCharTasks> gTaskList{};
int32_t gTaskCount = 0;

namespace {
uint64_t gCharFrees = 0;
}

uint64_t SCRcharFreeCount() { return gCharFrees; }

CharRec* SCRcharAlloc(int32_t n) {
    if (n < 0 || n >= kCharCount) return nullptr;
    if (gScrFetchProbe) gScrFetchProbe->made.push_back(n);
    SCRcharFree(n);
    gCharTable[size_t(n)] = std::make_unique<CharRec>();  // the defaults
    return gCharTable[size_t(n)].get();
}

int32_t SCRtaskIndex(int32_t n) {
    for (int32_t i = 0; i < gTaskCount; ++i)
        if (gTaskList[size_t(i)] == n) return i;
    return -1;
}

void SCRremoveTaskAt(int32_t i) {
    if (i < 0 || i >= gTaskCount) return;
    for (int32_t j = i; j + 1 < gTaskCount; ++j) {
        gTaskList[size_t(j)] = gTaskList[size_t(j + 1)];
        gCallStacks[size_t(j)] = gCallStacks[size_t(j + 1)];
        gCallDepth[size_t(j)] = gCallDepth[size_t(j + 1)];
    }
    --gTaskCount;
    gTaskList[size_t(gTaskCount)] = 0;
    gCallStacks[size_t(gTaskCount)] = {};
    gCallDepth[size_t(gTaskCount)] = 0;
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
    SCRstopChar(n);
    gCharTable[size_t(n)].reset();
    ++gCharFrees;
}

int32_t SCRstartChar(int32_t n, const char* moduleName, int32_t pc) {
    CharRec* c = SCRcharAt(n);
    if (!c) return 0;
    // The main task runs first each frame, on stack 50, and never from the list: listing it
    // would run it twice a frame with its calls on a character's stack.
    int32_t i = n == kMainTask ? kMainCallSlot : SCRtaskIndex(n);
    if (i < 0) {
        if (gTaskCount >= kMaxCharTasks) return 0;
        i = gTaskCount;
    }
    const std::string_view name(moduleName ? moduleName : "");
    gsx::copyText(c->moduleName, sizeof c->moduleName, name);
    c->moduleSlot = gCurModuleSlot;
    c->pc = pc;
    gCallStacks[size_t(i)] = {};
    gCallDepth[size_t(i)] = 0;
    if (n == kMainTask) return 1;
    gTaskList[size_t(i)] = n;
    if (i == gTaskCount) ++gTaskCount;
    return 1;
}

void SCRstopChar(int32_t n) {
    if (n == -1) {
        for (int32_t k = 0; k < kMainTask; ++k) stopOne(k);
        return;
    }
    if (n >= 0 && n < kCharCount) stopOne(n);
}

void SCRcharTableInit() {
    for (auto& c : gCharTable) c.reset();
    ++gCharFrees;
    gTaskList.fill(0);
    gTaskCount = 0;
}
