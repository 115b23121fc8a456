#pragma once
// The instructions of a loaded script as the interpreter reads them: decoded once when the
// image is set, so the dispatch loop neither scans for the end of an operand run nor adds
// up a command's argument count, and runs the operators itself.
#include <cstdint>
#include <vector>

#include "script/compiled_image.h"

// Operators the interpreter runs in its own loop while the command's handler is the one
// the script engine binds for it (a room or a test that binds another still gets called).
enum ScrFastOp : uint8_t {
    kFastNone = 0,
    kFastStatementEnd,  // no argument
    kFastIdentity,      // one argument
    kFastNot,
    kFastLogNot,
    kFastNeg,
    kFastGlobalRef,
    kFastLocalRef,
    kFastMul,  // two arguments
    kFastDiv,
    kFastMod,
    kFastAdd,
    kFastSub,
    kFastShl,
    kFastShr,
    kFastLe,
    kFastLt,
    kFastGe,
    kFastGt,
    kFastEq,
    kFastNe,
    kFastAnd,
    kFastXor,
    kFastOr,
    kFastLogAnd,
    kFastLogOr,
    kFastAssign,
    kFastJump,  // a label already resolved at this site: the jump without its handler
    kFastIf,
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

// Arguments each fast operator takes.
constexpr int32_t SCRfastArity(uint8_t kind) {
    if (kind == kFastStatementEnd) return 0;
    if (kind == kFastJump || kind < kFastMul) return 1;
    return 2;
}

// The handler each fast operator stands for.
extern const ScrHandler kScrFastHandlers[kFastOpCount];

// A loaded image as the interpreter runs it: an op per instruction and one for the end, and
// the instructions again with room after the last, so a short operand run is copied in
// one move wherever it lies.
inline constexpr int32_t kScrCodePad = 4;
struct ScrDecoded {
    std::vector<ScrOp> ops;
    std::vector<ScrToken> code;
    bool fits(const ScrImage& img) const { return ops.size() == img.tokens.size() + 1; }
};

void SCRdecode(const ScrImage& img, ScrDecoded& out);
