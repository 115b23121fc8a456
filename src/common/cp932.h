#pragma once
// CP932 text as the game data holds it. Double-byte characters start with a lead byte
// (0x81-0x9F, 0xE0-0xFC); their trail byte may be 0x5C ('\'), so every scan for a
// separator or escape must step over whole characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace gsx {

inline bool isLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// A byte that may follow a lead byte in a double-byte character.
inline bool isTrailByte(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length in bytes of the character at s[i]: 2 for a complete double-byte character, else 1
// (a lead byte at the very end counts as one byte).
inline size_t charLen(std::string_view s, size_t i) { return (isLeadByte(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1; }

// Position of the first byte c (an ASCII byte) outside double-byte characters, from pos.
size_t findByte(std::string_view s, char c, size_t pos = 0);
// Position of the last such byte, or npos.
size_t findLastByte(std::string_view s, char c);
// Position of the last path separator ('\', '/' or ':'), or npos.
size_t findLastSeparator(std::string_view s);
// Cuts s to at most n bytes without leaving half a double-byte character.
size_t safeCut(std::string_view s, size_t n);
// Copies the text src into dst[0, cap) with a terminator, cut by whole characters to at most
// cap - 1 bytes; returns the bytes copied. dst may overlap src.
// Inline: jumps and argument fetches copy names on every statement.
inline size_t copyText(char* dst, size_t cap, std::string_view src) {
    if (!dst || cap == 0) return 0;
    const size_t n = src.size() < cap ? src.size() : safeCut(src, cap - 1);
    if (n) std::memmove(dst, src.data(), n);
    dst[n] = 0;
    return n;
}
template <size_t N>
size_t copyText(char (&dst)[N], std::string_view src) {
    return copyText(dst, N, src);
}
// ASCII case-insensitive comparison that leaves double-byte characters alone.
bool equalsNoCase(std::string_view a, std::string_view b);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF): a name or a source line that came in as UTF-8 rather than CP932.
bool isUtf8(std::string_view s);

// Every byte is below 0x80 (the text reads the same in every encoding the system meets).
inline bool isAscii(std::string_view s) {
    for (const char c : s)
        if (uint8_t(c) >= 0x80) return false;
    return true;
}

// Conversions at the host boundary. A byte that is no character, or a character the target
// cannot hold, becomes one '?'.
std::string cp932ToUtf8(std::string_view s);
std::string utf8ToCp932(std::string_view s);
// The same for 16-bit text (UTF-16 units); a character that does not convert becomes one '?'.
std::u16string cp932ToUtf16(std::string_view s);
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToCp932(std::u16string_view s);
// The same, leaving out what does not convert.
std::string utf16ToCp932Dropping(std::u16string_view s);

// The UTF-8 reading of s when every byte of it belongs to a CP932 character; false otherwise.
bool cp932ReadsAs(std::string_view s, std::string& utf8);
// Text between two character sets that iconv names (e.g. "UTF-8" to "CP437"); false when a
// byte or a character does not convert.
bool convertExactly(const char* to, const char* from, std::string_view s, std::string& out);

// Text for standard error, in the character set of the locale the environment names (UTF-8
// when it names none, or only ASCII); what the locale cannot hold becomes '?'.
std::string cp932ToLocale(std::string_view s);
std::string utf8ToLocale(std::string_view s);
// Text the C library gave in the locale's character set (its error reasons), as UTF-8.
std::string localeToUtf8(std::string_view s);
// Each byte from 0x80 up written as \xNN: a name in no known encoding, for a terminal.
std::string escapedHighBytes(std::string_view s);

}  // namespace gsx
