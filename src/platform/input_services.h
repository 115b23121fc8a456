#pragma once
// Input devices, the per-frame input, the input method and the engine-run popup menus as
// the frame driver calls them.
#include <cstdint>

int32_t INPinit();
int32_t INPreinit();
int32_t INPshutdown();
int32_t INPacquire(int32_t on);
void INPupdateFrame();
// Clears the given key-status groups (bit 1: group 1, bit 2: group 2).
void INPresetKeySts(int32_t groups);
void INPimeAttach();
void INPimeDetach();
void INPimeUpdate();
extern int32_t gImeKeyClear;
// Runs the queued popup-menu actions; bit 0 of the result: a menu holds the game.
int32_t SYSrunExCmd();

namespace host {
struct Event;
}
// Keyboard, mouse and controller events from the window, for the input devices.
void INPhandleEvent(const host::Event& e);
