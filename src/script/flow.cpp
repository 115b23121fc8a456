/*
 * Moves script tasks between instructions: jumps, calls and returns, conditional jumps, waits, and
 * jumps that are reserved or forced from outside the running line. Commands turn a label into an
 * instruction index in a loaded module; a negative index means nothing moves. The running task's
 * place lives in gScript (curModuleSlot, curModuleName, stmtStart), another task's in its CharRec.
 * A call pushes a frame with the caller's module name and return offset before the place changes,
 * and CmdReturn loads that module by name again. Module slot first, then the jump, since the jump
 * copies the slot into the task.
 */
#include "script/flow.h"

#include <cstring>
#include <string>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/i18n.h"
#include "common/path.h"
#include "script/char_table.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/work_meter.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/asker.h"
#include "script/call_stack.h"
#include "script/handlers.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/variables.h"
#include "script/script_state.h"


namespace {

// Takes the untranslated English text and translates it here, in code page 932 for the box or for
// the debug output when no host is installed. Callers therefore pass text marked with trMark, not
// already translated.
void messageBox(const char* english) {
    if (host::installed()) SYSmessageBox(gsx::trCp932(english), "", MB_OK);
    else SYSdebugOut("%s", gsx::tr(english));
}

// The box names only the label: the debug output names what was asked for and the line that asked.
void reportMissing(const char* what, std::string_view name, std::string_view in) {
    if (!SYSdebugShown()) return;  // the line that asked may take a read of the source
    const std::string where = SCRaskedAt();
    SYSdebugOut("%s:[%.*s]%s%.*s%s%s\n", what, int(name.size()), name.data(), in.empty() ? "" : " in ", int(in.size()),
                in.data(), where.empty() ? "" : ", asked at ", where.c_str());
}

// "file" with its separators fixed and ".gks" appended; the extension first cut when asked.
std::string moduleFile(std::string_view file, bool cutExt) {
    // Without the cut, an extension already present stays: "room.gks" becomes "room.gks.gks".
    // ExtCall and CallPush pass names through that way, while SCRcallCharExt cuts first.
    std::string s(cutExt ? gsx::withoutExtension(file) : file);
    STRpathSeparators(s.data());
    return s + ".gks";
}

// May be null, so callers test it before reading the module's name or path.
const ScriptSlot* curSlot() { return SCRslot(gScript.curModuleSlot); }

void jumpTo(int32_t ip) { SCRjumpInModule(ip); }

// Each task has its own call stack; a task number without an index shares the main one.
int32_t callSlot() { return SCRcallSlotOf(gScript.curTaskNo); }

// Pushes a frame; false (and nothing written) on a full stack or a name that does not fit.
bool pushFrame(int32_t stack, std::string_view module, int32_t offset) {
    // Both limits are checked before anything is written, so a refused call leaves the stack as it
    // was.
    if (gScript.callDepth[size_t(stack)] >= kCallFrames || module.size() > 31) return false;
    work::charge(work::kCall);
    // The depth is also the index of the next free frame: at depth 2 this fills frame 2 and the
    // depth becomes 3.
    CallFrame& f = gScript.callStacks[size_t(stack)][size_t(gScript.callDepth[size_t(stack)])];
    // Popping only lowers the depth, so an old frame's bytes are still here and must not trail the
    // new name.
    std::memset(&f, 0, sizeof f);
    gsx::copyText(f.moduleName, module);
    f.returnOffset = offset;
    ++gScript.callDepth[size_t(stack)];
    return true;
}

std::string curPath() {
    const ScriptSlot* s = curSlot();
    return s ? s->path : std::string();
}

// The name a frame keeps for a slot: as requested, or, when that does not fit the frame's
// 31 characters, the name without its extension, which loads the same module.
std::string frameName(const ScriptSlot& s) { return s.path.size() <= 31 ? s.path : s.baseName; }


// The bodies of Call and ExtCall once the overflow check passed. -1: nothing was done.
int32_t doCall(int32_t stack, std::string_view label) {
    // The label is looked up before the push, so a missing one leaves no frame behind for a later
    // Return.
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, true);
    if (ip < 0) return -1;
    const ScriptSlot* from = curSlot();
    // Frames hold byte offsets at 8 bytes an instruction: nextIp 12 is kept as 96, and CmdReturn
    // divides it back to 12.
    if (!from || !pushFrame(stack, frameName(*from), gScript.nextIp * 8)) return -1;
    jumpTo(ip);
    return ip;
}

