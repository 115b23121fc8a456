#pragma once
// The graphics room's script commands: characters, their attributes, the drawing switches and
// the surfaces. DXGLbindCommands puts their handlers into the command table.
#include <cstdint>

void DXGLbindCommands();
void CHRbindLifecycleCommands();
void CHRbindAttributeCommands();
void CHRbindScreenCommands();
void DXGLbindSurfaceCommands();

// Shows or hides every character a group mask selects, with an optional saved visibility.
int32_t CHRshowGroup(int32_t kind, uint32_t mask, int32_t show, int32_t push);
// The hit test of character n under the mouse pointer.
uint32_t CHRhitTest(int32_t n);
// Starts n's task at a label of another module; the label's instruction, or -1.
int32_t SCRstartCharExt(int32_t n, const char* file, const char* label, bool reportErrors);

// The picture names of the script surfaces, kept for the page snapshot.
inline constexpr int32_t kSurfNameLen = 128;
