#include "script/runner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/char_record.h"
#include "common/cp932.h"
#include "host/host.h"
#include "platform/shared_state.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "platform/system/work_meter.h"
#include "script/args.h"
#include "script/asker.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/decoded.h"
#include "script/flow.h"
#include "script/handlers.h"
#include "script/operator_formulas.h"
#include "script/pass_watch.h"
#include "script/script_hooks.h"
#include "script/slots.h"
#include "script/script_state.h"


bool SCRreplayGuarded() {
    return (gScriptModeFlags & kModeReplay) && gScript.curTask != nullptr && gScript.curTask == gScript.replayTask;
}


namespace {

// The frame's work so far, over all its tasks: commands, and what their handlers charged.
int64_t gPassUsed = 0;

// The next chunk of the frame's work, never past the runaway bound.
int32_t nextChunk() {
    int64_t c = kScrCountEvery;
    if (gScript.runawayBound > 0) c = std::clamp<int64_t>(gScript.runawayBound - gPassUsed, 1, c);
    return int32_t(c);
}

// A chunk of the frame's work: the loop counts it down by one a command and by what each
// handler charged, and where a wait could stand with the chunk run out (left of it 0 or
// below), refill() gives the next chunk, or 0 when the work has met the bound. The count stays
// in the loop's register: it is passed by value.
struct PassMeter {
    int32_t chunk = nextChunk();
    int32_t refill(int32_t left) {
        gPassUsed += int64_t(chunk) - left;
        if (gScript.runawayBound > 0 && gPassUsed >= gScript.runawayBound) return 0;
        chunk = nextChunk();
        return chunk;
    }
};

// What the handler just run charged beyond its command, bounded so that the count cannot wrap.
// A command other than an operator, a jump or an If costs a call's worth besides, by what the
// command is, not by how it is bound, so that the loop's own operators and their handlers count
// the same.
int32_t handlerCharge(uint8_t fast) {
    const int64_t own = (fast & kFastKindMask) == kFastNone ? work::kCommand : 0;
    return int32_t(std::min<int64_t>(own + work::take(), int64_t(1) << 30));
}

// The running module has no instruction left: the task ends. The main task's end ends
// the game; a character task leaves the task list.
uint32_t endOfModule() {
    if (gScript.curTaskNo != kMainTask && gScript.curTaskNo >= 0) SCRstopChar(gScript.curTaskNo);
    return kVmStopped;
}

// The pass's work met the runaway bound at ip (the command at `from` took the task there):
// the run ends. The task stops with an abort, naming the command it looped on.
uint32_t runaway(int32_t from) {
    gScript.runaway.met = true;
    gScript.runaway.work = gPassUsed;
    gScript.runaway.where = SCRplaceOf(gScript.curModuleSlot, from, &gScript.runaway.statement);
    const work::Uncounted reporting;
    SYSdebugOut("Script Loop Error:no wait in the work of %lld frames; the run ends.\n[%s] [%s]\n",
                static_cast<long long>(kScrRunawayFrames), gScript.runaway.where.c_str(),
                gScript.runaway.statement.c_str());
    return kVmAbort;
}

// A module name as a task record's 32-byte field holds it, padded with zeros.
struct ModuleField {
    std::array<char, 32> bytes{};
    size_t length;
    bool fits;
    explicit ModuleField(const std::string& s) : length(s.size()), fits(s.size() < 32) {
        if (fits) std::memcpy(bytes.data(), s.data(), s.size());
    }
};

// Whether a record's field holds the name: its first length + 1 bytes, the terminator
// included (what follows the terminator does not count).
bool sameName(const char (&field)[32], const ModuleField& name) {
    for (size_t i = 0; i <= name.length; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, field + i, 8);
        std::memcpy(&b, name.bytes.data() + i, 8);
        const size_t valid = std::min<size_t>(8, name.length + 1 - i);
        const uint64_t low = valid == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * valid)) - 1;
        const uint64_t mask = std::endian::native == std::endian::little ? low : ~(~uint64_t(0) >> (8 * valid));
        if ((a ^ b) & mask) return false;
    }
    return true;
}

}  // namespace

