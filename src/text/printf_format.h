#pragma once
// The printers' small printf language: the format cut into segments, each through the
// system's formatter (common/print_piece.h). One conversion gives at most kFmtConversionCap
// characters, whatever its width and precision; any other conversion gives nothing and takes
// no argument.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/print_piece.h"
#include "script/script_types.h"

inline constexpr size_t kFmtBufferCap = 4096;  // formatted text and each segment, terminator included
inline constexpr size_t kFmtConversionCap = gsx::kPieceCap;
inline constexpr size_t kFmtWideSegmentCap = 256;  // bytes of one UTF-16 integer segment

// One argument of the machine-word printers: an integer, or a string (the text wins when set).
struct TxtArgA {
    int32_t value = 0;
    const char* text = nullptr;
    TxtArgA(int32_t v) : value(v) {}
    TxtArgA(const char* t) : text(t) {}
};
struct TxtArgW {
    int32_t value = 0;
    const char16_t* text = nullptr;
    TxtArgW(int32_t v) : value(v) {}
    TxtArgW(const char16_t* t) : text(t) {}
};

// What the conversion of one segment beginning with '%' is: the character after the flags,
// width and precision (0 at the end of the segment), and where it lies.
struct FmtConversion {
    char32_t conv;
    size_t pos;
};
template <class Ch>
FmtConversion TXTfindConversion(std::basic_string_view<Ch> seg) {
    size_t i = 1;
    if (i < seg.size() && seg[i] == Ch('-')) ++i;
    if (i < seg.size() && seg[i] == Ch('#')) ++i;
    if (i < seg.size() && seg[i] == Ch('0')) ++i;
    while (i < seg.size() && seg[i] >= Ch('0') && seg[i] <= Ch('9')) ++i;
    if (i < seg.size() && seg[i] == Ch('.')) {
        ++i;
        while (i < seg.size() && seg[i] >= Ch('0') && seg[i] <= Ch('9')) ++i;
    }
    return {i < seg.size() ? char32_t(seg[i]) : 0, i};
}

// Cuts a format into its segments: the literal text up to the first '%', then pieces that
// each begin at a '%' and run to the next '%' that is not one of a doubled pair.
template <class Ch, class F>
void TXTforEachSegment(std::basic_string_view<Ch> fmt, F&& f) {
    size_t start = 0;
    size_t i = fmt.find(Ch('%'));
    if (i == fmt.npos) i = fmt.size();
    if (i > 0) f(fmt.substr(0, i));
    while (i < fmt.size()) {
        start = i;
        i += (i + 1 < fmt.size() && fmt[i + 1] == Ch('%')) ? 2 : 1;
        while (i < fmt.size()) {
            if (fmt[i] != Ch('%')) ++i;
            else if (i + 1 < fmt.size() && fmt[i + 1] == Ch('%')) i += 2;
            else break;
        }
        f(fmt.substr(start, i - start));
    }
}

// The 8-bit printers' formatting: segments appended in order, at most kFmtBufferCap - 1 bytes,
// never ending in half a double-byte character.
std::string TXTformatA(std::string_view fmt, std::span<const TxtArgA> args);
// TXTprintf's: each conversion reads its value from a script argument entry.
std::string TXTformatEntries(std::string_view fmt, std::span<const ScrToken> args);
// The UTF-16 printer's, at most kFmtBufferCap - 1 units, never ending in half a surrogate pair.
std::u16string TXTformatW(std::u16string_view fmt, std::span<const TxtArgW> args);

// Formats one UTF-16 segment with one integer through the 8-bit formatter (the segment cut to
// 255 bytes in the system code page); writes at most out.size() - 1 units and a terminator and
// returns the units written.
int32_t STRsprintfWide(std::span<char16_t> out, std::u16string_view segment, int32_t value);
