#pragma once
// The progress words that the engine (and input, through its hooks) reads and writes: the
// global flags and values and the present request of a page end (the present request and its
// fellows are gSave.progress in save/save_state.h). The script mode word and
// the global flags and values are kept in platform/shared_state.h, changed here (by
// SYSsetModeFlags and the global setters, which write the global save), and the page's read
// mark gPageRead in sound/shared_state.h.
#include <cstdint>

#include "common/well_known.h"
#include "platform/shared_state.h"
#include "sound/shared_state.h"

// 1 when the global save file exists and is valid; 0 keeps the defaults.
int32_t SAVreadGlobal();
int32_t SAVgetGlobalFlag(int32_t bit);
void SAVsetGlobalFlag(int32_t bit);
void SAVclearGlobalFlag(int32_t bit);
int32_t SAVgetGlobalValue(int32_t index);
void SAVsetGlobalValue(int32_t index, int32_t value);
// Restores the start state of the mode word, gSave.progress and the global save.
void SAVprogressInit();
