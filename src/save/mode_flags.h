#pragma once
// The script mode word's services: the two stop requests, the page-flag word OR-ed into
// every page, and the commands that read and change them. The word itself and
// SAVsetModeFlags live in save/progress_state.h.
#include <cstdint>

inline constexpr uint32_t kModeReplay = 0x2;
inline constexpr uint32_t kModeRunning = 0x8;
inline constexpr uint32_t kModeSkipKeys = 0x100;
inline constexpr uint32_t kModeSkipRequested = 0x400;
inline constexpr uint32_t kModeSkipping = 0x800;
inline constexpr uint32_t kModeStopSkip = 0x1000;
inline constexpr uint32_t kModeAutoKey = 0x1000000;
inline constexpr uint32_t kModeAutoRequested = 0x4000000;
inline constexpr uint32_t kModeAuto = 0x8000000;
inline constexpr uint32_t kModeStopAuto = 0x10000000;
inline constexpr uint32_t kModeFlagsStart = kModeSkipKeys | kModeAutoKey;

extern int32_t gGblPageMode;

// Ends a skip or an auto run that was asked to stop, and takes the keys that asked out of
// this frame's input.
void SAVapplyStopRequests();
void SAVbindModeCommands();
