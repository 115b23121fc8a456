#pragma once
// The script engine's own command handlers and their binding by index.
#include <cstdint>

#include "script/script_types.h"

// Statement end, operators and built-in functions (operators.cpp).
void OpStatementEnd(ArgCursor& c);
void OpIdentity(ArgCursor& c);
void OpNot(ArgCursor& c);
void OpLogNot(ArgCursor& c);
void OpNeg(ArgCursor& c);
void OpGlobalRef(ArgCursor& c);
void OpLocalRef(ArgCursor& c);
void OpMul(ArgCursor& c);
void OpDiv(ArgCursor& c);
void OpMod(ArgCursor& c);
void OpAdd(ArgCursor& c);
void OpSub(ArgCursor& c);
void OpShl(ArgCursor& c);
void OpShr(ArgCursor& c);
void OpLe(ArgCursor& c);
void OpLt(ArgCursor& c);
void OpGe(ArgCursor& c);
void OpGt(ArgCursor& c);
void OpEq(ArgCursor& c);
void OpNe(ArgCursor& c);
void OpAnd(ArgCursor& c);
void OpXor(ArgCursor& c);
void OpOr(ArgCursor& c);
void OpLogAnd(ArgCursor& c);
void OpLogOr(ArgCursor& c);
void OpAssign(ArgCursor& c);
void FnMouseX(ArgCursor& c);
void FnMouseY(ArgCursor& c);
void FnMouseBL(ArgCursor& c);
void FnMouseBR(ArgCursor& c);
void FnRandom(ArgCursor& c);
void FnRandom2(ArgCursor& c);
void FnAINBOX(ArgCursor& c);
void FnFileFlag(ArgCursor& c);
void FnPADALL(ArgCursor& c);
void FnBitMask(ArgCursor& c);
void FnSinMul(ArgCursor& c);
void FnCosMul(ArgCursor& c);
void FnAng(ArgCursor& c);
void FnDist(ArgCursor& c);
void FnSqrt(ArgCursor& c);
void FnBitSHR(ArgCursor& c);

// Labels, jumps, calls and call stacks (flow.cpp); the waits and the simple conditional.
void CmdConnect(ArgCursor& c);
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

struct ScrHandlerBinding {
    int32_t index;
    ScrHandler fn;
};

inline constexpr ScrHandlerBinding kScriptHandlerBindings[] = {
    {3, OpStatementEnd}, {4, OpIdentity}, {5, OpAdd},      {10, OpIdentity}, {11, OpNot},      {12, OpLogNot},
    {13, OpNeg},         {14, OpLocalRef}, {15, OpGlobalRef}, {16, OpMul},   {17, OpDiv},      {18, OpMod},
    {19, OpAdd},         {20, OpSub},     {21, OpShl},     {22, OpShr},      {23, OpLe},       {24, OpLt},
    {25, OpGe},          {26, OpGt},      {27, OpEq},      {28, OpNe},       {29, OpAnd},      {30, OpXor},
    {31, OpOr},          {32, OpLogAnd},  {33, OpLogOr},   {34, OpAssign},   {35, FnMouseX},   {36, FnMouseY},
    {37, FnMouseBL},     {38, FnMouseBR}, {39, FnRandom},  {40, FnRandom2},  {41, FnAINBOX},   {42, FnFileFlag},
    {43, FnPADALL},      {44, FnBitMask}, {45, FnSinMul},  {46, FnCosMul},   {47, FnAng},      {48, FnDist},
    {49, FnSqrt},        {50, OpShl},     {51, FnBitSHR},
    {106, CmdConnect},   {107, CmdJump},  {108, CmdExtJump}, {109, CmdForceJump}, {110, CmdCall}, {111, CmdExtCall},
    {112, CmdReturn},    {113, CmdClrRet}, {114, CmdGetLabel}, {115, CmdGetExtLabel}, {116, CmdCallSub},
    {117, CmdExtCallSub}, {118, CmdCallPop}, {119, CmdCallPush}, {120, CmdReserveJump}, {121, CmdWait},
    {122, CmdWaitR},     {123, CmdIf},
};
