#pragma once
// What the script engine calls of the save subsystem.
#include <cstdint>

// Performs a pending slot load (bit 0x1000000 of gScriptRequests), clearing that bit; 1 when
// the page snapshot was restored.
int32_t SAVperformLoad();
