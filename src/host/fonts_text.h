#pragma once
// CP932 and UTF-8 at the fonts' boundary, through glibc's "CP932" converter (not Shift_JIS:
// 0x8160 is U+FF5E and 0x8740 U+2460, as the game's text means them).
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Stands for a byte sequence that names no character: it draws the missing glyph.
inline constexpr char32_t kNoChar = 0xFFFFFFFF;

inline bool isCp932Lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
char32_t cp932Single(uint8_t c);
char32_t cp932Pair(uint8_t lead, uint8_t trail);
// False when some character has no CP932 form.
bool utf8ToCp932Strict(std::string_view utf8, std::string& out);

}  // namespace host
