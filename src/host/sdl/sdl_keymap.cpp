/*
 * Translates SDL scancodes to the engine's key codes through a table built at compile time and
 * indexed by scancode. The lookup is a bounds check and one read, with 0 standing for a key that
 * has no code. Several scancodes may share one code, so the table cannot be turned round to find a
 * single scancode.
 */
#include <SDL.h>

#include <array>

#include "host/sdl/sdl_host.h"

namespace host {
namespace {

// SDL scancode (USB HID usage) to the engine's key code (the PC scan-code set 1, with 0x80
// added for the extended keys).
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> buildTable() {
    // All entries start at 0, so a scancode not assigned below reads as having no code.
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    // In the order A to Z, as SDL numbers its letter scancodes in one run; the codes themselves
    // follow the rows of the keyboard, so they need a list.
    const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (size_t i = 0; i < 26; ++i) t[size_t(SDL_SCANCODE_A) + i] = letters[i];
    // Keys 1 to 9 become 0x02 to 0x0A. SDL places 0 after 9, and it takes the next code, 0x0B, on
    // its own line.
    for (size_t i = 0; i < 9; ++i) t[size_t(SDL_SCANCODE_1) + i] = uint8_t(0x02 + i);
    t[SDL_SCANCODE_0] = 0x0B;
    t[SDL_SCANCODE_RETURN] = 0x1C;
    t[SDL_SCANCODE_ESCAPE] = 0x01;
    t[SDL_SCANCODE_BACKSPACE] = 0x0E;
    t[SDL_SCANCODE_TAB] = 0x0F;
    t[SDL_SCANCODE_SPACE] = 0x39;
    t[SDL_SCANCODE_MINUS] = 0x0C;
    t[SDL_SCANCODE_EQUALS] = 0x0D;
    t[SDL_SCANCODE_LEFTBRACKET] = 0x1A;
    t[SDL_SCANCODE_RIGHTBRACKET] = 0x1B;
    t[SDL_SCANCODE_BACKSLASH] = 0x2B;
    // Shares the backslash's code, so the engine cannot tell the two apart.
    t[SDL_SCANCODE_NONUSHASH] = 0x2B;
    t[SDL_SCANCODE_SEMICOLON] = 0x27;
    t[SDL_SCANCODE_APOSTROPHE] = 0x28;
    t[SDL_SCANCODE_GRAVE] = 0x29;
    t[SDL_SCANCODE_COMMA] = 0x33;
    t[SDL_SCANCODE_PERIOD] = 0x34;
    t[SDL_SCANCODE_SLASH] = 0x35;
    t[SDL_SCANCODE_CAPSLOCK] = 0x3A;
    // F1 to F10 run from 0x3B to 0x44; F11 and F12 do not continue that run and are set singly.
    for (size_t i = 0; i < 10; ++i) t[size_t(SDL_SCANCODE_F1) + i] = uint8_t(0x3B + i);
    t[SDL_SCANCODE_F11] = 0x57;
    t[SDL_SCANCODE_F12] = 0x58;
    t[SDL_SCANCODE_F13] = 0x64;
    t[SDL_SCANCODE_F14] = 0x65;
    t[SDL_SCANCODE_F15] = 0x66;
    t[SDL_SCANCODE_PRINTSCREEN] = 0xB7;
    t[SDL_SCANCODE_SCROLLLOCK] = 0x46;
    t[SDL_SCANCODE_PAUSE] = 0xC5;
    // The navigation keys and arrows are the keypad's codes with 0x80 added: Insert is 0xD2 where
    // keypad 0 is 0x52, and Up is 0xC8 where keypad 8 is 0x48.
    t[SDL_SCANCODE_INSERT] = 0xD2;
    t[SDL_SCANCODE_HOME] = 0xC7;
    t[SDL_SCANCODE_PAGEUP] = 0xC9;
    t[SDL_SCANCODE_DELETE] = 0xD3;
    t[SDL_SCANCODE_END] = 0xCF;
    t[SDL_SCANCODE_PAGEDOWN] = 0xD1;
    t[SDL_SCANCODE_RIGHT] = 0xCD;
    t[SDL_SCANCODE_LEFT] = 0xCB;
    t[SDL_SCANCODE_DOWN] = 0xD0;
    t[SDL_SCANCODE_UP] = 0xC8;
    t[SDL_SCANCODE_NUMLOCKCLEAR] = 0x45;
    t[SDL_SCANCODE_KP_DIVIDE] = 0xB5;
    t[SDL_SCANCODE_KP_MULTIPLY] = 0x37;
    t[SDL_SCANCODE_KP_MINUS] = 0x4A;
    t[SDL_SCANCODE_KP_PLUS] = 0x4E;
    // The main Enter's 0x1C with 0x80 added, which keeps the two Enter keys distinct.
    t[SDL_SCANCODE_KP_ENTER] = 0x9C;
    t[SDL_SCANCODE_KP_1] = 0x4F;
    t[SDL_SCANCODE_KP_2] = 0x50;
    t[SDL_SCANCODE_KP_3] = 0x51;
    t[SDL_SCANCODE_KP_4] = 0x4B;
    t[SDL_SCANCODE_KP_5] = 0x4C;
    t[SDL_SCANCODE_KP_6] = 0x4D;
    t[SDL_SCANCODE_KP_7] = 0x47;
    t[SDL_SCANCODE_KP_8] = 0x48;
    t[SDL_SCANCODE_KP_9] = 0x49;
    t[SDL_SCANCODE_KP_0] = 0x52;
    t[SDL_SCANCODE_KP_PERIOD] = 0x53;
    t[SDL_SCANCODE_KP_EQUALS] = 0x8D;
    t[SDL_SCANCODE_KP_COMMA] = 0xB3;
    t[SDL_SCANCODE_NONUSBACKSLASH] = 0x56;
    t[SDL_SCANCODE_APPLICATION] = 0xDD;
    t[SDL_SCANCODE_POWER] = 0xDE;
    t[SDL_SCANCODE_SLEEP] = 0xDF;
    t[SDL_SCANCODE_MUTE] = 0xA0;
    t[SDL_SCANCODE_VOLUMEUP] = 0xB0;
    t[SDL_SCANCODE_VOLUMEDOWN] = 0xAE;
    t[SDL_SCANCODE_INTERNATIONAL1] = 0x73;  // ABNT C1 / Ro
    t[SDL_SCANCODE_INTERNATIONAL2] = 0x70;  // Kana
    t[SDL_SCANCODE_INTERNATIONAL3] = 0x7D;  // Yen
    t[SDL_SCANCODE_INTERNATIONAL4] = 0x79;  // Convert
    t[SDL_SCANCODE_INTERNATIONAL5] = 0x7B;  // No convert
    // The same code as INTERNATIONAL2 above.
    t[SDL_SCANCODE_LANG1] = 0x70;
    t[SDL_SCANCODE_LANG2] = 0x94;
    t[SDL_SCANCODE_LCTRL] = 0x1D;
    t[SDL_SCANCODE_LSHIFT] = 0x2A;
    t[SDL_SCANCODE_LALT] = 0x38;
    t[SDL_SCANCODE_LGUI] = 0xDB;
    // Right Ctrl and right Alt are their left keys' codes plus 0x80, but right Shift has a plain
    // code of its own.
    t[SDL_SCANCODE_RCTRL] = 0x9D;
    t[SDL_SCANCODE_RSHIFT] = 0x36;
    t[SDL_SCANCODE_RALT] = 0xB8;
    t[SDL_SCANCODE_RGUI] = 0xDC;
    t[SDL_SCANCODE_AUDIONEXT] = 0x99;
    t[SDL_SCANCODE_AUDIOPREV] = 0x90;
    t[SDL_SCANCODE_AUDIOSTOP] = 0xA4;
    t[SDL_SCANCODE_AUDIOPLAY] = 0xA2;
    t[SDL_SCANCODE_CALCULATOR] = 0xA1;
    t[SDL_SCANCODE_AC_HOME] = 0xB2;
    // Both mute scancodes give one code, as do print screen and SYSREQ below.
    t[SDL_SCANCODE_AUDIOMUTE] = 0xA0;
    t[SDL_SCANCODE_SYSREQ] = 0xB7;
    t[SDL_SCANCODE_STOP] = 0x95;
    t[SDL_SCANCODE_AC_SEARCH] = 0xE5;
    t[SDL_SCANCODE_AC_BOOKMARKS] = 0xE6;
    t[SDL_SCANCODE_AC_REFRESH] = 0xE7;
    t[SDL_SCANCODE_AC_STOP] = 0xE8;
    t[SDL_SCANCODE_AC_FORWARD] = 0xE9;
    t[SDL_SCANCODE_AC_BACK] = 0xEA;
    t[SDL_SCANCODE_COMPUTER] = 0xEB;
    t[SDL_SCANCODE_MAIL] = 0xEC;
    t[SDL_SCANCODE_MEDIASELECT] = 0xED;
    return t;
}

// Being constexpr, the table needs no setup at start, and an index outside it in buildTable would
// stop the build.
constexpr auto kTable = buildTable();

}  // namespace

// The range is checked before the cast, since a negative scancode would become a huge index. The
// entries are unsigned, so codes from 0x80 up come back positive: 0xC8 is 200.
int32_t keyCodeFromScancode(int32_t scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return kTable[size_t(scancode)];
}

}  // namespace host
