#pragma once
// The command table: the script language's vocabulary and the interpreter's dispatch.
//
// The descriptor words are constant data (command_table.inc); a compiled instruction names
// its entry by index, so the order is part of the compiled format, and gScrSignature,
// stored in every compiled script, is computed over names and words at start-up.
//
// Handlers are bound by index in gScrHandlers. The script engine's own handlers (statement
// end, operators, built-in functions, jumps and calls) are bound from the start, so the
// compiler can fold constants without any init. Every other command runs the empty
// routine (its arguments are evaluated and dropped) until its room binds it: a room calls
// SCRbindHandler from a binder of its own, for example
//     SCRbindHandler("LoadPic", CmdLoadPic);
// and lists that binder in ENGbindRoomHandlers (engine/room_bindings.cpp; up to the save
// room in SAVbindCommandsUpToSave, save/save_room.h), which the
// engine's start (SCRvmInit) runs through gScriptHooks. SCRresetHandlers() puts the static binding back; tests
// that put stubs in bind them after SCRvmInit.
#include <array>
#include <cstdint>
#include <string_view>

#include "script/script_types.h"

inline constexpr int32_t kScrCommandCount = 408;
inline constexpr int32_t kScrSpecialIdCount = 21;

// Entry flags (w0).
enum : uint32_t {
    kCmdHasSpecialId = 0x00000001,
    kCmdStacked = 0x00000100,
    kCmdNoFold = 0x00010000,
    kCmdGroupOnly = 0x00020000,
    kCmdRightAssoc = 0x01000000,
    kCmdNoArgList = 0x02000000,
};

// ScrContext bits (w2 and the compiler's state).
enum : uint32_t {
    kCtxStatement = 0x00000001,
    kCtxAfterOperand = 0x00000100,
    kCtxOperand = 0x00001000,
    kCtxText = 0x00010000,
    kCtxTextRun = 0x00100000,
    kCtxEscAfterArg = 0x01000000,
    kCtxEscArg = 0x10000000,
};

// Precedence classes (w3) below the operator range.
enum : int32_t { kClassSeparator = -996, kClassCommand = -997, kClassClose = -998, kClassStatementEnd = -999 };

struct ScrCommandEntry {
    const char* name;
    uint32_t flags;     // w0
    int32_t specialId;  // w1, -1 none
    uint32_t context;   // w2
    int32_t prec;       // w3
    int32_t left;       // w4
    int32_t least;      // w5
    int32_t most;       // w6, 999 no bound
    int32_t results;    // w7
};

extern const std::array<ScrCommandEntry, kScrCommandCount> gScrCommands;

// The entries' names in index order, for the lookups below.
inline constexpr std::array<std::string_view, kScrCommandCount> kScrCommandNames = {{
#define GSX_CMD(i, name, w0, w1, w2, w3, w4, w5, w6, w7) name,
#include "script/command_table.inc"
#undef GSX_CMD
}};

// Index of the nth entry (from 0) named exactly name, at compile time: a name the table
// does not hold does not compile.
consteval int32_t SCRcmd(std::string_view name, int32_t nth = 0) {
    for (int32_t i = 0; i < kScrCommandCount; ++i)
        if (kScrCommandNames[size_t(i)] == name && nth-- == 0) return i;
    throw "no such command";
}

