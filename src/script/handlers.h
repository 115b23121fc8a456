/*
 * Gives the command handlers one shared signature, taking only the argument cursor, so that one
 * table can pair them with command indexes. A handler fetches its operands through that cursor,
 * and an operator or function pushes its result for the next command to read. The table is
 * constexpr, so operators.cpp can build its fold lookup by index from it at compile time.
 */
#pragma once
// The script engine's own command handlers and their binding by index.
#include <cstdint>

#include "script/command_table.h"
#include "script/script_types.h"

// Statement end, operators and built-in functions (operators.cpp).
void OpStatementEnd(ArgCursor& c);
// Pushes the assigned value back, so an assignment can itself be an operand, as in a chained one.
void OpAssign(ArgCursor& c);
void FnMouseX(ArgCursor& c);
void FnMouseY(ArgCursor& c);
void FnMouseBL(ArgCursor& c);
void FnMouseBR(ArgCursor& c);
void FnRandom(ArgCursor& c);
void FnRandom2(ArgCursor& c);
// The far edges are outside: with x 10 and w 5, mouse positions 10 to 14 count as inside.
void FnAINBOX(ArgCursor& c);
// Pushes 0 without reading an argument.
void FnFileFlag(ArgCursor& c);
void FnPADALL(ArgCursor& c);
// The pure operators and functions (operator_table.inc).
#define GSX_UNARY(handler, formula) void handler(ArgCursor& c);
#define GSX_BINARY(handler, formula) void handler(ArgCursor& c);
#define GSX_REF(handler, tag) void handler(ArgCursor& c);
#include "script/operator_table.inc"

// Labels, jumps, calls and call stacks (flow.cpp); the waits and the simple conditional.
void CmdConnect(ArgCursor& c);
// Also reached from CmdKeyJump, which reads its own two arguments first and leaves the cursor at
// the label.
void CmdJump(ArgCursor& c);
void CmdExtJump(ArgCursor& c);
void CmdForceJump(ArgCursor& c);
void CmdCall(ArgCursor& c);
void CmdExtCall(ArgCursor& c);
void CmdReturn(ArgCursor& c);
void CmdClrRet(ArgCursor& c);
void CmdGetLabel(ArgCursor& c);
void CmdGetExtLabel(ArgCursor& c);
void CmdCallSub(ArgCursor& c);
void CmdExtCallSub(ArgCursor& c);
void CmdCallPop(ArgCursor& c);
void CmdCallPush(ArgCursor& c);
void CmdReserveJump(ArgCursor& c);
void CmdWait(ArgCursor& c);
void CmdWaitR(ArgCursor& c);
void CmdIf(ArgCursor& c);

// The index is used directly as an array subscript when the fold table is built, so it must lie
// from 0 to kScrCommandCount - 1.
struct ScrHandlerBinding {
    int32_t index;
    ScrHandler fn;
};

// A handler may serve several commands: kScrParen and kScrOpPlus both run OpIdentity, and
// kScrIndex adds its operands just as kScrOpAdd does. An index should appear once, because in the
// fold table a later entry replaces an earlier one.
inline constexpr ScrHandlerBinding kScriptHandlerBindings[] = {
    {kScrStatementEnd, OpStatementEnd},
    {kScrParen, OpIdentity},
    {kScrIndex, OpAdd},
    {kScrOpPlus, OpIdentity},
    {kScrOpNot, OpNot},
    {kScrOpLogNot, OpLogNot},
    {kScrOpNeg, OpNeg},
    {kScrOpLocalRef, OpLocalRef},
    {kScrOpGlobalRef, OpGlobalRef},
    {kScrOpMul, OpMul},
    {kScrOpDiv, OpDiv},
    {kScrOpMod, OpMod},
    {kScrOpAdd, OpAdd},
    {kScrOpSub, OpSub},
    {kScrOpShl, OpShl},
    {kScrOpShr, OpShr},
    {kScrOpLe, OpLe},
    {kScrOpLt, OpLt},
    {kScrOpGe, OpGe},
    {kScrOpGt, OpGt},
    {kScrOpEq, OpEq},
    {kScrOpNe, OpNe},
    {kScrOpAnd, OpAnd},
    {kScrOpXor, OpXor},
    {kScrOpOr, OpOr},
    {kScrOpLogAnd, OpLogAnd},
    {kScrOpLogOr, OpLogOr},
    {kScrOpAssign, OpAssign},
    {kScrFnMouseX, FnMouseX},
    {kScrFnMouseY, FnMouseY},
    {kScrFnMouseBL, FnMouseBL},
    {kScrFnMouseBR, FnMouseBR},
    {kScrFnRandom, FnRandom},
    {kScrFnRandom2, FnRandom2},
    {kScrFnAINBOX, FnAINBOX},
    {kScrFnFileFlag, FnFileFlag},
    {kScrFnPADALL, FnPADALL},
    {kScrFnBitMask, FnBitMask},
    {kScrFnSinMul, FnSinMul},
    {kScrFnCosMul, FnCosMul},
    {kScrFnAng, FnAng},
    {kScrFnDist, FnDist},
    {kScrFnSqrt, FnSqrt},
    {kScrFnBitSHL, OpShl},
    {kScrFnBitSHR, FnBitSHR},
    {kScrConnect, CmdConnect},
    {kScrJump, CmdJump},
    {kScrExtJump, CmdExtJump},
    {kScrForceJump, CmdForceJump},
    {kScrCall, CmdCall},
    {kScrExtCall, CmdExtCall},
    {kScrReturn, CmdReturn},
    {kScrClrRet, CmdClrRet},
    {kScrGetLabel, CmdGetLabel},
    {kScrGetExtLabel, CmdGetExtLabel},
    {kScrCallSub, CmdCallSub},
    {kScrExtCallSub, CmdExtCallSub},
    {kScrCallPop, CmdCallPop},
    {kScrCallPush, CmdCallPush},
    {kScrReserveJump, CmdReserveJump},
    {kScrWait, CmdWait},
    {kScrWaitR, CmdWaitR},
    {kScrIf, CmdIf},
};

// Whether the script engine binds h to any command.
constexpr bool SCRboundToACommand(ScrHandler h) {
    // Compares function pointers, so a handler shared by several commands is found at its first
    // entry.
    for (const auto& b : kScriptHandlerBindings)
        if (b.fn == h) return true;
    return false;
}
