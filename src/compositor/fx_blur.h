#pragma once
// The blur effect's table of pre-runs: for strength u (0-2047), half the whole number of
// steps after which a pixel's weight in the running value has fallen to two thirds. Filled on
// the first blurred draw and kept for the life of the process.
#include <array>
#include <cstdint>

extern std::array<int32_t, 2048> BlurRunTable;
extern int32_t gBlurRunReady;  // 999999 once BlurRunTable is filled
void BLTfillBlurRunTable();
