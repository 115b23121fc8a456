#pragma once
// The numbers of the script variables and the global flags and values that mean something to
// the engine itself. They live here, below every room, since input and frame pacing read
// some of them through their hooks.
#include <cstdint>

// Variables with a meaning to the engine itself.
inline constexpr int32_t kVarTextCode = 8;       // the configured font code (global value 31 at start)
inline constexpr int32_t kVarSmoothText = 9;     // smoothed text 1, plain 0 (global value 32 at start)
inline constexpr int32_t kVarGameEnd = 10;       // 1 ends the game at the next logic frame
inline constexpr int32_t kVarStartCleared = 11;  // cleared by every start
inline constexpr int32_t kVarPageHookClasses =
    23;  // page-hook classes (bits 0-7 against page flag bits 24-31; 0x10000 quick-saves at shutdown)
inline constexpr int32_t kVarPageHookExcluded = 24;  // classes that never call the hook
inline constexpr int32_t kVarDisplaySwitched = 31;   // set by a switch between window and full screen
// The looping sound effect a level change or a restore replays: its name inline in 40-44,
// then channel, loop start, loop end, left and right volume.
inline constexpr int32_t kVarLoopSeName = 40;
inline constexpr int32_t kVarLoopSeNameVars = 5;
inline constexpr int32_t kVarLoopSeChannel = 45;
inline constexpr int32_t kVarLoopSeLoopStart = 46;
inline constexpr int32_t kVarLoopSeLoopEnd = 47;
inline constexpr int32_t kVarLoopSeLeft = 48;
inline constexpr int32_t kVarLoopSeRight = 49;
// The message-window buttons: enabled, under the pointer, under it at the previous update,
// disabled, in state 2, in state 3 (bit n for button n).
inline constexpr int32_t kVarMwbtEnabled = 90;
inline constexpr int32_t kVarMwbtHovered = 94;
inline constexpr int32_t kVarMwbtHoveredBefore = 95;
inline constexpr int32_t kVarMwbtDisabled = 96;
inline constexpr int32_t kVarMwbtState2 = 97;
inline constexpr int32_t kVarMwbtState3 = 98;
inline constexpr int32_t kVarNoFastSkip = 150;  // not 0: a skip neither runs fast nor stops by key

// Global flags and values with a meaning to the engine itself.
inline constexpr int32_t kGlobalFlagCursorAni = 11;   // cursor files are looked for as "ANI" first
inline constexpr int32_t kGlobalFlagFullScreen = 21;  // the last display mode switched to
inline constexpr int32_t kGlobalValueWindowX = 11;    // the window position, each stored + 0x10000
inline constexpr int32_t kGlobalValueWindowY = 12;
inline constexpr int32_t kGlobalValueVoiceEntry = 27;  // the entry of system voices given by group
inline constexpr int32_t kGlobalValueTextCode = 31;    // message text settings, copied to variables 8 and 9
inline constexpr int32_t kGlobalValueSmoothText = 32;