// The entries that the compiler and the script room's own binding name.
enum ScrCmdIndex : int32_t {
    kScrStatementEnd = SCRcmd(";"),
    kScrParen = SCRcmd("("),
    kScrIndex = SCRcmd("["),
    kScrClose = SCRcmd(")"),
    kScrCloseIndex = SCRcmd("]"),
    kScrEscSemicolon = SCRcmd(";", 1),
    kScrComma = SCRcmd(","),
    kScrOpPlus = SCRcmd("+"),
    kScrOpNot = SCRcmd("~"),
    kScrOpLogNot = SCRcmd("!"),
    kScrOpNeg = SCRcmd("-"),
    kScrOpLocalRef = SCRcmd("@@"),
    kScrOpGlobalRef = SCRcmd("@"),
    kScrOpMul = SCRcmd("*"),
    kScrOpDiv = SCRcmd("/"),
    kScrOpMod = SCRcmd("%"),
    kScrOpAdd = SCRcmd("+", 1),
    kScrOpSub = SCRcmd("-", 1),
    kScrOpShl = SCRcmd("<<"),
    kScrOpShr = SCRcmd(">>"),
    kScrOpLe = SCRcmd("<="),
    kScrOpLt = SCRcmd("<"),
    kScrOpGe = SCRcmd(">="),
    kScrOpGt = SCRcmd(">"),
    kScrOpEq = SCRcmd("=="),
    kScrOpNe = SCRcmd("!="),
    kScrOpAnd = SCRcmd("&"),
    kScrOpXor = SCRcmd("^"),
    kScrOpOr = SCRcmd("|"),
    kScrOpLogAnd = SCRcmd("&&"),
    kScrOpLogOr = SCRcmd("||"),
    kScrOpAssign = SCRcmd("="),
    kScrFnMouseX = SCRcmd("%MouseX"),
    kScrFnMouseY = SCRcmd("%MouseY"),
    kScrFnMouseBL = SCRcmd("%MouseBL"),
    kScrFnMouseBR = SCRcmd("%MouseBR"),
    kScrFnRandom = SCRcmd("%Random("),
    kScrFnRandom2 = SCRcmd("%Random2("),
    kScrFnAINBOX = SCRcmd("%AINBOX("),
    kScrFnFileFlag = SCRcmd("%FileFlag"),
    kScrFnPADALL = SCRcmd("%PADALL"),
    kScrFnBitMask = SCRcmd("%BitMask("),
    kScrFnSinMul = SCRcmd("%SinMul("),
    kScrFnCosMul = SCRcmd("%CosMul("),
    kScrFnAng = SCRcmd("%Ang("),
    kScrFnDist = SCRcmd("%Dist("),
    kScrFnSqrt = SCRcmd("%Sqrt("),
    kScrFnBitSHL = SCRcmd("%BitSHL("),
    kScrFnBitSHR = SCRcmd("%BitSHR("),
    kScrConnect = SCRcmd("Connect"),
    kScrJump = SCRcmd("Jump"),
    kScrExtJump = SCRcmd("ExtJump"),
    kScrForceJump = SCRcmd("ForceJump"),
    kScrCall = SCRcmd("Call"),
    kScrExtCall = SCRcmd("ExtCall"),
    kScrReturn = SCRcmd("Return"),
    kScrClrRet = SCRcmd("ClrRet"),
    kScrGetLabel = SCRcmd("GetLabel"),
    kScrGetExtLabel = SCRcmd("GetExtLabel"),
    kScrCallSub = SCRcmd("CallSub"),
    kScrExtCallSub = SCRcmd("ExtCallSub"),
    kScrCallPop = SCRcmd("CallPop"),
    kScrCallPush = SCRcmd("CallPush"),
    kScrReserveJump = SCRcmd("ReserveJump"),
    kScrWait = SCRcmd("Wait"),
    kScrWaitR = SCRcmd("WaitR"),
    kScrIf = SCRcmd("If"),
    kScrIf2 = SCRcmd("If2"),
    kScrElse = SCRcmd("Else"),
    kScrEndIf = SCRcmd("EndIf"),
    kScrSwitch = SCRcmd("Switch"),
    kScrCase = SCRcmd("Case"),
    kScrEndSwitch = SCRcmd("EndSwitch"),
    kScrContinue = SCRcmd("Continue"),
    kScrBreak = SCRcmd("Break"),
};
extern std::array<ScrHandler, kScrCommandCount> gScrHandlers;
// Entry index of each special id (0 MsgOut ... 20 IPageStart).
extern const std::array<int32_t, kScrSpecialIdCount> gScrSpecialIds;
extern const uint32_t gScrSignature;

// The hash over the first n entries (names and descriptor words), modulo 4014.
uint32_t SCRtableSignature(const ScrCommandEntry* entries, int32_t n);

// The handler of entries that do nothing when run.
void SCRemptyRoutine(ArgCursor& c);

// Binds a handler: 1 done, 0 when the index is outside the table or no entry has the name
// (names are matched exactly; for a shared name the first entry is bound).
int32_t SCRbindHandler(int32_t index, ScrHandler fn);
int32_t SCRbindHandler(std::string_view name, ScrHandler fn);
// Index of the first entry named exactly name, or -1.
int32_t SCRcommandIndex(std::string_view name);
void SCRresetHandlers();

// Special ids.
enum : int32_t {
    kSpMsgOut = 0,
    kSpOpenMsg,
    kSpCloseMsg,
    kSpStatementEnd,
    kSpParen,
    kSpIndex,
    kSpClose,
    kSpCloseIndex,
    kSpEscSemicolon,
    kSpComma,
    kSpLocalRef,
    kSpGlobalRef,
    kSpIf2,
    kSpElse,
    kSpEndIf,
    kSpSwitch,
    kSpCase,
    kSpEndSwitch,
    kSpContinue,
    kSpBreak,
    kSpPageStart,
};
