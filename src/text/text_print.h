#pragma once
// The rectangle printers: formatted text drawn onto a surface (8-bit and UTF-16 text).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The seventeen leading words: target, x, y, dstX, dstY, width, height, compose, code,
// cellW, lineH, double, colour, ringFirst, ringLast, shadowColour, background.
using PrintRectWords = std::array<int32_t, 17>;

// Both take the format and one string argument (terminated; UTF-16 for the wide printer).
int32_t TXTprintRectA(const PrintRectWords& words, const char* format, const char* text);
int32_t TXTprintRectW(const PrintRectWords& words, const char16_t* format, const char16_t* text);

// What the printers were asked, latest last (the last 256 calls), until they draw.
struct PrintRectCall {
    bool wide = false;
    PrintRectWords words{};
    std::string format;  // as given: UTF-16 little-endian bytes for the wide printer
    std::string text;
};
extern std::vector<PrintRectCall> gPrintRectCalls;
