#pragma once
// The text room's commands, bound once by the engine's registry.
#include "script/script_types.h"

void TXTbindCommands();
// SPrintf: surface, twelve integers, format and up to 16 values printed through TXTprintf.
void CmdSPrintf(ArgCursor& c);
