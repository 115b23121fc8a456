#pragma once
// The engine's key codes (host/key_codes.h), as a line of scripted input names them (keyPress,
// "key down CODE").
#include <cstdint>
#include <string_view>

#include "host/key_codes.h"

namespace testkit::keys {

// A keyboard code as "0xNN".
template <int32_t Code>
struct KeyText {
    static_assert(Code > 0 && Code < 0x100, "a keyboard code");
    static constexpr char text[] = {'0', 'x', "0123456789ABCDEF"[Code >> 4], "0123456789ABCDEF"[Code & 15], 0};
};

static_assert(std::string_view(KeyText<0x1C>::text) == "0x1C" && std::string_view(KeyText<0xD3>::text) == "0xD3");

inline constexpr const char* kEscape = KeyText<host::kKeyEscape>::text;
inline constexpr const char* kTab = KeyText<host::kKeyTab>::text;
inline constexpr const char* kReturn = KeyText<host::kKeyReturn>::text;
inline constexpr const char* kLeft = KeyText<host::kKeyLeft>::text;
inline constexpr const char* kRight = KeyText<host::kKeyRight>::text;
inline constexpr const char* kDown = KeyText<host::kKeyDown>::text;
inline constexpr const char* kInsert = KeyText<host::kKeyInsert>::text;
inline constexpr const char* kDelete = KeyText<host::kKeyDelete>::text;

}  // namespace testkit::keys
