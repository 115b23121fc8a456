/*
 * Maps the engine's exit code to the status the process returns, through one switch. The usage and
 * dump statuses match no engine code; main returns them itself.
 */
#pragma once
// The process exit status for each engine exit code (a POSIX status has 8 bits).
#include <cstdint>

#include "engine/main_loop.h"

enum : int {
    kStatusNormal = 0,
    kStatusUsage = 2,
    kStatusAnotherInstance = 3,
    kStatusEnvironmentFailed = 4,
    kStatusWindowFailed = 5,
    kStatusGameStartFailed = 6,
    kStatusDumpFailed = 7,
    kStatusLockUnusable = 8,
    kStatusScriptRunaway = 9,
    kStatusOther = 1,
};

inline int exitStatusFor(int32_t code) {
    switch (code) {
        case kExitNormal: return kStatusNormal;
        case kExitAnotherInstance: return kStatusAnotherInstance;
        case kExitLockUnusable: return kStatusLockUnusable;
        case kExitEnvironmentFailed: return kStatusEnvironmentFailed;
        case kExitWindowFailed: return kStatusWindowFailed;
        case kExitGameStartFailed: return kStatusGameStartFailed;
        case kExitRunaway: return kStatusScriptRunaway;
        // A code with no case above ends as 1, so a new engine code is not taken for success.
        default: return kStatusOther;
    }
}
