#pragma once
// The text room's commands, bound once by the engine's registry, and the room's start state.
#include "script/script_types.h"

void TXTbindCommands();
// Every table of the text room back to its start state (fonts released).
void TXTtextInit();
// SPrintf: surface, twelve integers, format and up to 16 values printed through TXTprintf.
void CmdSPrintf(ArgCursor& c);
