#include "platform/input/key_map.h"

#include <cstddef>

#include "platform/input/input_devices.h"
#include "platform/input/input_frame.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"

namespace {

// Key codes of the map's rows.
enum : uint16_t {
    kEsc = 0x01,
    kBack = 0x0E,
    kTab = 0x0F,
    kQ = 0x10,
    kW = 0x11,
    kE = 0x12,
    kReturn = 0x1C,
    kLCtrl = 0x1D,
    kA = 0x1E,
    kS = 0x1F,
    kD = 0x20,
    kLShift = 0x2A,
    kZ = 0x2C,
    kX = 0x2D,
    kC = 0x2E,
    kRShift = 0x36,
    kPadMul = 0x37,
    kSpace = 0x39,
    kF1 = 0x3B,
    kPad8 = 0x48,
    kPadMinus = 0x4A,
    kPad4 = 0x4B,
    kPad6 = 0x4D,
    kPadPlus = 0x4E,
    kPad2 = 0x50,
    kPad0 = 0x52,
    kPadEnter = 0x9C,
    kRCtrl = 0x9D,
    kPadDiv = 0xB5,
    kHome = 0xC7,
    kUp = 0xC8,
    kPgUp = 0xC9,
    kLeft = 0xCB,
    kRight = 0xCD,
    kEnd = 0xCF,
    kDown = 0xD0,
    kPgDn = 0xD1,
    kIns = 0xD2,
    kDel = 0xD3,
    kWUp = 0x106,
    kWDown = 0x107,
    kM1 = 0x110,
    kM2 = 0x111,
    kM3 = 0x112,
    kM4 = 0x113,
    kM5 = 0x114,
    kM6 = 0x115,
    kJXm = 0x120,
    kJXp = 0x121,
    kJYm = 0x122,
    kJYp = 0x123,
    kJ1 = 0x130,
    kJ2,
    kJ3,
    kJ4,
    kJ5,
    kJ6,
    kJ7,
    kJ8,
    kJ9,
    kJ10,
};

}  // namespace

const std::array<std::array<uint16_t, kKeysPerButton>, kButtonCount> kKeyMap = {{
    {kLeft, kPad4, kJXm},
    {kRight, kPad6, kJXp},
    {kUp, kPad8, kJYm},
    {kDown, kPad2, kJYp},
    {kReturn, kPadEnter, kSpace, kJ1, kM1, kZ},
    {kPad0, kJ2, kM2, kX},
    {kF1, kJ9},
    {kEsc, kJ10},
    {kReturn, kPadEnter, kSpace, kJ1, kM1, kZ},
    {kEsc, kPad0, kJ2, kM2, kX},
    {kJ3, kC},
    {kJ4, kA},
    {kM4, kPadDiv, kIns, kJ5, kS},
    {kM6, kPadMinus, kDel, kJ6, kD},
    {kM5, kPadMul, kHome, kJ7, kW},
    {kM3, kPadPlus, kEnd, kJ8, kE},
    {kM1},
    {kM2},
    {},
    {},
    {},
    {},
    {kW, kLCtrl, kRCtrl},
    {kQ, kLShift, kRShift},
    {kDel},
    {kBack},
    {kM3, kTab, kJ8},
    {kReturn, kPadEnter},
    {kEsc},
    {},
    {kWUp, kPgUp, kJ3},
    {kWDown, kPgDn, kJ4},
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

bool judgedByBytes(uint16_t code) {
    return (code >= kKeyWheel4Neg && code <= kKeyWheelDown) || (code >= kKeyMouse1 + 5 && code < kKeyPad1) ||
           code >= kKeyPad1;
}

}  // namespace

uint32_t INPpressedMask() { return rowMask(gPlatform.input.keys.down); }
uint32_t INPreleasedMask() { return rowMask(gPlatform.input.keys.up); }
uint32_t INPheldMask() { return rowMask(gPlatform.input.keys.held); }

uint32_t INPasyncButtonMask(uint32_t buttons, int32_t asyncMask) {
    if (!INPpointerInGameArea()) return 0;
    uint32_t m = 0;
    for (int32_t b = 0; b < kButtonCount; ++b) {
        if (!(buttons & (1u << b))) continue;
        for (uint16_t code : kKeyMap[size_t(b)]) {
            if (code == 0) break;
            bool down;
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
