#pragma once
// The save room's start state and command binder (the mode commands bind on their own).
void SAVinit();
void SAVbindCommands();
// Binds the commands of the save room and of every room below it: the command registry's
// first part.
void SAVbindCommandsUpToSave();
// Fills, at the engine's start, the hooks of the rooms below that read the save room: the
// script engine's slot load, the graphics room's listed surfaces, info files and snapshot
// thumbnail, the music's info-file key and the message code's stop requests, global values
// and page flags.
void SAVfillLowerHooks();
