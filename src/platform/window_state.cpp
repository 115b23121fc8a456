/*
 * Holds the shared window and frame words, starting windowed at 800 by 600.
 */
#include "platform/window_state.h"

int32_t gEngineRunning = 0;
int32_t gFullScreen = 0;
int32_t gWheelDelta = 0;
int32_t gScreenWidth = 800, gScreenHeight = 600;
int32_t gFramesThisPass = 0;
int32_t gFramePresented = 0;
