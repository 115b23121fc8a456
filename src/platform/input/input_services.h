#pragma once
// Input devices, the per-frame input and the input method as
// the frame driver calls them.
#include <cstdint>

int32_t INPinit();
int32_t INPreinit();
int32_t INPshutdown();
int32_t INPacquire(int32_t on);
void INPupdateFrame();
// Clears the given key-status groups (bit 1: group 1, the button and mouse-button words;
// bit 2: group 2, their unfiltered copies; bits 4 and 8: last frame's copies of both).
void INPresetKeySts(int32_t groups);
void INPimeAttach();
void INPimeDetach();
void INPimeUpdate();
// Whether the input method's composition window is open.
int32_t INPimeIsOpen();

namespace host {
struct Event;
}
// Keyboard, mouse and controller events from the window, for the input devices.
void INPhandleEvent(const host::Event& e);
// Text-input and composition events, for the input-method filter; 1 when it handled one.
int32_t INPimeMessage(const host::Event& e);
// The input's share of a window event: activation takes or lets go of the devices, the wheel
// adds its notches, the pointer coming in shows the game's cursor, text goes to the input
// method, and the keys, buttons, pointer and controllers reach the devices.
void INPwindowEvent(const host::Event& e);
