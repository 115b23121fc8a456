#pragma once
// The hooks of the rooms below that the script room fills at the engine's start: the
// platform's reading of script variables.
void SCRfillLowerHooks();
