#pragma once
// The text room's commands, bound once by the engine's registry, and the room's start state.
void TXTbindCommands();
// Every table of the text room back to its start state (fonts released).
void TXTtextInit();
