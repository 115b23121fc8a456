#pragma once
// Turning a page snapshot back into the running game: the surfaces, characters, music,
// page, text, menus, call stacks, variables, automatic display and scheduler as they stood
// at the page start, with the main task at that page's IPageStart.
#include "save/snapshot.h"

// Why the snapshot cannot be restored (a count or depth outside its table, a program counter
// outside its module, a module that does not load, an unsafe name), or nullptr. Changes
// nothing but the script cache (the modules it loads stay loaded).
const char* SAVcheckSnapshot(const SaveSnapshot& s);
// 1 restored; 0 when the snapshot was refused by the check (nothing changed) or a module
// failed to load part-way.
int32_t SAVrestoreSnapshot(const SaveSnapshot& s);
