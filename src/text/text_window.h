#pragma once
// The 32 text windows. A record is stored byte for byte in page snapshots and so in slot
// saves: its layout is fixed, unused words included.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "script/script_types.h"

// Text colour (or ruby colour), background (-1 transparent), shadow colour, colours 3 and
// 4, first and last shadow ring index. Colours are indexes into the current text palette.
struct TextStyle {
    int32_t colour, background, shadow, colour3, colour4, ringFirst, ringLast;
};
static_assert(sizeof(TextStyle) == 28 && std::is_standard_layout_v<TextStyle>);
static_assert(offsetof(TextStyle, background) == 4 && offsetof(TextStyle, shadow) == 8);
static_assert(offsetof(TextStyle, colour3) == 12 && offsetof(TextStyle, colour4) == 16);
static_assert(offsetof(TextStyle, ringFirst) == 20 && offsetof(TextStyle, ringLast) == 24);

// Character width, character height, cell width, line height.
struct TextSizes {
    int32_t charW, charH, cellW, lineH;
};
static_assert(sizeof(TextSizes) == 16 && offsetof(TextSizes, charH) == 4 && offsetof(TextSizes, cellW) == 8 &&
              offsetof(TextSizes, lineH) == 12);

// The face block: per field a pair, [0] for face set 0 and [1] for face set 1.
struct FaceBlock {
    int32_t originX[2], originY[2];
    int32_t cellW[2], cellH[2], columns[2], hotX[2], hotY[2];
    int32_t textColour[2], fontCode[2], charW[2], charH[2], cellWidth[2], lineH[2];
    int32_t rubyColour[2], rubyCode[2], rubyCharW[2], rubyCharH[2], rubyCellW[2], rubyLineH[2];
    int32_t flags[2];  // 0x80 draw the name plate, 0x40 centre it, 0x20 fit it
    int32_t plateX[2], plateY[2], plateW[2], plateH[2];
    int32_t nameColour[2], nameCode[2], nameCharW[2], nameCharH[2], nameCellW[2], nameLineH[2];
    int32_t nameShadow[2];  // byte 0 colour, byte 1 first ring, byte 2 last ring (signed)
    int32_t surface[2], character[2], picture[2], cell[2];
};
static_assert(sizeof(FaceBlock) == 280 && std::is_standard_layout_v<FaceBlock>);
static_assert(offsetof(FaceBlock, originY) == 0x008 && offsetof(FaceBlock, cellW) == 0x010);
static_assert(offsetof(FaceBlock, cellH) == 0x018 && offsetof(FaceBlock, columns) == 0x020);
static_assert(offsetof(FaceBlock, hotX) == 0x028 && offsetof(FaceBlock, hotY) == 0x030);
static_assert(offsetof(FaceBlock, textColour) == 0x038 && offsetof(FaceBlock, fontCode) == 0x040);
static_assert(offsetof(FaceBlock, charW) == 0x048 && offsetof(FaceBlock, charH) == 0x050);
static_assert(offsetof(FaceBlock, cellWidth) == 0x058 && offsetof(FaceBlock, lineH) == 0x060);
static_assert(offsetof(FaceBlock, rubyColour) == 0x068 && offsetof(FaceBlock, rubyCode) == 0x070);
static_assert(offsetof(FaceBlock, rubyCharW) == 0x078 && offsetof(FaceBlock, rubyCharH) == 0x080);
static_assert(offsetof(FaceBlock, rubyCellW) == 0x088 && offsetof(FaceBlock, rubyLineH) == 0x090);
static_assert(offsetof(FaceBlock, flags) == 0x098 && offsetof(FaceBlock, plateX) == 0x0A0);
static_assert(offsetof(FaceBlock, plateY) == 0x0A8 && offsetof(FaceBlock, plateW) == 0x0B0);
static_assert(offsetof(FaceBlock, plateH) == 0x0B8 && offsetof(FaceBlock, nameColour) == 0x0C0);
static_assert(offsetof(FaceBlock, nameCode) == 0x0C8 && offsetof(FaceBlock, nameCharW) == 0x0D0);
static_assert(offsetof(FaceBlock, nameCharH) == 0x0D8 && offsetof(FaceBlock, nameCellW) == 0x0E0);
static_assert(offsetof(FaceBlock, nameLineH) == 0x0E8 && offsetof(FaceBlock, nameShadow) == 0x0F0);
static_assert(offsetof(FaceBlock, surface) == 0x0F8 && offsetof(FaceBlock, character) == 0x100);
static_assert(offsetof(FaceBlock, picture) == 0x108 && offsetof(FaceBlock, cell) == 0x110);

