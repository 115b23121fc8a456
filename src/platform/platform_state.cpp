/*
 * The reset calls the cursor's and the devices' own resets before it overwrites the whole record
 * with its start values.
 */
#include "platform/platform_state.h"

#include "platform/input/cursor.h"
#include "platform/input/input_devices.h"

PlatformState gPlatform;

void PLTresetState() {
    INPforgetCursorFile();
    INPforgetDevices();
    gPlatform = PlatformState{};
}

void PLTresetWindowWords() { static_cast<PlatformWindowWords&>(gPlatform) = PlatformWindowWords{}; }
