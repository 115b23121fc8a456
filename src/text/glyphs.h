#pragma once
// Picture glyphs: '#' and a character in text stand for a small picture, a cell of one
// picture loaded into a surface, with a cell per font slot and size entry in four variants
// (normal or double size, main or shadow pass).
#include <array>
#include <cstdint>
#include <string_view>

#include "script/script_types.h"

struct GlyphChar {
    char text[4];   // up to 3 bytes; only the first identifies the glyph
    int32_t flags;  // bit 0 own colours in the main pass, bit 16 in a shadow pass
    int32_t cells;  // half-width cells it takes in the text
};

inline constexpr int32_t kGlyphs = 64;
inline constexpr int32_t kGlyphCells = 256;

void TXTloadGlyphPic();
void TXTunloadGlyphPic();
int32_t TXTfindGlyph(std::string_view text, int32_t slot, int32_t size);
int32_t TXTfindGlyphW(std::u16string_view text, int32_t slot, int32_t size);
// Composes the glyph onto the target through the ordinary character drawing, painted in
// colour (0x00RRGGBB) unless the glyph keeps its own colours in this pass.
void TXTdrawGlyph(int32_t target, int32_t x, int32_t y, int32_t glyph, int32_t slot, int32_t size, int32_t shadow,
                  int32_t twice, uint32_t colour);
// FontCtrl's sub-codes 0x200-0x2FF, with the cursor after the sub-code.
void TXTglyphCtrl(int32_t sub, ArgCursor& c);
