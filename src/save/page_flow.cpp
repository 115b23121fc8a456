/*
 * Keeps the script call stacks for commands that enter another module. A caller gets a stack with
 * SAVcallSlotForPush, saves its place with SAVpushReturnFrame and only then calls SAVenterModule,
 * which overwrites the current module the frame is taken from. SAVdropFrame undoes the push when
 * the target cannot be entered.
 */
#include "save/page_flow.h"

#include <cstring>
#include <string>

#include "common/char_record.h"
#include "common/cp932.h"
#include "common/i18n.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "script/flow.h"
#include "script/handlers.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/script_state.h"

// A full stack reports an error, aborts the script and gives -1, which must not be used as an
// index.
int32_t SAVcallSlotForPush() {
    const int32_t stack = SCRcallSlotOf(gScript.curTaskNo);
    if (gScript.callDepth[size_t(stack)] < kCallFrames) return stack;
    SAVstackMessage(gsx::trMark("Call stack over.\n"));
    gScript.vmFlags |= kVmAbort;
    return -1;
}

bool SAVpushReturnFrame(int32_t stack) {
    const ScriptSlot* from = SCRslot(gScript.curModuleSlot);
    if (!from || gScript.callDepth[size_t(stack)] >= kCallFrames) return false;
    // As the calls keep it: the name as requested, or without its extension when too long.
    const std::string& name = from->path.size() <= 31 ? from->path : from->baseName;
    if (name.size() > 31) return false;
    CallFrame& f = gScript.callStacks[size_t(stack)][size_t(gScript.callDepth[size_t(stack)])];
    std::memset(&f, 0, sizeof f);
    gsx::copyText(f.moduleName, name);
    // Offsets are in bytes, eight to a token: nextIp 5 is stored as 40, and the return divides by
    // 8.
    f.returnOffset = gScript.nextIp * 8;
    ++gScript.callDepth[size_t(stack)];
    return true;
}

void SAVdropFrame(int32_t stack) {
    if (stack >= 0 && stack < kCallStackCount && gScript.callDepth[size_t(stack)] > 0)
        --gScript.callDepth[size_t(stack)];
}

// ip is a token index, not a byte offset.
void SAVenterModule(std::string_view name, int32_t slot, int32_t ip) {
    gsx::copyText(gScript.curModuleName, name);
    gScript.curModuleSlot = slot;
    gScript.stmtStart = ip;
    if (gScript.curTask) {
        if (const ScriptSlot* s = SCRslot(slot)) SCRsetModuleName(*gScript.curTask, s->baseName);
        gScript.curTask->moduleSlot = slot;
    }
    gScript.vmFlags |= kVmJump;
}

void SAVstackMessage(const char* english) {
    // Callers pass the untranslated text, as translation happens here.
    if (host::installed()) SYSmessageBox(gsx::trCp932(english), "", MB_OK);
    else SYSdebugOut("%s", gsx::tr(english));
}