int32_t SCRrunTask(int32_t ip, uint32_t& flags) {
    gScript.vmFlags = 0;
    flags = 0;
    PassMeter meter;
    int32_t left = meter.chunk;  // commands before the pass may be cut
    // The stack by its fixed address, which leaves a register free in the loop.
    auto& st = gScript.argStack.e;
    for (;;) {
        // After every handler: it may have ended the engine, moved the task to another
        // module or loaded another image into this slot.
        if (!gPlatform.engineRunning) {
            flags = kVmAbort;
            return ip;
        }
        ScriptSlot* slot = SCRslot(gScript.curModuleSlot);
        const int32_t n = slot ? slot->tokenCount() : 0;
        if (!slot || ip < 0 || ip >= n) {
            flags = endOfModule();
            return ip;
        }
        if (!slot->decoded.fits(slot->image)) SCRdecode(slot->image, slot->decoded);
        const ScrToken* const code = slot->decoded.code.data();
        const ScrOp* const ops = slot->decoded.ops.data();
        gScript.argStrings = slot->data();
        // Bindings change only inside handlers, so this holds until the next one runs.
        const uint8_t endsHere =
            gScrHandlers[size_t(kScrStatementEnd)] == OpStatementEnd ? kFastEndsStatement : uint8_t(0);
        const uint8_t assignsHere = gScrHandlers[size_t(kScrOpAssign)] == OpAssign ? kFastThenAssign : uint8_t(0);
        const uint8_t ifsHere = gScrHandlers[size_t(kScrIf)] == CmdIf ? kFastThenIf : uint8_t(0);
        const uint8_t fuses = endsHere | assignsHere | ifsHere;
        const ModuleField name(slot->baseName);
        // As SCRjumpInModule, with the task's module name compared word by word before it
        // is copied: a loop finds it there every time.
        const auto jumpWithin = [&](int32_t target) {
            gScript.stmtStart = target;
            if (CharRec* t = gScript.curTask) {
                if (!name.fits || !sameName(t->moduleName, name)) SCRsetModuleName(*t, slot->baseName);
                t->moduleSlot = gScript.curModuleSlot;
            }
            gScript.vmFlags |= kVmJump;
        };
        int32_t d = gScript.argStack.depth;
        // A jump resolved in the loop, taken; true when the pass is cut at its target.
        const auto jumpCuts = [&](int32_t target, int32_t from) {
            jumpWithin(target);
            ip = target;
            if (left > 0) return false;
            if (gScrWhereAsked.load(std::memory_order_relaxed)) SCRanswerWhere(gScript.curModuleSlot, from);
            if (const int32_t more = meter.refill(left)) {
                left = more;
                return false;
            }
            gScript.argStack.depth = d;
            flags = runaway(from);
            return true;
        };
        const int32_t* const fusedAt = slot->decoded.fusedAt.data();
        // Whether the fused statements' handlers are the engine's own, asked when one comes.
        uint32_t ownKinds = 0;
        bool ownKnown = false;
        for (;;) {
            int32_t stmtStart;
            int32_t at;
            ScrOp op;
            ScrHandler h;
            if (int32_t fi = fusedAt[ip]; fi >= 0) {
                if (!ownKnown) {
                    ownKinds = SCRownFastKinds();
                    ownKnown = true;
                }
                if ((slot->decoded.fusedKinds & ~ownKinds) == 0) {
                    const ScrFusedStatement* const fused = slot->decoded.fused.data();
                    const ScrStep* const steps = slot->decoded.steps.data();
                    // Fused statements one after another, each naming the next. No handler
                    // runs among them, so a jump's effects on the task are made once, at the end.
                    int32_t jumpedTo = -1;
                    do {
                        const ScrFusedStatement& f = fused[fi];
                        if (d + f.peak > kArgStackSize) break;
                        const int32_t r = SCRrunSteps(steps + f.firstStep, f.stepCount);
                        if (f.ifAt < 0 || r == 0) {
                            d = 0;
                            left -= f.commands;
                            ip = f.end;
                            fi = f.next;
                            continue;
                        }
                        const ScrLabelSite* site =
                            size_t(f.ifAt) < slot->labelSites.size() ? &slot->labelSites[size_t(f.ifAt)] : nullptr;
                        const ScrToken& label = code[f.ifAt - 1];
                        if (!site || site->nameOffset != label.value) {
                            // The If's label is looked up by its handler, over the stack its
                            // instructions would have left.
                            if (jumpedTo >= 0) jumpWithin(jumpedTo);
                            if (f.statements > 1) d = 0;  // the If's statement starts on an empty stack
                            st[d] = ScrToken{kTokInt, 0, int16_t(kTagInt), r};
                            st[d + 1] = label;
                            d += 2;
                            left -= f.commands - 1;
                            stmtStart = f.ifRunStart;
                            at = f.ifAt;
                            op = ops[at];
                            h = gScrHandlers[size_t(op.code)];
                            goto viaHandler;
                        }
                        // The If takes what its statement pushed; its statement end does not run.
                        if (f.statements > 1) d = 0;
                        left -= f.commands - 1;
                        if (left <= 0 && jumpCuts(site->target, f.ifAt)) return ip;
                        ip = jumpedTo = site->target;
                        fi = fusedAt[ip];
                    } while (fi >= 0);
                    if (jumpedTo >= 0) jumpWithin(jumpedTo);
                }
            }
            stmtStart = ip;
            at = ops[ip].cmdAt;
            {
                // Operands straight onto the stack; beyond 256 they are dropped. Most runs have
                // at most four: four are copied at once, since entries above the depth are never
                // read before they are written.
                const int32_t k = at - ip;
                static_assert(kScrCodePad >= 4);
                if (k == 0) {
                    // a command right after a command
                } else if (k <= 4 && d <= kArgStackSize - 4) {
                    std::memcpy(st.data() + d, code + ip, 4 * sizeof(ScrToken));
                    d += k;
                } else {
                    for (int32_t m = std::min(k, kArgStackSize - d), i = 0; i < m; ++i) st[d++] = code[ip + i];
                }
                op = ops[at];
                h = gScrHandlers[size_t(op.code)];
                --left;
                const uint8_t kind = op.fast & kFastKindMask;
                if (h == kScrFastHandlers[kind] && d >= op.count) {
                    // The operator's handler, run here: the same fetches, result and stack. The
                    // count is the operator's own and the stack holds it, so a result always fits.
                    d -= op.count;
                    const auto in = [&](int32_t i) { return SCRtokenInt(st[d + i], 0); };
                    const auto out = [&](int32_t v) { st[d++] = ScrToken{kTokInt, 0, int16_t(kTagInt), v}; };
                    // Every kind has its case: the pure operators from their table, the others
                    // by hand below (a kind without one does not compile).
                    switch (ScrFastOp(kind)) {
                        case kFastNone:
                        case kFastOpCount: break;
                        case kFastStatementEnd: d = 0; break;
#define GSX_FAST_UNARY(name, handler, formula) \
    case kFast##name:                          \
        out(formula(in(0)));                   \
        break;
#define GSX_FAST_BINARY(name, handler, formula) \
    case kFast##name:                           \
        out(formula(in(0), in(1)));             \
        break;
#define GSX_FAST_REF(name, handler, tag)  \
    case kFast##name: {                   \
        const int32_t i = in(0);          \
        st[d++] = SCRmakeOperand(tag, i); \
        break;                            \
    }
#include "script/operator_table.inc"
                        case kFastAssign: {
                            const ScrToken target = st[d];
                            const int32_t v = in(1);
                            if (uint16_t(target.code) == kTagGlobal) SCRsetVar(target.value, v);
                            else SCRassignToken(target, v);
                            out(v);
                            break;
                        }
                        case kFastJump:
                        case kFastIf: {
                            // Only where the handler resolved this site's label before; the
                            // first time, and for any other label, the handler looks it up.
                            const bool isIf = kind == kFastIf;
                            if (isIf && in(0) == 0) break;
                            const ScrToken& label = st[d + (isIf ? 1 : 0)];
                            const ScrLabelSite* site =
                                size_t(at) < slot->labelSites.size() ? &slot->labelSites[size_t(at)] : nullptr;
                            if (uint16_t(label.code) != kTagString || !site || site->nameOffset != label.value) {
                                d += op.count;
                                goto viaHandler;
                            }
                            if (jumpCuts(site->target, at)) return ip;
                            continue;
                        }
                    }
                    ip = at + 1;
                    // "If a < b "label"": the If right after the operator and its label runs with
                    // them where its site is resolved (the label's push has room on the stack).
                    if ((op.fast & fuses & kFastThenIf) && d < kArgStackSize) {
                        const int32_t ifAt = at + 2;
                        const ScrToken& label = code[at + 1];
                        const ScrLabelSite* site =
                            size_t(ifAt) < slot->labelSites.size() ? &slot->labelSites[size_t(ifAt)] : nullptr;
                        if (st[d - 1].value == 0) {
                            --d;
                            --left;
                            ip = ifAt + 1;
                            if (ops[ifAt].fast & fuses & kFastEndsStatement) {
                                d = 0;
                                --left;
                                ++ip;
                            }
                            continue;
                        }
                        if (site && site->nameOffset == label.value) {
                            --d;
                            --left;
                            if (jumpCuts(site->target, ifAt)) return ip;
                            continue;
                        }
                    }
                    // "@x = a + b": the assignment right after the operator runs with it, as its
                    // own entry would (target and result on the stack, the result pushed again).
                    if ((op.fast & fuses & kFastThenAssign) && d >= 2) {
                        const int32_t v = st[d - 1].value;
                        const ScrToken target = st[d - 2];
                        if (uint16_t(target.code) == kTagGlobal) SCRsetVar(target.value, v);
                        else SCRassignToken(target, v);
                        --d;
                        st[d - 1] = ScrToken{kTokInt, 0, int16_t(kTagInt), v};
                        --left;
                        const uint8_t next = ops[ip].fast;
                        ++ip;
                        if (next & fuses & kFastEndsStatement) {
                            d = 0;
                            --left;
                            ++ip;
                        }
                        continue;
                    }
                    // The statement end after it, when that is still the engine's own.
                    if (op.fast & fuses & kFastEndsStatement) {
                        d = 0;
                        --left;
                        ++ip;
                    }
                    continue;
                }
            }
        viaHandler:
            gScript.argStack.depth = d;
            // The op after the last instruction has no operator, so the end is found here.
            if (at >= n) {
                flags = endOfModule();
                return at;
            }
            gScript.stmtStart = stmtStart;
            gScript.vmFlags = 0;
            gScript.nextIp = at + 1;
            if (h) {
                // Never below the bottom of the stack, whatever the compiled count says.
                const int32_t count = std::clamp<int32_t>(op.count, 0, d);
                gScript.argStack.depth = d - count;
                ArgCursor c{0, int8_t(count), op.code, code[at].value};
                const ScrAsker outer = gScript.asker;
                gScript.asker = {gScript.curModuleSlot, at};
                if (gScrWhereAsked.load(std::memory_order_relaxed)) SCRanswerWhere(gScript.curModuleSlot, at);
                h(c);
                gScript.asker = outer;
                // Held above -2^30: a run of costly commands with no jump between them must
                // not wrap the count.
                left = int32_t(std::max<int64_t>(int64_t(left) - handlerCharge(op.fast), -(int64_t(1) << 30)));
            }
            if (gScript.vmFlags & kVmJump) ip = gScript.stmtStart;
            else if (gScript.vmFlags & kVmRepeat) ip = stmtStart;
            else ip = gScript.nextIp;
            if (gScript.vmFlags & 0xFD) {
                flags = gScript.vmFlags;
                return ip;
            }
            // Only where a wait could stand: at a jump's target or a repeated statement.
            if (left <= 0 && (gScript.vmFlags & (kVmJump | kVmRepeat))) {
                if (gScrWhereAsked.load(std::memory_order_relaxed)) SCRanswerWhere(gScript.curModuleSlot, at);
                if (const int32_t more = meter.refill(left)) {
                    left = more;
                    break;
                }
                flags = runaway(at);
                return ip;
            }
            break;
        }
    }
}