// Like doCall, but into another file. The caller's name and return offset are taken before the
// lookup, because that loads a script and the frame must describe the place the call came from.
int32_t doExtCall(int32_t stack, std::string_view file, std::string_view label) {
    const std::string name = moduleFile(file, false);
    const ScriptSlot* fromSlot = curSlot();
    const std::string from = fromSlot ? frameName(*fromSlot) : std::string();
    const int32_t returnOffset = gScript.nextIp * 8;
    int32_t slot = 0;
    const int32_t ip = SCRfindExtLabel(&slot, -1, name, label, true);
    if (ip < 0) return -1;
    if (!pushFrame(stack, from, returnOffset)) return -1;
    gsx::copyText(gScript.curModuleName, name);
    // Must come before jumpTo, which reads curModuleSlot to fill in the task's module name and
    // slot.
    gScript.curModuleSlot = slot;
    jumpTo(ip);
    return ip;
}

// Tells a missing argument from an empty one: false leaves out untouched, and the label commands
// then pass null to labelArgTarget.
bool takeArg(ArgCursor& c, ScrToken& out) {
    if (!SCRhasArg(c)) return false;
    SCRgetArg(c, out);
    return true;
}

// The target a label argument names in the running module, exactly as SCRfindLabel finds
// it by name (a missing label shows its message every time). A label written as a constant
// string of this module is looked up once and kept with the module's image, at the site of
// the command (the entry holds only for the same string, so a stale site just looks again).
int32_t labelArgTarget(const ScrToken* arg) {
    ScriptSlot* s = SCRslot(gScript.curModuleSlot);
    const int32_t site = gScript.nextIp - 1;
    ScrLabelSite* cached = nullptr;
    // An argument's value is an offset into argStrings, so it identifies a label only while those
    // are this module's own strings; the same offset in another module's strings would be another
    // name. Data pointer and size must both match.
    if (arg && SCRtag(*arg) == kTagString && s && site >= 0 && size_t(site) < s->labelSites.size() &&
        gScript.argStrings.data() == s->image.data.data() && gScript.argStrings.size() == s->image.data.size() &&
        s->inUse()) {
        cached = &s->labelSites[size_t(site)];
        // A hit skips SCRfindLabel altogether, and with it the name probe and the work charge.
        if (cached->nameOffset == arg->value) return cached->target;
    }
    char label[256];
    // Nothing else fills the buffer when there is no argument; the empty label then resolves to
    // the module's first label.
    label[0] = 0;
    if (arg) SCRtokenText(*arg, label, sizeof label);
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, true);
    if (cached && ip >= 0) *cached = {arg->value, ip};
    return ip;
}

// Stores all remaining arguments in consecutive variables, so the caller must have read its own
// arguments first. With first 2100 and the values 5 and 7, variable 2100 becomes 5 and 2101
// becomes 7. Each value starts from 0, so none carries over from the argument before.
void storeValues(ArgCursor& c, int32_t first) {
    for (int32_t i = 0; SCRhasArg(c); ++i) {
        int32_t v = 0;
        SCRgetInt(c, v);
        SCRsetVar(gsx::wrapAdd(first, i), v);
    }
}

}  // namespace

// Jumps inside the module that curModuleSlot names, which the caller must have set already. The
// index is not checked here. Without a current task only the statement start and the jump flag
// change.
void SCRjumpInModule(int32_t ip) {
    gScript.stmtStart = ip;
    if (gScript.curTask) {
        // Loops jump within one module over and over: the name is usually there already.
        if (const ScriptSlot* s = curSlot()) {
            // The size test keeps the comparison inside the field, and comparing n + 1 bytes
            // includes the terminator, so a stored "abc" does not pass for "ab".
            const size_t n = s->baseName.size();
            if (n >= sizeof gScript.curTask->moduleName ||
                std::memcmp(gScript.curTask->moduleName, s->baseName.c_str(), n + 1) != 0)
                SCRsetModuleName(*gScript.curTask, s->baseName);
        }
        gScript.curTask->moduleSlot = gScript.curModuleSlot;
    }
    gScript.vmFlags |= kVmJump;
}

