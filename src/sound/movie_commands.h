#pragma once
#include "script/script_types.h"

void CmdMovieS(ArgCursor& c);
// Binds MovieS into the command table.
void MOVbindCommands();
