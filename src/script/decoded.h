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
    kFastStatementEnd,
    kFastIdentity,
    kFastNot,
    kFastLogNot,
    kFastNeg,
    kFastGlobalRef,
    kFastLocalRef,
    kFastMul,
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
    kFastOpCount,
};

// One per instruction, and one after the last.
struct ScrOp {
    int32_t cmdAt;  // the first command at or after this instruction; the token count when none
    int8_t count;   // commands: the cursor's argument count (written arguments and left operands)
    uint8_t fast;   // commands: ScrFastOp
    int16_t code;   // commands: the command index
};
static_assert(sizeof(ScrOp) == 8);

// The handler each fast operator stands for.
extern const ScrHandler kScrFastHandlers[kFastOpCount];

void SCRdecode(const ScrImage& img, std::vector<ScrOp>& out);
