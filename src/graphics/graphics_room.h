#pragma once
// The hooks of the rooms below that the graphics room fills at the engine's start: the
// platform's surface load and free for the cursor pictures.
void DXGLfillLowerHooks();
