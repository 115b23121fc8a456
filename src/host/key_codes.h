#pragma once
// The engine's key codes, one space for every device: the keyboard's scan codes (set 1, 0x80
// added for the extended keys), then the wheel, the mouse buttons and two game controllers.
// The host's key events carry the keyboard's; the rest are the input room's.
#include <cstdint>

namespace host {

// The keyboard, by the keys the system names.
inline constexpr int32_t kKeyEscape = 0x01, kKey1 = 0x02, kKey2 = 0x03, kKey3 = 0x04, kKeyBackspace = 0x0E,
                         kKeyTab = 0x0F, kKeyQ = 0x10, kKeyW = 0x11, kKeyE = 0x12, kKeyReturn = 0x1C,
                         kKeyLeftCtrl = 0x1D, kKeyA = 0x1E, kKeyS = 0x1F, kKeyD = 0x20, kKeyLeftShift = 0x2A,
                         kKeyZ = 0x2C, kKeyX = 0x2D, kKeyC = 0x2E, kKeyRightShift = 0x36, kKeyPadMultiply = 0x37,
                         kKeySpace = 0x39, kKeyF1 = 0x3B, kKeyF4 = 0x3E, kKeyPad8 = 0x48, kKeyPadMinus = 0x4A,
                         kKeyPad4 = 0x4B, kKeyPad6 = 0x4D, kKeyPadPlus = 0x4E, kKeyPad2 = 0x50, kKeyPad0 = 0x52,
                         kKeyPadEnter = 0x9C, kKeyRightCtrl = 0x9D, kKeyPadDivide = 0xB5, kKeyHome = 0xC7,
                         kKeyUp = 0xC8, kKeyPageUp = 0xC9, kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyEnd = 0xCF,
                         kKeyDown = 0xD0, kKeyPageDown = 0xD1, kKeyInsert = 0xD2, kKeyDelete = 0xD3;

// The other devices.
inline constexpr int32_t kKeyWheel4Neg = 0x104, kKeyWheel4Pos = 0x105;  // a fourth mouse axis
inline constexpr int32_t kKeyWheelUp = 0x106, kKeyWheelDown = 0x107;
inline constexpr int32_t kKeyMouse1 = 0x110;  // 0x110..0x11F: left, right, middle, extra 1, extra 2, ...
// Controller 1: eight directions, X-, X+, Y-, Y+, R-, R+, Z-, Z+, then buttons 1..16; controller 2 alike.
inline constexpr int32_t kKeyJoy1 = 0x120, kKeyJoy1Buttons = 0x130;
inline constexpr int32_t kKeyJoy2 = 0x140, kKeyJoy2Buttons = 0x150;
inline constexpr int32_t kKeyCodeCount = 0x160;  // 352

}  // namespace host