// Returns a copy, taken from the slot while it is in use and otherwise from the name entered last.
std::string SCRrunningModule() {
    if (const ScriptSlot* s = curSlot(); s && s->inUse()) return s->path;
    return gScript.curModuleName;
}

void SCRsetModuleName(CharRec& c, std::string_view name) { gsx::copyText(c.moduleName, name); }

int32_t SCRcallSlotOf(int32_t n) {
    const int32_t i = SCRtaskIndex(n);
    return i >= 0 ? i : kMainCallSlot;
}

// Never negative, so callers use it as a jump target unchecked: no slot, no labels or a first
// label without a target all give 0, the module's start.
int32_t SCRfirstLabel(int32_t slot) {
    const ScriptSlot* s = SCRslot(slot);
    if (!s || s->image.labels.empty() || s->image.labels.front().target < 0) return 0;
    return s->image.labels.front().target;
}

// Gives the label's instruction index, or -1 when the slot is not in use or the label is unknown.
// With show false the -1 is the only sign of failure. An empty label is no failure but stands for
// the first one.
int32_t SCRfindLabel(int32_t slot, std::string_view label, bool show) {
    SCRprobeName(label, 'l');
    const ScriptSlot* s = SCRslot(slot);
    if (!s || !s->inUse()) {
        if (show) messageBox(gsx::trMark("Label src_buf not found.\n"));
        return -1;
    }
    if (label.empty()) return SCRfirstLabel(slot);
    work::charge(work::kLabelLookup);
    const int32_t ip = SCRhashLookup(*s, label);
    if (ip < 0) {
        if (show) {
            // The box names the label asked for, as far as its name goes.
            const std::string_view name = label.substr(0, SCRidentLength(label));
            if (host::installed())
                SYSmessageBox(gsx::fillText(gsx::trCp932("Label %s not found.\n"), {name}), "", MB_OK);
            else SYSdebugOut("%s", gsx::trFill("Label %s not found.\n", {gsx::cp932ToUtf8(name)}).c_str());
            reportMissing("Label not found", name, s->path);
        }
        return -1;
    }
    return ip;
}

// Loads the file, then finds the label in it. outSlot may be null and is written only on success,
// so a caller's value survives a failure. A missing label does not undo the load.
int32_t SCRfindExtLabel(int32_t* outSlot, int32_t slotArg, std::string_view file, std::string_view label, bool show) {
    SCRprobeName(file, 'm');
    SCRprobeName(label, 'L');
    const int32_t slot = SCRloadScript(slotArg, file);
    // Slot 0 stands for a failed load.
    if (!slot) {
        if (show) {
            messageBox(gsx::trMark("ExtLabel file not found.\n"));
            reportMissing("ExtLabel file not found", file, "");
        }
        return -1;
    }
    const int32_t ip = SCRfindLabel(slot, label, show);
    if (ip >= 0 && outSlot) *outSlot = slot;
    return ip;
}

// Starts task n afresh at a label of another file; its call stack stays. For the running task it
// does not raise kVmJump, which is left to the caller. file is read again after the record is
// cleared, so it must not point into that record.
int32_t SCRjumpCharExt(int32_t n, std::string_view file, std::string_view label) {
    SCRprobeName(file, 'm');
    SCRprobeName(label, 'L');
    CharRec* c = SCRcharAt(n);
    if (!c) return -1;
    int32_t slot = 0;
    const int32_t ip = SCRfindExtLabel(&slot, -1, file, label, true);
    // Everything below overwrites the task, so a failed lookup has to leave before it.
    if (ip < 0) return -1;
    std::memset(static_cast<void*>(c), 0, sizeof *c);  // every field, not the defaults
    SCRsetModuleName(*c, file);
    c->moduleSlot = slot;
    // A record keeps its index plus one: index 0 is stored as 1, and the 0 of a cleared record
    // means no place at all.
    c->pc = ip + 1;
    if (n == gScript.curTaskNo) {
        gsx::copyText(gScript.curModuleName, file);
        gScript.curModuleSlot = slot;
        gScript.stmtStart = ip;
    }
    return ip;
}

