#pragma once
// What the rest of the system reads of the player's input: the per-key byte arrays, the
// key-status words of the 32 virtual buttons, the mouse-button words and the pointer in
// game coordinates. Filled once per logic frame by INPupdateFrame (main thread only).
#include <array>
#include <cstddef>
#include <cstdint>

#include "host/key_codes.h"

// Each entry is 0x80 when set, else 0.
struct KeyStateArrays {
    std::array<uint8_t, host::kKeyCodeCount> down{};      // pressed during this frame
    std::array<uint8_t, host::kKeyCodeCount> up{};        // released during this frame
    std::array<uint8_t, host::kKeyCodeCount> held{};      // down now
    std::array<uint8_t, host::kKeyCodeCount> prevHeld{};  // held at the previous frame
};

// The five key-status words: bit b is virtual button b.
struct KeyStatusWords {
    uint32_t pressed = 0, released = 0, held = 0, fastRepeat = 0, slowRepeat = 0;
};

// Mouse-button words: bits 0..4 are codes 0x110..0x114.
struct MouseButtonWords {
    uint32_t pressed = 0, released = 0, down = 0, pulse = 0;
};

struct PointerRecord {
    int32_t buttons = 0;
    int32_t clientX = 0, clientY = 0;
    int32_t screenX = 0, screenY = 0;
};

struct InputState {
    KeyStateArrays keys;
    KeyStatusWords words;        // group 1 (with mouse)
    MouseButtonWords mouse;      // group 1
    KeyStatusWords raw;          // group 2: the words before the filters
    KeyStatusWords prevWords;    // group 3: last frame's group 1
    MouseButtonWords prevMouse;  // group 3
    KeyStatusWords prevRaw;      // group 4
    // The pointer in game coordinates (page pixels; outside 0..799 x 0..599 when the pointer
    // is off the page).
    int32_t mouseX = 400, mouseY = 300;
    int32_t keyMouse = 0;  // KeyMouse: pointer moved by keys when not 0
    // Repeat state, in frames.
    uint32_t fastSeen = 0, slowSeen = 0;
    int32_t fastCount1 = 41, fastCount2 = 6;
    int32_t slowCount1 = 62, slowCount2 = 20;
    int32_t pulseCount1 = 41, pulseCount2 = 6;
    PointerRecord cursor;  // the frame's pointer record
    // Counts the input frames (1 is the first), so that a reader can tell whether edges it
    // took were this frame's.
    uint64_t frame = 0;
};


// Accessors for the built-in functions and the other rooms.
int32_t INPmouseX();
int32_t INPmouseY();
bool INPkeyHeld(int32_t code);
bool INPkeyPressed(int32_t code);
