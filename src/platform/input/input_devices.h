#pragma once
// The input devices: keyboard, mouse, wheel and up to 16 game controllers, kept from the
// host's events as they arrive, and read into the key-state arrays once per logic frame.
// Events between two polls are buffered, so a key tapped between two frames still shows
// both of its edges.
#include <cstdint>

#include "host/types.h"

namespace host {
struct Event;
}
struct PointerRecord;

inline constexpr int32_t kMaxJoysticks = 16;

// The frame's poll: keyboard, pointer, wheel, mouse buttons, controllers 1 and 2.
void INPpollDevices();
// Fills the pointer record: buttons, client position and its screen position.
void INPgetCursor(PointerRecord& r);
// Like the desktop's asynchronous key query: 0x8000 while the key is down, plus 1 when it was
// pressed since the last query of that key (which the query clears).
int32_t INPasyncKeyState(int32_t code);
// 1 while either Alt key is down now.
int32_t INPaltHeld();
// Forgets the presses made so far, for the asynchronous query.
void INPflushAsyncKeys();
// 1 while the pointer is over the client area.
int32_t INPpointerInside();
// The clip rectangle that holds the reported pointer in full screen (MClip); none disables it.
void INPsetMouseClip(const host::Rect* rect, int32_t enable);
// The pointer moved by the engine itself: the device position follows at once.
void INPdevicePointerMoved(int32_t x, int32_t y);
// A controller's axis thresholds (controller 0..15, axis 0 X, 1 Y, 2 Z, 3 R).
void INPsetJoyThresholds(int32_t controller, int32_t axis, uint16_t low, uint16_t high);
// Forgets the devices' own state (PLTresetState's part of it kept beside them).
void INPforgetDevices();