// Makes task n call a label as if it had done so itself: unlike SCRjumpCharExt it pushes a return
// frame and keeps the rest of the record. A full stack is refused before the file is loaded.
int32_t SCRcallCharExt(int32_t n, std::string_view file, std::string_view label) {
    CharRec* c = SCRcharAt(n);
    if (!c) return -1;
    const int32_t stack = SCRcallSlotOf(n);
    if (gScript.callDepth[size_t(stack)] >= kCallFrames) return -1;
    const bool executing = n == gScript.curTaskNo;
    const ScriptSlot* from = SCRslot(executing ? gScript.curModuleSlot : c->moduleSlot);
    // The running task's return point is in gScript, a parked one's in its record, where pc is one
    // too high. A cleared record has pc 0, which gives -1 and is refused below.
    const int32_t returnIp = executing ? gScript.nextIp : c->pc - 1;
    if (!from || returnIp < 0) return -1;
    const std::string fromPath = frameName(*from);
    const std::string name = moduleFile(file, true);
    int32_t slot = 0;
    const int32_t ip = SCRfindExtLabel(&slot, -1, name, label, true);
    if (ip < 0) return -1;
    if (!pushFrame(stack, fromPath, returnIp * 8)) return -1;
    const ScriptSlot* to = SCRslot(slot);
    SCRsetModuleName(*c, to ? std::string_view(to->baseName) : std::string_view(name));
    c->moduleSlot = slot;
    // The running task continues from gScript, so its place is set there and the caller raises
    // kVmJump; a parked task picks up its place from pc.
    if (executing) {
        gsx::copyText(gScript.curModuleName, name);
        gScript.curModuleSlot = slot;
        gScript.stmtStart = ip;
    } else {
        c->pc = ip + 1;
    }
    return ip;
}

void SCRrunForcedJumps() {
    const int32_t savedTask = gScript.curTaskNo;
    // SCRjumpCharExt compares the task with curTaskNo to decide whether to change the running
    // module too; -1 keeps it to the record.
    gScript.curTaskNo = -1;  // no task executes while the engine moves them
    for (ForceJumpEntry& e : gScript.forceJumps) {
        // During a slot load the request bits are left set, so the jump is still pending on a
        // later run.
        if (!(gScript.requests & e.mask) || (gScript.requests & kRequestSlotLoad)) continue;
        const std::string file = e.file, label = e.label;
        // The main task runs next: its forced move enters the module as its own jump would.
        if (SCRjumpCharExt(e.task, file, label) >= 0 && e.task == kMainTask) gsx::copyText(gScript.curModuleName, file);
        // Cleared even when the jump failed, so a missing label is not tried again on each run. Of
        // two entries with the same mask only the first in the table runs.
        gScript.requests &= ~e.mask;
    }
    gScript.curTaskNo = savedTask;
}

// ---- Commands ----

void CmdConnect(ArgCursor& c) {
    char file[260] = {};
    SCRgetStr(c, file, 256);
    STRpathSeparators(file);
    gsx::copyText(gScript.curModuleName, file);
    const std::string name = std::string(file) + ".gks";
    const int32_t slot = SCRloadScript(-1, name);
    const ScriptSlot* s = SCRslot(slot);
    if (!s) {
        SYSdebugMissing("Script Load Error", name, SCRaskedAt);
        return;
    }
    const int32_t start = SCRfirstLabel(slot);
    // The main task jumps itself. From any other task the main task's record is moved instead, and
    // the calling task goes on with its next command.
    if (gScript.curTaskNo == kMainTask) {
        gScript.curModuleSlot = slot;
        jumpTo(start);
        return;
    }
    if (CharRec* m = SCRcharAt(kMainTask)) {
        m->pc = start + 1;
        SCRsetModuleName(*m, s->baseName);
        m->moduleSlot = slot;
        m->msgPos = 0;
    }
}

// Without an argument this goes to the module's first label; with an unknown label the script
// simply runs on.
void CmdJump(ArgCursor& c) {
    ScrToken arg{};
    const bool has = takeArg(c, arg);
    const int32_t ip = labelArgTarget(has ? &arg : nullptr);
    if (ip >= 0) jumpTo(ip);
}

