// Statements of numbers, global variables and operators turned into direct steps.
#include <algorithm>
#include <vector>

#include "script/args.h"
#include "script/command_table.h"
#include "script/decoded.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

// Results the steps of a statement hand on, and where the stores no one reads go.
int32_t gStepResults[kArgStackSize];
int32_t gStepSink;
// What a variable outside the table reads as.
const int32_t kOutsideVar = 0;
constexpr int32_t kMaxFusedLength = 1024;

// An entry of the argument stack as the statement's instructions would leave it.
struct Entry {
    enum Kind : uint8_t { Number, Var, Result, Label } kind;
    const int32_t* read;  // its value
    int32_t* store;       // where an assignment to it stores: the sink for all but variables
    int32_t token;        // Number, Var, Label: its instruction
    int32_t step;         // Result: the step that stores it, through dst2 when second
    bool second;
};

// A step as it is built: its result may go to two places, a variable and a result read on.
struct BuildStep {
    uint8_t kind;
    int32_t* dst;
    int32_t* dst2;
    const int32_t* a;
    const int32_t* b;
};

class Fuser {
public:
    Fuser(ScrDecoded& d, std::vector<BuildStep>& steps) : d_(d), steps_(steps), n_(int32_t(d.ops.size()) - 1) {}
    // The statement whose first instruction is i, its steps appended; false when any of it
    // needs the stack.
    bool at(int32_t i, ScrFusedStatement& f);

private:
    ScrDecoded& d_;
    std::vector<BuildStep>& steps_;
    int32_t n_;
    std::vector<Entry> st_;
    int32_t results_ = 0;

    int32_t*& field(const Entry& e) {
        BuildStep& s = steps_[size_t(e.step)];
        return e.second ? s.dst2 : s.dst;
    }
    bool pushResult(bool second) {
        if (results_ >= kArgStackSize) return false;
        Entry e{Entry::Result, &gStepResults[results_], &gStepSink, -1, int32_t(steps_.size()) - 1, second};
        field(e) = &gStepResults[results_++];
        st_.push_back(e);
        return true;
    }
};

bool Fuser::at(int32_t i, ScrFusedStatement& f) {
    st_.clear();
    results_ = 0;
    const size_t first = steps_.size();
    int32_t lastCommand = i - 1;
    // A longer statement runs through the stack: decoding looks at no more than this many
    // instructions from each start.
    for (int32_t j = i; j < std::min(n_, i + kMaxFusedLength); ++j) {
        const ScrToken& t = d_.code[size_t(j)];
        if (SCRisOperand(t)) {
            const uint16_t tag = SCRtag(t);
            if (tag == kTagInt) {
                st_.push_back({Entry::Number, &d_.code[size_t(j)].value, &gStepSink, j, -1, false});
            } else if (tag == kTagGlobal) {
                const bool inside = t.value >= 0 && t.value < kVarCount;
                st_.push_back({Entry::Var, inside ? &gScript.vars[size_t(t.value)] : &kOutsideVar,
                               inside ? &gScript.vars[size_t(t.value)] : &gStepSink, j, -1, false});
            } else if (tag == kTagString) {
                st_.push_back({Entry::Label, nullptr, &gStepSink, j, -1, false});
            } else {
                return false;
            }
            f.peak = std::max(f.peak, int32_t(st_.size()));
            continue;
        }
        const uint8_t kind = d_.ops[size_t(j)].fast & kFastKindMask;
        if (kind == kFastNone) return false;
        ++f.commands;
        f.kinds |= uint32_t(1) << kind;
        if (kind == kFastStatementEnd) {
            if (steps_.size() == first) return false;
            f.end = j + 1;
            break;
        }
        if (kind == kFastIf) {
            // Only an If whose condition and label are all the statement left, with the
            // statement end right after it.
            if (st_.size() != 2 || st_[1].kind != Entry::Label || st_[0].kind == Entry::Label) return false;
            if (j + 1 >= n_ || (d_.ops[size_t(j) + 1].fast & kFastKindMask) != kFastStatementEnd) return false;
            if (steps_.size() == first) return false;
            // The condition is a result, so the last step's: the If reads it from there.
            if (st_[0].kind != Entry::Result || st_[0].step != int32_t(steps_.size()) - 1) return false;
            f.ifAt = j;
            f.ifRunStart = lastCommand + 1;
            f.kinds |= uint32_t(1) << kFastStatementEnd;
            ++f.commands;
            f.end = j + 2;
            break;
        }
        if (!SCRfastNumberResult(kind) && kind != kFastAssign) return false;
        const size_t arity = size_t(SCRfastArity(kind));
        if (st_.size() < arity) return false;  // it would take entries from before the statement
        const Entry a = st_[st_.size() - arity], b = st_.back();
        st_.resize(st_.size() - arity);
        if (b.kind == Entry::Label || a.kind == Entry::Label) return false;
        lastCommand = j;
        if (kind == kFastAssign) {
            // An operator's result assigned at once: that step stores it in the variable too.
            const bool fresh = b.kind == Entry::Result && !b.second && b.step == int32_t(steps_.size()) - 1 &&
                               steps_.back().dst2 == &gStepSink;
            if (fresh) {
                steps_.back().dst = a.store;
            } else {
                steps_.push_back({kFastIdentity, a.store, &gStepSink, b.read, b.read});
            }
            if (!pushResult(true)) return false;
        } else {
            steps_.push_back({kind, &gStepSink, &gStepSink, a.read, b.read});
            if (!pushResult(false)) return false;
        }
        f.peak = std::max(f.peak, int32_t(st_.size()));
    }
    if (f.end == 0 || f.peak > kArgStackSize) return false;
    // Results left for the statement end are read by no one.
    for (const Entry& e : st_)
        if (e.kind == Entry::Result) field(e) = &gStepSink;
    f.firstStep = int32_t(first);
    f.stepCount = int32_t(steps_.size() - first);
    return true;
}

}  // namespace

