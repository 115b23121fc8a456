#pragma once
// The instructions of a loaded script as the interpreter reads them: decoded once when the
// image is set, so the dispatch loop neither scans for the end of an operand run nor adds
// up a command's argument count, and runs the operators itself.
#include <cstdint>
#include <vector>

#include "common/arith.h"
#include "script/compiled_image.h"
#include "script/operator_formulas.h"

// Operators the interpreter runs in its own loop while the command's handler is the one
// the script engine binds for it (a room or a test that binds another still gets called):
// kFast<name> for each fast one in operator_table.inc, in its order.
enum ScrFastOp : uint8_t {
    kFastNone = 0,
#define GSX_FAST(name, handler, arity, number) kFast##name,
#include "script/operator_table.inc"
    kFastOpCount,
};
// In ScrOp::fast beside the operator: the next instruction is a statement end.
inline constexpr uint8_t kFastEndsStatement = 0x80;
// Beside an operator with a number for its result: the next instruction assigns it.
inline constexpr uint8_t kFastThenAssign = 0x40;
// Beside an operator with a number for its result: a string operand and an If follow.
inline constexpr uint8_t kFastThenIf = 0x20;
inline constexpr uint8_t kFastKindMask = 0x1F;
static_assert(kFastOpCount <= kFastKindMask + 1);

// One per instruction, and one after the last.
struct ScrOp {
    int32_t cmdAt;  // the first command at or after this instruction; the token count when none
    int8_t count;   // commands: the cursor's argument count (written arguments and left operands)
    uint8_t fast;   // commands: ScrFastOp, set only where the count is the operator's own; kFastEndsStatement
    int16_t code;   // commands: the command index
};
static_assert(sizeof(ScrOp) == 8);

// What each fast operator takes and gives.
struct ScrFastShape {
    int8_t arity;  // arguments
    bool number;   // its result is a number
};
inline constexpr ScrFastShape kScrFastShapes[kFastOpCount] = {
    {0, false},
#define GSX_FAST(name, handler, arity, number) {arity, number},
#include "script/operator_table.inc"
};
constexpr int32_t SCRfastArity(uint8_t kind) { return kind < kFastOpCount ? kScrFastShapes[kind].arity : 0; }
// Whether an operator's result is a number (a step of a fused statement may run it).
constexpr bool SCRfastNumberResult(uint8_t kind) { return kind < kFastOpCount && kScrFastShapes[kind].number; }

// The handler each fast operator stands for.
extern const ScrHandler kScrFastHandlers[kFastOpCount];

// One step of a statement run without the argument stack: r = the operator on *a and *b
// (*a alone for one operand), stored at *dst. Operands point at a global variable, a
// number among the decoded instructions or a step's result; a store that no one reads
// goes to a sink.
struct ScrStep {
    uint8_t kind;  // ScrFastOp: an operator with a number for its result
    int32_t* dst;
    const int32_t* a;
    const int32_t* b;
};
static_assert(sizeof(ScrStep) == 32);

// A whole statement of numbers, global variables and the engine's own operators, ending in
// its statement end or in an If on a label right before it; or a block of such statements
// that run one after another, only the last with an If. It does what the instructions do
// one by one, the argument stack aside: that is empty again at its end.
struct ScrFusedStatement {
    int32_t firstStep = 0, stepCount = 0;
    int32_t statements = 1;
    int32_t end = 0;       // the instruction after its statement end
    int32_t next = -1;     // the fused statement that starts there, -1 none
    int32_t commands = 0;  // commands it stands for, the statement end included
    int32_t peak = 0;      // stack entries its first statement's instructions take one by one
    uint32_t kinds = 0;    // bit per ScrFastOp whose handler it stands for
    // The If, -1 none: its condition is the last step's result, its label the operand
    // before it.
    int32_t ifAt = -1;
    int32_t ifRunStart = 0;  // where the If's run of operands starts
};

// A loaded image as the interpreter runs it: an op per instruction and one for the end, and
// the instructions again with room after the last, so a short operand run is copied in
// one move wherever it lies. Steps point into code, which a move keeps in place: the
// decoded form is moved, never copied.
inline constexpr int32_t kScrCodePad = 4;
struct ScrDecoded {
    std::vector<ScrOp> ops;
    std::vector<ScrToken> code;
    std::vector<int32_t> fusedAt;  // per instruction: its fused statement, -1 none
    std::vector<ScrFusedStatement> fused;
    std::vector<ScrStep> steps;
    uint32_t fusedKinds = 0;  // bit per ScrFastOp any fused statement stands for
    ScrDecoded() = default;
    ScrDecoded(const ScrDecoded&) = delete;
    ScrDecoded& operator=(const ScrDecoded&) = delete;
    ScrDecoded(ScrDecoded&&) = default;
    ScrDecoded& operator=(ScrDecoded&&) = default;
    bool fits(const ScrImage& img) const { return ops.size() == img.tokens.size() + 1; }
};

void SCRdecode(const ScrImage& img, ScrDecoded& out);
// Finds the fused statements of decoded instructions (ops and code already set).
void SCRfuseStatements(const ScrImage& img, ScrDecoded& d);
// Bit per ScrFastOp whose handler is bound to every command it stands for.
uint32_t SCRownFastKinds();
// Runs a fused statement's steps (at least one); the last one's result.
[[gnu::always_inline]] inline int32_t SCRrunSteps(const ScrStep* s, int32_t n) {
    int32_t r = 0;
    for (const ScrStep* e = s + n; s < e; ++s) {
        const int32_t a = *s->a, b = *s->b;
        switch (s->kind) {
#define GSX_FAST_UNARY(name, handler, formula) \
    case kFast##name:                          \
        r = formula(a);                        \
        break;
#define GSX_FAST_BINARY(name, handler, formula) \
    case kFast##name:                           \
        r = formula(a, b);                      \
        break;
#include "script/operator_table.inc"
            default: r = 0; break;  // never: a step is one of the above (r set on every path stays in a register)
        }
        *s->dst = r;
    }
    return r;
}