int32_t SCRrunTasks() {
    gScript.runaway = {};
    gPassUsed = 0;
    if (gScript.requests & kRequestSlotLoad) gScriptHooks.performLoad();
    SCRrunForcedJumps();
    work::take();  // what the frame did before its tasks is not theirs

    gScript.curTaskNo = kMainTask;
    gScript.curTask = SCRcharAt(kMainTask);
    if (!gScript.curTask || gScript.curTask->pc == 0) return 1;
    gScript.curModuleSlot = gScript.curTask->moduleSlot;
    uint32_t flags = 0;
    int32_t ip = SCRrunTask(gScript.curTask->pc - 1, flags);
    if (!gPlatform.engineRunning || (flags & (kVmAbort | kVmStopped))) return 1;
    if (CharRec* m = SCRcharAt(kMainTask)) {
        m->pc = ip + 1;
        m->moduleSlot = gScript.curModuleSlot;
    }

    for (int32_t i = 0; i < gScript.taskCount;) {
        const int32_t no = gScript.taskList[size_t(i)];
        CharRec* rec = SCRcharAt(no);
        if (!rec || rec->pc == 0) {
            SCRremoveTaskAt(i);  // listed without a task: nothing to run
            continue;
        }
        gScript.curTaskNo = no;
        gScript.curTask = rec;
        gScript.curModuleSlot = rec->moduleSlot;
        ip = SCRrunTask(rec->pc - 1, flags);
        if (!gPlatform.engineRunning || (flags & kVmAbort)) return 1;
        if (flags & kVmStopped) continue;
        if (CharRec* r = SCRcharAt(no)) {
            r->pc = ip + 1;
            r->moduleSlot = gScript.curModuleSlot;
        }
        ++i;
    }
    return 0;
}

int32_t SCRvmInit() {
    gScriptHooks.bindHandlers();
    gScriptHooks.handlersBound();
    // The variables the engine sets before the start (the text settings it read) stay.
    const std::vector<int32_t> vars(gScript.vars.begin(), gScript.vars.end());
    SCRresetState();
    std::copy(vars.begin(), vars.end(), gScript.vars.begin());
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
    gScript.curModuleSlot = s;
    m->moduleSlot = s;
    SCRsetModuleName(*m, slot->baseName);
    // The start script is the first module entered: page snapshots and ReserveJump's
    // default file name it until a Connect or call moves on.
    std::snprintf(gScript.curModuleName, sizeof gScript.curModuleName, "%s", name);
    return 1;
}

void SCRvmExit() {
    gScriptHooks.deleteFonts();
    SCRcharFree(kMainTask);
}
