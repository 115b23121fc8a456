#pragma once
// The window and frame words that input, the cursor, the runner and the draw pass read; the
// engine's window procedure and frame driver write them.
#include <cstdint>

extern int32_t gEngineRunning;
extern int32_t gFullScreen;
extern int32_t gWheelDelta;  // the wheel accumulator: the input poll reads and clears it
extern int32_t gScreenWidth, gScreenHeight;
extern int32_t gFramesThisPass;  // logic frames the current pass runs
extern int32_t gFramePresented;