struct TextWindow {
    int32_t id;        // the character that shows the window; 0 a free record
    int32_t declCode;  // main font code as declared (may be negative)
    TextSizes decl;    // declared sizes; 0 or less: from the default table
    int32_t declRubyCode;
    TextSizes declRuby;
    int32_t tsetAB[2];  // third and fourth arguments of TSet, not used
    int32_t choiceLineH;
    TextStyle declStyle;
    TextStyle declRubyStyle;
    int32_t unused070;
    int32_t speed;  // milliseconds a character; 0 or less: all at once
    int32_t flags;  // bit 0 shadow passes; bit 31 the page wait ignores the hide list
    int32_t code;   // current main font code, resolved
    TextSizes cur;  // cell width W: a full-width character advances W, a half-width (W + 1) / 2
    TextStyle style;
    int32_t unused0AC[2];
    int32_t rubyCode;
    int32_t rubyCharW, rubyCharH;
    int32_t rubyCellW;  // width unit of the emphasis mark and of ruby lines
    int32_t rubyLineH;  // how far the emphasis mark is raised
    TextStyle rubyStyle;
    int32_t unused0E4[2];
    int32_t originX, originY;
    int32_t lineStartColumn;
    int32_t lineStartPenX;
    int32_t column;  // half-width cells since the line start
    int32_t lineNo;
    int32_t penX, penY;  // drawing pixels, relative to the character's source rectangle
    int32_t marker;      // the name plate's first argument while it runs
    char mark[4];        // emphasis mark: one character and a terminating zero
    int32_t unused114;
    FaceBlock face;
    int32_t instant;
    int32_t waitState;
    int32_t markShown;
    int32_t markX, markY;
    int32_t markKind;
    int32_t markPlacement;
    int32_t markOffsetX, markOffsetY;
};
static_assert(sizeof(TextWindow) == 596 && std::is_standard_layout_v<TextWindow>);
static_assert(offsetof(TextWindow, declCode) == 0x004 && offsetof(TextWindow, decl) == 0x008);
static_assert(offsetof(TextWindow, declRubyCode) == 0x018 && offsetof(TextWindow, declRuby) == 0x01C);
static_assert(offsetof(TextWindow, tsetAB) == 0x02C && offsetof(TextWindow, choiceLineH) == 0x034);
static_assert(offsetof(TextWindow, declStyle) == 0x038 && offsetof(TextWindow, declRubyStyle) == 0x054);
static_assert(offsetof(TextWindow, unused070) == 0x070 && offsetof(TextWindow, speed) == 0x074);
static_assert(offsetof(TextWindow, flags) == 0x078 && offsetof(TextWindow, code) == 0x07C);
static_assert(offsetof(TextWindow, cur) == 0x080 && offsetof(TextWindow, style) == 0x090);
static_assert(offsetof(TextWindow, unused0AC) == 0x0AC && offsetof(TextWindow, rubyCode) == 0x0B4);
static_assert(offsetof(TextWindow, rubyCharW) == 0x0B8 && offsetof(TextWindow, rubyCharH) == 0x0BC);
static_assert(offsetof(TextWindow, rubyCellW) == 0x0C0 && offsetof(TextWindow, rubyLineH) == 0x0C4);
static_assert(offsetof(TextWindow, rubyStyle) == 0x0C8 && offsetof(TextWindow, unused0E4) == 0x0E4);
static_assert(offsetof(TextWindow, originX) == 0x0EC && offsetof(TextWindow, originY) == 0x0F0);
static_assert(offsetof(TextWindow, lineStartColumn) == 0x0F4 && offsetof(TextWindow, lineStartPenX) == 0x0F8);
static_assert(offsetof(TextWindow, column) == 0x0FC && offsetof(TextWindow, lineNo) == 0x100);
static_assert(offsetof(TextWindow, penX) == 0x104 && offsetof(TextWindow, penY) == 0x108);
static_assert(offsetof(TextWindow, marker) == 0x10C && offsetof(TextWindow, mark) == 0x110);
static_assert(offsetof(TextWindow, unused114) == 0x114 && offsetof(TextWindow, face) == 0x118);
static_assert(offsetof(TextWindow, instant) == 0x230 && offsetof(TextWindow, waitState) == 0x234);
static_assert(offsetof(TextWindow, markShown) == 0x238 && offsetof(TextWindow, markX) == 0x23C);
static_assert(offsetof(TextWindow, markY) == 0x240 && offsetof(TextWindow, markKind) == 0x244);
static_assert(offsetof(TextWindow, markPlacement) == 0x248 && offsetof(TextWindow, markOffsetX) == 0x24C);
static_assert(offsetof(TextWindow, markOffsetY) == 0x250);

inline constexpr int32_t kTextWindows = 32;

// The first record whose id is n, else record 0.
TextWindow& TXTfindWindow(int32_t id);
// A negative code n becomes gText.defaultTextCode - 3 * trunc(n / 3).
int32_t TXTresolveCode(int32_t code);
struct CellSize {
    int32_t height, width;
};
// The default sizes of a resolved code; codes past the table take its last row.
CellSize TXTdefaultCellSize(int32_t code);

void CmdTSet(ArgCursor& c);
