#pragma once
// Structured blocks, the counted loop, and the small statements: the run-time side of
// If2 / Else / Switch / Case / Continue / Break (whose compile routines write the control
// table), On, Loop, DebugT, SkipReset and FileExist.
#include <cstdint>

#include "script/script_types.h"


void CmdIf2(ArgCursor& c);
void CmdElse(ArgCursor& c);
void CmdSwitch(ArgCursor& c);
void CmdCase(ArgCursor& c);
void CmdContinue(ArgCursor& c);
void CmdBreak(ArgCursor& c);
void CmdOn(ArgCursor& c);
void CmdLoop(ArgCursor& c);
void CmdDebugT(ArgCursor& c);
void CmdSkipReset(ArgCursor& c);
void CmdFileExist(ArgCursor& c);

// Binds the handlers above, the register commands and the data tables.
void SCRbindBlockAndRegisterCommands();

void CmdRegSet(ArgCursor& c);
void CmdRegSetStr(ArgCursor& c);
void CmdRegSetNum(ArgCursor& c);
void CmdRegLoad(ArgCursor& c);
void CmdRegPrintf(ArgCursor& c);
void CmdRegCopy(ArgCursor& c);
void CmdRegFill(ArgCursor& c);
void CmdRegStrLen(ArgCursor& c);
void CmdRegStrCut(ArgCursor& c);
void CmdRegCalc(ArgCursor& c);
void CmdFreeDBCtrl(ArgCursor& c);
