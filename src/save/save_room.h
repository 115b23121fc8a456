#pragma once
// The save room's start state and command binder (the mode commands bind on their own).
void SAVinit();
void SAVbindCommands();
