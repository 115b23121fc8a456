#include "save/progress_state.h"

#include "save/mode_flags.h"

#include <array>
#include <cstddef>

using std::size_t;

uint32_t gScriptModeFlags = kModeFlagsStart;
int32_t gGlobalSaveOn = 0;
int32_t gPresentRequest = 0;
int32_t gSkipPresentInterval = 0;
int32_t gPageHookMask = 0;

namespace {
std::array<uint8_t, kGlobalFlagCount / 8> gFlags{};
std::array<int32_t, kGlobalValueCount> gValues{};
}  // namespace

void SAVprogressInit() {
    gScriptModeFlags = kModeFlagsStart;
    gGblPageMode = 0;
    gGlobalSaveOn = 0;
    gPresentRequest = 0;
    gSkipPresentInterval = 0;
    gPageHookMask = 0;
    gFlags.fill(0);
    gValues.fill(0);
}

// The global save file itself comes with the save subsystem; until then there is none.
int32_t SAVreadGlobal() { return 0; }

int32_t SAVgetGlobalFlag(int32_t bit) {
    if (bit < 0 || bit >= kGlobalFlagCount) return 0;
    return (gFlags[size_t(bit >> 3)] >> (bit & 7)) & 1;
}

void SAVsetGlobalFlag(int32_t bit) {
    if (bit >= 0 && bit < kGlobalFlagCount) gFlags[size_t(bit >> 3)] = uint8_t(gFlags[size_t(bit >> 3)] | (1u << (bit & 7)));
}

void SAVclearGlobalFlag(int32_t bit) {
    if (bit >= 0 && bit < kGlobalFlagCount) gFlags[size_t(bit >> 3)] = uint8_t(gFlags[size_t(bit >> 3)] & ~(1u << (bit & 7)));
}

int32_t SAVgetGlobalValue(int32_t index) { return (index >= 0 && index < kGlobalValueCount) ? gValues[size_t(index)] : 0; }

void SAVsetGlobalValue(int32_t index, int32_t value) {
    if (index >= 0 && index < kGlobalValueCount) gValues[size_t(index)] = value;
}

void SAVsetModeFlags(uint32_t bits, int32_t operation) {
    if (operation == 1) gScriptModeFlags |= bits;
    else if (operation == 2) gScriptModeFlags &= ~bits;
    else gScriptModeFlags = bits;
    if (gScriptModeFlags & 0x4000000) gScriptModeFlags |= 0x8000008;
    else gScriptModeFlags &= ~0x8000000u;
    if (gScriptModeFlags & 0x400) gScriptModeFlags |= 0x808;
    else gScriptModeFlags &= ~0x800u;
}
