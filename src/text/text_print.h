#pragma once
// The rectangle printers as the text-entry fields call them: the seventeen leading words as
// one array, the format and one string argument (print_rect.h has the printers themselves).
#include <array>
#include <cstdint>

// The seventeen leading words: target, x, y, dstX, dstY, width, height, compose, code,
// cellW, lineH, double, colour, ringFirst, ringLast, shadowColour, background.
using PrintRectWords = std::array<int32_t, 17>;

// Both take the format and one string argument (terminated; UTF-16 for the wide printer).
int32_t TXTprintRectA(const PrintRectWords& words, const char* format, const char* text);
int32_t TXTprintRectW(const PrintRectWords& words, const char16_t* format, const char16_t* text);
