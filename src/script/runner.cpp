#include "script/runner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/cp932.h"
#include "platform/environment.h"
#include "platform/window_state.h"
#include "script/args.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/script_hooks.h"
#include "script/slots.h"

int32_t gCurTaskNo = kMainTask;
CharRec* gCurTask = nullptr;
int32_t gCurModuleSlot = 0;
char gCurModuleName[260] = {};
int32_t gVmStmtStart = 0;
int32_t gVmNextIp = 0;
uint32_t gVmFlags = 0;
uint32_t gScriptRequests = 0;
CharRec* gReplayTask = nullptr;
int32_t gReplayTarget = -1;
int32_t gReplayCount = 0;

bool SCRreplayGuarded() { return (gScriptHooks.modeFlags() & 0x2) && gCurTask != nullptr && gCurTask == gReplayTask; }

namespace {

// The running module has no instruction left: the task ends. The main task's end ends
// the game; a character task leaves the task list.
uint32_t endOfModule() {
    if (gCurTaskNo != kMainTask && gCurTaskNo >= 0) SCRstopChar(gCurTaskNo);
    return kVmStopped;
}

}  // namespace

int32_t SCRrunTask(int32_t ip, uint32_t& flags) {
    gVmFlags = 0;
    flags = 0;
    for (;;) {
        if (!gEngineRunning) {
            flags = kVmAbort;
            return ip;
        }
        const int32_t stmtStart = ip;
        gVmStmtStart = ip;
        const ScriptSlot* slot = SCRslot(gCurModuleSlot);
        const int32_t n = slot ? slot->tokenCount() : 0;
        if (!slot || ip < 0 || ip >= n) {
            flags = endOfModule();
            return ip;
        }
        const ScrToken* code = slot->image.tokens.data();
        gArgStrings = slot->data();
        {
            // Operands straight onto the interpreter's stack; beyond 256 they are dropped.
            int32_t d = gArgStack.depth;
            for (; ip < n && SCRisOperand(code[ip]); ++ip)
                if (d < kArgStackSize) gArgStack.e[size_t(d++)] = code[ip];
            gArgStack.depth = d;
        }
        if (ip >= n) {
            flags = endOfModule();
            return ip;
        }
        const ScrToken cmd = code[ip];
        gVmFlags = 0;
        gVmNextIp = ip + 1;
        if (const ScrHandler h = gScrHandlers[size_t(cmd.code)]) {
            int32_t count = int8_t(uint8_t(cmd.count + uint8_t(gScrCommands[size_t(cmd.code)].left)));
            // Never below the bottom of the stack, whatever the compiled count says.
            count = std::clamp(count, 0, gArgStack.depth);
            gArgStack.depth -= count;
            ArgCursor c{0, int8_t(count), cmd.code, cmd.value};
            h(c);
        }
        if (gVmFlags & kVmJump) ip = gVmStmtStart;
        else if (gVmFlags & kVmRepeat) ip = stmtStart;
        else ip = gVmNextIp;
        if (gVmFlags & 0xFD) {
            flags = gVmFlags;
            return ip;
        }
    }
}

int32_t SCRrunTasks() {
    if (gScriptRequests & kRequestSlotLoad) gScriptHooks.performLoad();
    SCRrunForcedJumps();

    gCurTaskNo = kMainTask;
    gCurTask = SCRcharAt(kMainTask);
    if (!gCurTask || gCurTask->pc == 0) return 1;
    gCurModuleSlot = gCurTask->moduleSlot;
    uint32_t flags = 0;
    int32_t ip = SCRrunTask(gCurTask->pc - 1, flags);
    if (!gEngineRunning || (flags & (kVmAbort | kVmStopped))) return 1;
    if (CharRec* m = SCRcharAt(kMainTask)) {
        m->pc = ip + 1;
        m->moduleSlot = gCurModuleSlot;
    }

    for (int32_t i = 0; i < gTaskCount;) {
        const int32_t no = gTaskList[size_t(i)];
        CharRec* rec = SCRcharAt(no);
        if (!rec || rec->pc == 0) {
            SCRremoveTaskAt(i);  // listed without a task: nothing to run
            continue;
        }
        gCurTaskNo = no;
        gCurTask = rec;
        gCurModuleSlot = rec->moduleSlot;
        ip = SCRrunTask(rec->pc - 1, flags);
        if (!gEngineRunning || (flags & kVmAbort)) return 1;
        if (flags & kVmStopped) continue;
        if (CharRec* r = SCRcharAt(no)) {
            r->pc = ip + 1;
            r->moduleSlot = gCurModuleSlot;
        }
        ++i;
    }
    return 0;
}

void SCRrunnerInit() {
    gCurTaskNo = kMainTask;
    gCurTask = nullptr;
    gCurModuleSlot = 0;
    gCurModuleName[0] = 0;
    gVmStmtStart = gVmNextIp = 0;
    gVmFlags = 0;
    gScriptRequests = 0;
    gReplayTask = nullptr;
    gReplayTarget = -1;
    gReplayCount = 0;
    gArgStack.depth = 0;
    gArgs = &gArgStack;
    gArgStrings = {};
    SCRcharTableInit();
    SCRcallStacksInit();
    SCRflowInit();
    SCRslotsInit();
}

int32_t SCRvmInit() {
    gScriptHooks.bindHandlers();
    SCRrunnerInit();
    CharRec* m = SCRcharAlloc(kMainTask);
    if (m) m->pc = 0;
    gScriptHooks.initFonts();
    return m ? 1 : 0;
}

int32_t SCRloadMainScript(const char* name) {
    CharRec* m = SCRcharAt(kMainTask);
    if (!m || !name) return 0;
    const int32_t s = SCRloadScript(-1, name);
    const ScriptSlot* slot = SCRslot(s);
    if (!slot) return 0;
    m->pc = SCRfirstLabel(s) + 1;
    m->msgPos = 0;
    gCurModuleSlot = s;
    m->moduleSlot = s;
    SCRsetModuleName(*m, slot->baseName);
    // The start script is the first module entered: page snapshots and ReserveJump's
    // default file name it until a Connect or call moves on.
    std::snprintf(gCurModuleName, sizeof gCurModuleName, "%s", name);
    return 1;
}

void SCRvmExit() {
    gScriptHooks.deleteFonts();
    SCRcharFree(kMainTask);
}
