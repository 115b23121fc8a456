#pragma once
// The fixed key map: 32 virtual buttons, each bound to up to 8 key codes (a 0 ends a row).
#include <array>
#include <cstdint>

inline constexpr int32_t kButtonCount = 32, kKeysPerButton = 8;
extern const std::array<std::array<uint16_t, kKeysPerButton>, kButtonCount> kKeyMap;

// For each button, the bit is set when any code of its row has its down-edge, up-edge or
// held byte set.
uint32_t INPpressedMask();
uint32_t INPreleasedMask();
uint32_t INPheldMask();
// 0 while the pointer is outside the game area; otherwise for each requested button, set
// when any code of its row is down now (the asynchronous query ANDed with asyncMask; wheel,
// mouse buttons 6..16 and controllers by their down-edge or held byte).
uint32_t INPasyncButtonMask(uint32_t buttons, int32_t asyncMask);
