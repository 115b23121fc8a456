#pragma once
// Formatted text printed straight onto a surface: the text is drawn through a temporary text
// window onto surface 0, borrowed as a work surface, and the drawn area is composed or copied
// onto the target. Everything borrowed is put back; only the pixels and the page text extents
// (gText.extents, left at the printed text) remain.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "script/script_types.h"
#include "text/printf_format.h"

// The printers' leading parameters, in their order.
struct TxtPrintBox {
    int32_t target;      // target surface
    int32_t x, y;        // pen of the first line inside the work surface (logical pixels)
    int32_t dstX, dstY;  // left and top of the result on the target
    int32_t width, height;
    int32_t compose;  // non-zero: drawn as a character (colour key, half-size effect); zero: copied
    int32_t code;     // font code; negative: relative to the configured default
    int32_t cellW;    // negative: the code's default
    int32_t lineH;    // negative: the code's default
    int32_t dbl;      // non-zero: drawn at twice the resolution
    int32_t colour;
    int32_t ringFirst, ringLast;  // shadow passes when both are 0 or more and last >= first
    int32_t shadowColour;
    int32_t background;  // -1 transparent
};

// A work surface may not pass this many drawing pixels (64 MiB); either side may be long.
inline constexpr int64_t kPrintSurfArea = int64_t(4096) * 4096;

void TXTprintf(const TxtPrintBox& box, std::string_view fmt, std::span<const ScrToken> args);
void TXTprintRectA(const TxtPrintBox& box, std::string_view fmt, std::span<const TxtArgA> args = {});
void TXTprintRectW(const TxtPrintBox& box, std::u16string_view fmt, std::span<const TxtArgW> args = {});
inline void TXTprintRectA(const TxtPrintBox& box, std::string_view fmt, std::initializer_list<TxtArgA> args) {
    TXTprintRectA(box, fmt, std::span<const TxtArgA>(args.begin(), args.size()));
}
inline void TXTprintRectW(const TxtPrintBox& box, std::u16string_view fmt, std::initializer_list<TxtArgW> args) {
    TXTprintRectW(box, fmt, std::span<const TxtArgW>(args.begin(), args.size()));
}