void SCRfuseStatements(const ScrImage& img, ScrDecoded& d) {
    const int32_t n = int32_t(d.ops.size()) - 1;
    d.fusedAt.assign(d.ops.size(), -1);
    d.fused.clear();
    d.steps.clear();
    d.fusedKinds = 0;
    // Each statement on its own first.
    std::vector<BuildStep> built;
    std::vector<ScrFusedStatement> single;
    std::vector<int32_t> singleAt(d.ops.size(), -1);
    Fuser fuser(d, built);
    for (int32_t i = 0; i < n; ++i) {
        // A run of operands starts after a command, where the interpreter may arrive.
        if (i > 0 && SCRisOperand(d.code[size_t(i) - 1])) continue;
        ScrFusedStatement f;
        const size_t mark = built.size();
        if (fuser.at(i, f)) {
            singleAt[size_t(i)] = int32_t(single.size());
            single.push_back(f);
        } else {
            built.resize(mark);
        }
    }
    // A statement that only the one before it leads to, when that one has no If, runs in
    // the same block; any other starts a block of its own.
    std::vector<uint8_t> head(d.ops.size(), 1);
    for (const ScrFusedStatement& f : single)
        if (f.ifAt < 0) head[size_t(f.end)] = 0;
    for (const ScrLabel& l : img.labels)
        if (l.target >= 0 && l.target < n) head[size_t(l.target)] = 1;
    auto emit = [&](const ScrFusedStatement& f) {
        for (int32_t k = f.firstStep; k < f.firstStep + f.stepCount; ++k) {
            const BuildStep& b = built[size_t(k)];
            // A result read on goes there first, then to its variable.
            if (b.dst2 == &gStepSink) {
                d.steps.push_back({b.kind, b.dst, b.a, b.b});
            } else {
                d.steps.push_back({b.kind, b.dst2, b.a, b.b});
                d.steps.push_back({kFastIdentity, b.dst, b.dst2, b.dst2});
            }
        }
    };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t si = singleAt[size_t(i)];
        if (si < 0) continue;
        ScrFusedStatement block = single[size_t(si)];
        block.firstStep = int32_t(d.steps.size());
        block.commands = 0;
        block.kinds = 0;
        block.statements = 0;
        // A statement inside a block keeps an entry of its own for a task that arrives there.
        for (int32_t at = si;;) {
            const ScrFusedStatement& f = single[size_t(at)];
            emit(f);
            block.commands += f.commands;
            block.kinds |= f.kinds;
            ++block.statements;
            block.end = f.end;
            block.ifAt = f.ifAt;
            block.ifRunStart = f.ifRunStart;
            if (!head[size_t(i)] || f.ifAt >= 0 || head[size_t(f.end)] || singleAt[size_t(f.end)] < 0) break;
            at = singleAt[size_t(f.end)];
        }
        block.stepCount = int32_t(d.steps.size()) - block.firstStep;
        d.fusedAt[size_t(i)] = int32_t(d.fused.size());
        d.fused.push_back(block);
        d.fusedKinds |= block.kinds;
    }
    for (ScrFusedStatement& f : d.fused) f.next = d.fusedAt[size_t(f.end)];
}
