#pragma once
// The hooks of the rooms below that the simulation room fills at the engine's start: the
// event scheduler's part of the save room's page snapshot.
void SLGfillLowerHooks();
