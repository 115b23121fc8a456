#pragma once
// The graphics subsystem's start state, for game start and for tests.

// Stops the loader thread and empties the slots, the queue, the cache, the rebuild log, the
// character table, the parameter blocks, the camera, the thumbnails, the chips and the
// automatic display.
void DXGLresetState();
