#pragma once
// The progress words that the platform reads and writes: the script mode word, the global
// flags and values, and the present request of a page end.
#include <cstdint>

extern uint32_t gScriptModeFlags;
extern int32_t gGlobalSaveOn;
extern int32_t gPresentRequest;
extern int32_t gSkipPresentInterval;
extern int32_t gPageHookMask;

inline constexpr int32_t kGlobalFlagCount = 3200;
inline constexpr int32_t kGlobalValueCount = 400;

// Global flags and values with a meaning to the engine itself.
inline constexpr int32_t kGlobalFlagCursorAni = 11;   // cursor files are looked for as "ANI" first
inline constexpr int32_t kGlobalFlagFullScreen = 21;  // the last display mode switched to
inline constexpr int32_t kGlobalValueWindowX = 11;    // the window position, each stored + 0x10000
inline constexpr int32_t kGlobalValueWindowY = 12;
inline constexpr int32_t kGlobalValueVoiceEntry = 27;  // the entry of system voices given by group
inline constexpr int32_t kGlobalValueTextCode = 31;    // message text settings, copied to variables 8 and 9
inline constexpr int32_t kGlobalValueSmoothText = 32;

// 1 when the global save file exists and is valid; 0 keeps the defaults.
int32_t SAVreadGlobal();
int32_t SAVgetGlobalFlag(int32_t bit);
void SAVsetGlobalFlag(int32_t bit);
void SAVclearGlobalFlag(int32_t bit);
int32_t SAVgetGlobalValue(int32_t index);
void SAVsetGlobalValue(int32_t index, int32_t value);
void SAVsetModeFlags(uint32_t bits, int32_t operation);
// Restores the start state of the words above.
void SAVprogressInit();
