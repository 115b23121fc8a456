/*
 * Turns key state into 32-bit masks, one bit for each row of a fixed table. The three frame masks
 * scan one byte array each through rowMask. The asynchronous mask walks the same table but asks
 * the device about some codes and the frame's byte arrays about the others, so those arrays must
 * already be filled for the current frame.
 */
#include "platform/input/key_map.h"

#include <cstddef>

#include "platform/input/input_devices.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"

using namespace host;

namespace {

// The controller's codes of the map's rows: controller 1's directions and its buttons 1..10.
constexpr int32_t kJoyXMinus = kKeyJoy1, kJoyXPlus = kKeyJoy1 + 1, kJoyYMinus = kKeyJoy1 + 2, kJoyYPlus = kKeyJoy1 + 3;
// Buttons count from 1: joy(1) is kKeyJoy1Buttons itself and joy(10) is nine codes above it.
constexpr uint16_t joy(int32_t button) { return uint16_t(kKeyJoy1Buttons + button - 1); }
constexpr uint16_t mouse(int32_t button) { return uint16_t(kKeyMouse1 + button - 1); }

}  // namespace

// The row index is the bit number, so reordering rows changes what every mask means. Short rows
// are filled with zeros, which end the scan. A code may sit in several rows: Return alone sets
// bits 4, 8 and 27, giving 0x8000110. Empty rows, such as 18..21, never set their bit.
const std::array<std::array<uint16_t, kKeysPerButton>, kButtonCount> kKeyMap = {{
    {kKeyLeft, kKeyPad4, kJoyXMinus},
    {kKeyRight, kKeyPad6, kJoyXPlus},
    {kKeyUp, kKeyPad8, kJoyYMinus},
    {kKeyDown, kKeyPad2, kJoyYPlus},
    {kKeyReturn, kKeyPadEnter, kKeySpace, joy(1), mouse(1), kKeyZ},
    {kKeyPad0, joy(2), mouse(2), kKeyX},
    {kKeyF1, joy(9)},
    {kKeyEscape, joy(10)},
    {kKeyReturn, kKeyPadEnter, kKeySpace, joy(1), mouse(1), kKeyZ},
    {kKeyEscape, kKeyPad0, joy(2), mouse(2), kKeyX},
    {joy(3), kKeyC},
    {joy(4), kKeyA},
    {mouse(4), kKeyPadDivide, kKeyInsert, joy(5), kKeyS},
    {mouse(6), kKeyPadMinus, kKeyDelete, joy(6), kKeyD},
    {mouse(5), kKeyPadMultiply, kKeyHome, joy(7), kKeyW},
    {mouse(3), kKeyPadPlus, kKeyEnd, joy(8), kKeyE},
    {mouse(1)},
    {mouse(2)},
    {},
    {},
    {},
    {},
    {kKeyW, kKeyLeftCtrl, kKeyRightCtrl},
    {kKeyQ, kKeyLeftShift, kKeyRightShift},
    {kKeyDelete},
    {kKeyBackspace},
    {mouse(3), kKeyTab, joy(8)},
    {kKeyReturn, kKeyPadEnter},
    {kKeyEscape},
    {},
    {kKeyWheelUp, kKeyPageUp, joy(3)},
    {kKeyWheelDown, kKeyPageDown, joy(4)},
}};

namespace {

uint32_t rowMask(const std::array<uint8_t, kKeyCodeCount>& bytes) {
    uint32_t m = 0;
    for (int32_t b = 0; b < kButtonCount; ++b) {
        for (uint16_t code : kKeyMap[size_t(b)]) {
            if (code == 0) break;
            if (bytes[code]) {
                m |= 1u << b;
                break;
            }
        }
    }
    return m;
}

// Mouse buttons 1 to 5 stay with the device query; mouse(6), which is kKeyMouse1 + 5, is the first
// judged by its bytes.
bool judgedByBytes(uint16_t code) {
    return (code >= kKeyWheel4Neg && code <= kKeyWheelDown) || (code >= kKeyMouse1 + 5 && code < kKeyJoy1) ||
           code >= kKeyJoy1;
}

}  // namespace

uint32_t INPpressedMask() { return rowMask(gPlatform.input.keys.down); }
uint32_t INPreleasedMask() { return rowMask(gPlatform.input.keys.up); }
uint32_t INPheldMask() { return rowMask(gPlatform.input.keys.held); }

uint32_t INPasyncButtonMask(uint32_t buttons, int32_t asyncMask) {
    // This test covers the whole row, so keyboard and controller codes are ignored too while the
    // pointer is outside.
    if (!INPpointerInGameArea()) return 0;
    uint32_t m = 0;
    for (int32_t b = 0; b < kButtonCount; ++b) {
        if (!(buttons & (1u << b))) continue;
        for (uint16_t code : kKeyMap[size_t(b)]) {
            if (code == 0) break;
            bool down;
            // The down-edge counts as well as the held byte, so a press that began and ended
            // within the frame is still seen.
            if (judgedByBytes(code)) down = gPlatform.input.keys.down[code] || gPlatform.input.keys.held[code];
            else down = (INPasyncKeyState(code) & asyncMask) != 0;
            if (down) {
                m |= 1u << b;
                break;
            }
        }
    }
    return m;
}