void CmdExtJump(ArgCursor& c) {
    const std::string file = SCRargStr(c);
    const std::string label = SCRargStr(c);
    // SCRjumpCharExt has set the new place but not the flag. On failure neither changes.
    if (SCRjumpCharExt(gScript.curTaskNo, file, label) >= 0) gScript.vmFlags |= kVmJump;
}

// Mode 0 raises an entry's request bits for SCRrunForcedJumps, mode 1 fills the entry in, and any
// other mode resets it. An entry number outside the table does nothing.
void CmdForceJump(ArgCursor& c) {
    const int32_t mode = SCRargInt(c, 0);
    const int32_t entry = SCRargInt(c, -1);
    if (entry < 0 || entry >= int32_t(gScript.forceJumps.size())) return;
    ForceJumpEntry& e = gScript.forceJumps[size_t(entry)];
    if (mode == 0) {
        gScript.requests |= e.mask;
    } else if (mode == 1) {
        // Read only to step past the argument, since the next assignment replaces it.
        e.task = SCRargInt(c, e.task);
        // Forced jumps always move the main task.
        e.task = kMainTask;
        SCRgetStr(c, e.file);
        SCRgetStr(c, e.label);
        // SCRgetInt takes a signed reference, so the mask goes through a signed copy that starts
        // from the entry's present bits.
        int32_t mask = int32_t(e.mask);
        SCRgetInt(c, mask);
        e.mask = uint32_t(mask);
        for (int32_t& v : e.values) SCRgetInt(c, v);
    } else {
        e = ForceJumpEntry{};
    }
}

void CmdCall(ArgCursor& c) {
    const std::string label = SCRargStr(c);
    const int32_t stack = callSlot();
    // Checked here because doCall answers -1 for a missing label too: a full stack aborts, a
    // missing label lets the script run on.
    if (gScript.callDepth[size_t(stack)] >= kCallFrames) {
        messageBox(gsx::trMark("Call stack over.\n"));
        gScript.vmFlags |= kVmAbort;
        return;
    }
    doCall(stack, label);
}

void CmdExtCall(ArgCursor& c) {
    const std::string file = SCRargStr(c);
    const std::string label = SCRargStr(c);
    const int32_t stack = callSlot();
    if (gScript.callDepth[size_t(stack)] >= kCallFrames) {
        messageBox(gsx::trMark("Call stack over.\n"));
        gScript.vmFlags |= kVmAbort;
        return;
    }
    doExtCall(stack, file, label);
}

void CmdCallSub(ArgCursor& c) {
    const std::string label = SCRargStr(c);
    const int32_t first = SCRargInt(c, 2100);
    // The variables are written before the stack and label are checked, so they change even when
    // the call does not take place.
    storeValues(c, first);
    const int32_t stack = callSlot();
    if (gScript.callDepth[size_t(stack)] >= kCallFrames) {
        // Unlike Call, a full stack does not abort here: the script runs on with the next command.
        SYSdebugOut("CallSub stack overflow in [%s].\n", gScript.curModuleName);
        return;
    }
    doCall(stack, label);
}

void CmdExtCallSub(ArgCursor& c) {
    const std::string file = SCRargStr(c);
    const std::string label = SCRargStr(c);
    const int32_t first = SCRargInt(c, 2100);
    storeValues(c, first);
    const int32_t stack = callSlot();
    if (gScript.callDepth[size_t(stack)] >= kCallFrames) {
        SYSdebugOut("ExtCallSub stack overflow in [%s].\n", gScript.curModuleName);
        return;
    }
    doExtCall(stack, file, label);
}

void CmdReturn(ArgCursor&) {
    const int32_t stack = callSlot();
    if (gScript.callDepth[size_t(stack)] <= 0) {
        messageBox(gsx::trMark("Call stack under.\n"));
        gScript.vmFlags |= kVmAbort;
        return;
    }
    // The frame is copied out and popped first, so it is gone even if the module or offset is
    // refused below.
    const CallFrame f = gScript.callStacks[size_t(stack)][size_t(--gScript.callDepth[size_t(stack)])];
    const std::string name(f.moduleName, strnlen(f.moduleName, sizeof f.moduleName));
    // Frames keep a name, not a slot number, so the module is found, or loaded again, wherever it
    // now lies.
    const int32_t slot = SCRloadScript(-1, name);
    const ScriptSlot* s = SCRslot(slot);
    if (!s) return;
    const int32_t off = f.returnOffset;
    // CallPush can store any offset, so it is checked here. With 10 instructions 0, 8 and so on up
    // to 80 pass, 80 being the end, reached when the call was the last instruction; 84 and 88 are
    // refused.
    if (off < 0 || off % 8 || off / 8 > s->tokenCount()) {
        SYSdebugOut("Return offset %d outside [%s].\n", off, name.c_str());
        return;
    }
    gsx::copyText(gScript.curModuleName, name);
    gScript.curModuleSlot = slot;
    jumpTo(off / 8);
}

