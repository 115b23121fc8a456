#pragma once
// One piece of a print format through the system's formatter: a conversion with the literal
// text after it, or literal text alone. Integer conversions d i u x X, c as one byte, s; the
// flags '-', '#' and '0' (once each, in that order), width and precision. Where ISO C differs
// the system's formatter rules: a precision of 0, or a period alone, is 1; the '0' flag pads
// every value with zeros, a precision or not; '#' prefixes every hexadecimal value, zero too.
// A string's precision is its most bytes, whole characters only. The result ends at the first
// zero byte (so a %c of 0 ends the piece) and holds at most kPieceCap characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gsx {

// The formatter's buffer is 1,024 bytes, the terminator included.
inline constexpr size_t kPieceCap = 1023;

// piece beginning with '%' and a conversion: value is the integer of d i u x X c, text the
// string of s. A piece without a conversion (literal text, or one beginning with a doubled
// '%') takes neither; a doubled '%' gives one. A conversion with any other letter gives "".
std::string formatPiece(std::string_view piece, int32_t value, std::string_view text = {});

// Where the conversion letter of a piece beginning with '%' lies: after the flags, width and
// precision (the piece's size when it ends before one).
size_t pieceLetterAt(std::string_view piece);

// Whether c is a conversion letter that takes an integer.
inline bool isIntegerLetter(char32_t c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X'; }

}  // namespace gsx
