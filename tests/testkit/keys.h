#pragma once
// The engine's key codes, as a line of scripted input names them (keyPress, "key down CODE").

namespace testkit::keys {

inline constexpr const char* kEscape = "0x01";
inline constexpr const char* kTab = "0x0F";
inline constexpr const char* kReturn = "0x1C";
inline constexpr const char* kLeft = "0xCB";
inline constexpr const char* kRight = "0xCD";
inline constexpr const char* kDown = "0xD0";
inline constexpr const char* kInsert = "0xD2";
inline constexpr const char* kDelete = "0xD3";

}  // namespace testkit::keys
