#pragma once
// The script mode word's services: the two stop requests, the page-flag word OR-ed into
// every page, and the commands that read and change them. The word and its bits live in
// platform/shared_state.h with its one writer, SYSsetModeFlags.
#include <cstdint>

#include "platform/shared_state.h"

// Ends a skip or an auto run that was asked to stop, and takes the keys that asked out of
// this frame's input.
void SAVapplyStopRequests();
void SAVbindModeCommands();
