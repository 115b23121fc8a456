#include "script/blocks.h"

#include <string>

#include "script/char_table.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/frame_timer.h"
#include "platform/files/resolver.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "script/script_state.h"


namespace {


const std::vector<CtrlEntry>* ctrlTable() {
    const ScriptSlot* s = SCRslot(gScript.curModuleSlot);
    return s ? &s->image.ctrl : nullptr;
}

void jumpTo(int32_t ip) {
    gScript.stmtStart = ip;
    if (gScript.curTask) {
        if (const ScriptSlot* s = SCRslot(gScript.curModuleSlot)) SCRsetModuleName(*gScript.curTask, s->baseName);
        gScript.curTask->moduleSlot = gScript.curModuleSlot;
    }
    gScript.vmFlags |= kVmJump;
}

// Jumps to the first entry from `from` on (forward) whose kind is in kinds and whose depth
// is depth; nothing when there is none.
void jumpForward(const std::vector<CtrlEntry>& t, int64_t from, uint16_t kinds, int32_t depth) {
    for (int64_t i = std::max<int64_t>(from, 0); i < int64_t(t.size()); ++i) {
        const CtrlEntry& e = t[size_t(i)];
        if ((e.kind & kinds) && e.depth == depth) {
            if (e.target >= 0) jumpTo(e.target);
            return;
        }
    }
}

// The depth of the block a Continue or Break stands in. Its index names the next control
// entry; when that entry opens a nested block, the Break belongs one level up.
bool ownDepth(const std::vector<CtrlEntry>& t, int32_t c, int32_t& depth) {
    if (c < 0 || size_t(c) >= t.size()) return false;
    const CtrlEntry& e = t[size_t(c)];
    depth = (e.kind & (kCtrlIf2 | kCtrlSwitch)) ? e.depth - 1 : e.depth;
    return true;
}

}  // namespace

void CmdIf2(ArgCursor& c) {
    const int32_t idx = SCRargInt(c, -1);
    const int32_t cond = SCRargInt(c);
    const auto* t = ctrlTable();
    if (cond != 0 || !t || idx < 0 || size_t(idx) >= t->size()) return;
    jumpForward(*t, int64_t(idx) + 1, kCtrlElse | kCtrlEndIf, (*t)[size_t(idx)].depth);
}

void CmdElse(ArgCursor& c) {
    const int32_t idx = SCRargInt(c, -1);
    const auto* t = ctrlTable();
    if (!t || idx < 0 || size_t(idx) >= t->size()) return;
    jumpForward(*t, int64_t(idx) + 1, kCtrlEndIf, (*t)[size_t(idx)].depth);
}

void CmdSwitch(ArgCursor& c) {
    const int32_t idx = SCRargInt(c, -1);
    gScript.switchValue = SCRargInt(c);
    const auto* t = ctrlTable();
    if (!t || idx < 0 || size_t(idx) >= t->size()) return;
    jumpForward(*t, int64_t(idx) + 1, kCtrlCase | kCtrlEndSwitch, (*t)[size_t(idx)].depth);
}

void CmdCase(ArgCursor& c) {
    const int32_t idx = SCRargInt(c, -1);
    const int32_t value = SCRargInt(c);
    const auto* t = ctrlTable();
    if (value == gScript.switchValue || !t || idx < 0 || size_t(idx) >= t->size()) return;
    jumpForward(*t, int64_t(idx) + 1, kCtrlCase | kCtrlEndSwitch, (*t)[size_t(idx)].depth);
}

void CmdContinue(ArgCursor& c) {
    const int32_t idx = SCRargInt(c, -1);
    const auto* t = ctrlTable();
    int32_t depth = 0;
    if (!t || !ownDepth(*t, idx, depth)) return;
    for (int64_t i = int64_t(idx) - 1; i >= 0; --i) {
        const CtrlEntry& e = (*t)[size_t(i)];
        if ((e.kind & (kCtrlIf2 | kCtrlSwitch)) && e.depth == depth) {
            if (e.target >= 0) jumpTo(e.target);
            return;
        }
    }
}

void CmdBreak(ArgCursor& c) {
    const int32_t idx = SCRargInt(c, -1);
    const auto* t = ctrlTable();
    int32_t depth = 0;
    if (!t || !ownDepth(*t, idx, depth)) return;
    // From the entry itself on: it may be this block's own end.
    jumpForward(*t, idx, kCtrlEndIf | kCtrlEndSwitch, depth);
}

void CmdOn(ArgCursor& c) {
    const int32_t n = SCRargInt(c, -1);
    std::string label;
    for (int32_t i = 0; SCRhasArg(c); ++i) {
        std::string l = SCRargStr(c);
        if (i == n) label = std::move(l);
    }
    if (n < 0 || label.empty()) return;
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, true);
    if (ip >= 0) jumpTo(ip);
}

void CmdLoop(ArgCursor& c) {
    const int32_t count = SCRargInt(c);
    const std::string label = SCRargStr(c);
    SCRprobeName(label, 'l');  // looked up only while a task runs the loop
    if (!gScript.curTask) return;
    CharRec& t = *gScript.curTask;
    if (count < 0) {
        t.loopCount = 0;
        return;
    }
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, true);
    if (ip < 0) return;
    const int32_t site = ip * 8;
    // Site 0 is the module's first instruction as well as "no loop", so a separate mark
    // says that a loop runs; a stored record without the mark still counts by its site.
    const bool running = t.loopRunning != 0 || t.loopSite != 0;
    if (!running || site != t.loopSite) {
        t.loopSite = site;
        t.loopCount = count;
        t.loopRunning = 1;
    }
    if (t.loopCount > 0) --t.loopCount;
    if (t.loopCount <= 0) {
        t.loopSite = 0;
        t.loopRunning = 0;
        return;
    }
    jumpTo(ip);
}

void CmdDebugT(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    static FrameTimer timer;
    static bool started = false;
    if (!started) {
        SYStimerInit(timer);
        started = true;
    }
    const int32_t var = SCRargInt(c, -1);
    if (var < 0 || var >= kVarCount) return;
    const double ms = SYStimerElapsed(timer, 0.001);
    SCRsetVar(var, ms >= 2147483647.0 ? INT32_MAX : int32_t(ms));
}

void CmdSkipReset(ArgCursor&) {
    if (SCRreplayGuarded()) return;
    SYSpaceReset(SYStimerNow(gPlatform.frameTimer), true);
}

void CmdFileExist(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t var = SCRargInt(c, -1);
    const int32_t mode = SCRargInt(c);
    const std::string kind = SCRargStr(c);
    const std::string file = SCRargStr(c);
    if (var < 0 || var >= kVarCount) return;
    std::string path;
    uint32_t flags = 0;
    const bool found = FPKresolvePath(path, &flags, file, kind) != 0;
    SCRsetVar(var, mode == 1 ? (found ? int32_t(flags) : 0) : (found ? 1 : 0));
}
