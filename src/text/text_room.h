#pragma once
// The hooks of the rooms below that the text room fills at the engine's start: the
// platform's refill of the menu input, the script engine's fonts and the graphics room's
// page-wait mark.
void TXTfillLowerHooks();