// Empties the call stacks of every task, not just the running one's.
void CmdClrRet(ArgCursor&) { gScript.callDepth.fill(0); }

void CmdGetLabel(ArgCursor& c) {
    const std::string label = SCRargStr(c);
    const int32_t strVar = SCRargInt(c, -1);
    const int32_t var = SCRargInt(c, -1);
    const int32_t ip = SCRfindLabel(gScript.curModuleSlot, label, false);
    if (ip >= 0) {
        const std::string path = curPath();
        // The length counts 4-byte variables with room for a terminator: 7 characters take 2, 8
        // characters take 3.
        SCRstoreText(strVar, int32_t(path.size() / 4 + 1), path);
        SCRsetVar(var, ip * 8);
    } else {
        // The text variables are left alone when the label is missing, so scripts have to test
        // this one.
        SCRsetVar(var, -1);
    }
}

void CmdGetExtLabel(ArgCursor& c) {
    const std::string file = SCRargStr(c);
    const std::string label = SCRargStr(c);
    const int32_t var = SCRargInt(c, -1);
    // Only the offset is wanted, so no slot is asked for, but the file is still loaded by this.
    const int32_t ip = SCRfindExtLabel(nullptr, -1, file, label, false);
    SCRsetVar(var, ip >= 0 ? ip * 8 : -1);
}

void CmdCallPop(ArgCursor& c) {
    const int32_t n = SCRargInt(c, 1);
    const int32_t depthVar = SCRargInt(c, -1);
    const int32_t nameVar = SCRargInt(c, -1);
    const int32_t offVar = SCRargInt(c, -1);
    const int32_t stack = callSlot();
    const int32_t d = gScript.callDepth[size_t(stack)];
    auto report = [&](int32_t depthValue, int32_t k) {
        SCRsetVar(depthVar, depthValue);
        if (k < 0 || k >= kCallFrames) return;
        const CallFrame& f = gScript.callStacks[size_t(stack)][size_t(k)];
        const std::string_view nm(f.moduleName, strnlen(f.moduleName, sizeof f.moduleName));
        SCRstoreText(nameVar, 8, nm);
        SCRsetVar(offVar, f.returnOffset);
    };
    if (n > 0) {
        // Popping more than there is empties the stack. The frame reported is the lowest one
        // dropped, whose bytes are still there: from depth 3, n = 2 leaves depth 1 and reports
        // frame 1.
        const int32_t nd = n > d ? 0 : d - n;
        gScript.callDepth[size_t(stack)] = nd;
        report(nd, nd);
    } else if (n == 0) {
        SCRsetVar(depthVar, d);
    } else {
        // A negative n looks without popping: at depth 3, -1 reads frame 2, the top, and -5 stops
        // at frame 0. The 64-bit negation keeps the lowest int32 from overflowing.
        const int32_t k = -int64_t(n) > d ? 0 : d + n;
        report(d, k);
    }
}

// Builds a return frame by hand, with the offset in bytes as CmdGetLabel gives it. The file is
// loaded to get a name that fits the frame; the offset is checked only when CmdReturn uses it.
void CmdCallPush(ArgCursor& c) {
    const std::string file = SCRargStr(c);
    const int32_t offset = SCRargInt(c, 0);
    const int32_t slot = SCRloadScript(-1, moduleFile(file, false));
    const ScriptSlot* s = SCRslot(slot);
    if (!s) return;
    if (!pushFrame(callSlot(), frameName(*s), offset))
        SYSdebugOut("CallPush stack overflow in [%s].\n", gScript.curModuleName);
}

