#pragma once
// The sound commands of the script language, bound into the command table by SNDbindCommands.
#include "script/script_types.h"

void CmdSndInit(ArgCursor& c);
void CmdConfig(ArgCursor& c);
void CmdPcmPlay(ArgCursor& c);
void CmdPcmLoad(ArgCursor& c);
void CmdPcmLPlay(ArgCursor& c);
void CmdPcmStop(ArgCursor& c);
void CmdPcmVol(ArgCursor& c);
void CmdPcmGetPos(ArgCursor& c);
void CmdSeMVol(ArgCursor& c);
void CmdVoiceMVol(ArgCursor& c);
void CmdBgmMVol(ArgCursor& c);
void CmdSysVoice(ArgCursor& c);

void SNDbindCommands();
