#pragma once
// The input method's text helpers. Text is a terminated byte buffer in the text mode of
// gPlatform.imeTextWide: 16-bit text is UTF-16 little-endian (two bytes a unit, a zero unit ends it),
// 8-bit text CP932 (a zero byte ends it). Positions and sizes are bytes, widths columns
// (half-width cells).
#include <cstddef>
#include <cstdint>

struct TextChar {
    int32_t size = 0, width = 0;
};
struct TextLinePos {
    int32_t column = 0, line = 0, atEnd = 0;
};

// Bytes of one zero unit in the current mode.
int32_t STRunitBytes();
// Length in bytes up to the terminator, at most `cap` bytes.
int32_t STRlength(const uint8_t* text, int32_t cap);
// The character at pos (size and width 0 at the terminator); returns pos + its size.
int32_t STRnextChar(const uint8_t* text, int32_t pos, TextChar* ch = nullptr);
// The character that ends at pos (0 and 0 at pos 0); returns pos - its size.
int32_t STRprevChar(const uint8_t* text, int32_t pos, TextChar* ch = nullptr);
// Where `position` lies in the text wrapped at `width` columns (wrapping only below `limit`).
TextLinePos STRcountLines(const uint8_t* text, int32_t limit, int32_t width, int32_t position);
// The offset of the first character at (column, line) or after it; atEnd at the terminator.
int32_t STRfindLinePos(const uint8_t* text, int32_t limit, int32_t width, int32_t column, int32_t line,
                       int32_t* atEnd = nullptr);
// Copies src into dst (room for `cap` bytes, terminator included) without the characters
// that text entry drops; dst may be src. Returns the bytes copied.
int32_t STRfilterChars(uint8_t* dst, int32_t cap, const uint8_t* src);
// Copies src into dst (room for `cap` bytes) with a '\' before every '#' and '\'; whole
// characters only. Returns the bytes copied.
int32_t STRescapeText(uint8_t* dst, int32_t cap, const uint8_t* src);
// The class byte of an 8-bit code unit (0 controls, 1 lead bytes, 2 '%' and '\', 3
// punctuation, 4 space and '_', 5 half-width katakana, 6 letters, 7 digits).
uint8_t STRcharClass(uint8_t c);
