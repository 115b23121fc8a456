#pragma once
// Game start, the per-frame driver and shutdown.
#include <cstdint>

#include "platform/platform_state.h"

// Brings up every device and the script engine; 0 when the display or the start script fails.
int32_t SYSgameStart();
// Why the last SYSgameStart failed, in a few English words (empty when it did not fail; gsx::tr
// gives them in the player's language).
const char* SYSgameStartFailure();
// One pass: the due logic frames, then one draw and present. 1 when the game ended or the
// engine is not running (nothing drawn), else 0.
int32_t SYSrunFrames(int32_t frames);
// Takes the game down, in order; called once by the shutdown block. Without writes (an
// abrupt end) it only releases the devices: no quick save, no exit voice.
void SYSgameEnd(bool writes = true);