// Modes 1 and 2 reserve a jump or a call that CmdWaitR carries out when the task gets there; mode
// 0 cancels it. Task -1 means the main task, and -2 in mode 0 clears all entries.
void CmdReserveJump(ArgCursor& c) {
    const int32_t mode = SCRargInt(c, 0);
    int32_t task = SCRargInt(c, -1);
    const std::string file = SCRargStr(c);
    const std::string label = SCRargStr(c);
    if (mode == 1 || mode == 2) {
        if (task == -1) task = kMainTask;
        ReserveJumpEntry* slot = nullptr;
        // A task's earlier reservation is replaced before a free entry is considered. With
        // neither, the request is dropped.
        for (auto& e : gScript.reserveJumps)
            if (e.kind != 0 && e.task == task) {
                slot = &e;
                break;
            }
        if (!slot)
            for (auto& e : gScript.reserveJumps)
                if (e.kind == 0) {
                    slot = &e;
                    break;
                }
        if (!slot) return;
        // No file: the reserving task's own module; the module entered last may be another
        // task's. A name that does not fit the entry goes in without its extension, or not at all.
        std::string name = file.empty() ? SCRrunningModule() : file;
        if (name.size() > 31) name = SCRbaseName(name);
        if (name.size() > 31) {
            SYSdebugOut("ReserveJump file name too long [%s].\n", name.c_str());
            return;
        }
        // Written only after the name was accepted, so a refused one leaves an earlier reservation
        // intact.
        slot->kind = mode;
        slot->task = task;
        gsx::copyText(slot->file, name);
        gsx::copyText(slot->label, label);
    } else if (mode == 0) {
        if (task == -2) {
            gScript.reserveJumps = {};
            return;
        }
        if (task == -1) task = kMainTask;
        for (auto& e : gScript.reserveJumps)
            if (e.kind != 0 && e.task == task) {
                e = ReserveJumpEntry{};
                return;
            }
    }
}

namespace {
void waitFrames(int32_t n) {
    if (!gScript.curTask) return;
    if (n < 0) {
        gScript.curTask->waitTimer = 0;
        return;
    }
    // The frame's length: halved in fast mode, so a wait lasts as many frames either way.
    const int32_t period = SYSfastMode() ? gPlatform.framePeriodMs / 2 : gPlatform.framePeriodMs;
    // The first call sets the timer and later ones count it down, ignoring n unless it is
    // negative. With a period of 16 and n = 3 the timer goes 48, 32, 16, 0: three waits, then the
    // script goes on. n = 0 does not wait.
    if (gScript.curTask->waitTimer > 0) gScript.curTask->waitTimer -= period;
    else gScript.curTask->waitTimer = gsx::wrapMul(n, period);
    if (gScript.curTask->waitTimer > 0) gScript.vmFlags |= kVmWait;
}
}  // namespace

void CmdWait(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    waitFrames(SCRargInt(c, 0));
}

void CmdWaitR(ArgCursor& c) {
    if (SCRreplayGuarded()) return;
    const int32_t n = SCRargInt(c, 0);
    for (auto& e : gScript.reserveJumps) {
        if (e.kind == 0 || e.task != gScript.curTaskNo) continue;
        // Copied and freed before it is acted on, so a reservation is used once even when its
        // label is missing.
        const ReserveJumpEntry r = e;
        e = ReserveJumpEntry{};
        const std::string file(r.file, strnlen(r.file, sizeof r.file));
        const std::string label(r.label, strnlen(r.label, sizeof r.label));
        int32_t ip = -1;
        if (r.kind == 1) ip = SCRjumpCharExt(gScript.curTaskNo, file, label);
        else if (r.kind == 2) ip = SCRcallCharExt(gScript.curTaskNo, file, label);
        else return;
        // Neither function raises the flag itself. For kind 2 the frame returns to the instruction
        // after this command.
        if (ip >= 0) gScript.vmFlags |= kVmJump;
        return;
    }
    waitFrames(n);
}

void CmdIf(ArgCursor& c) {
    const int32_t cond = SCRargInt(c, 0);
    ScrToken arg{};
    // The label is taken whether or not the branch is, but looked up only when it is, so an
    // unknown label goes unreported while the condition is 0.
    const bool has = takeArg(c, arg);
    if (cond == 0) return;
    const int32_t ip = labelArgTarget(has ? &arg : nullptr);
    if (ip >= 0) jumpTo(ip);
}
