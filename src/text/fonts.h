#pragma once
// Font slots, size entries and the font code map, and the fonts built from them: for every
// slot and size entry a normal font and a double-size one (for text drawn at twice the
// resolution). The FontCtrl command fills the tables; a rebuild turns them into fonts.
#include <array>
#include <cstdint>
#include <vector>

#include "script/script_types.h"

inline constexpr int32_t kFontSlots = 16;
inline constexpr int32_t kFontSizeEntries = 32;
inline constexpr int32_t kFontCodes = 64;
inline constexpr int32_t kFontNameParts = 32;  // 0-15 wanted, 16-31 excluded
inline constexpr int32_t kFontNamePartBytes = 128;
inline constexpr int32_t kFontFaceBytes = 32;

struct FontSize {
    int32_t height;       // cell height
    int32_t width;        // half-width character width: the widest character fits in twice it
    int32_t weights[16];  // by wanted-part position
};

struct FontCodeEntry {
    int32_t slot, size;  // -1, -1 unset
};

// An installed face as the enumeration found it.
struct FontListEntry {
    uint8_t charSet;
    uint8_t pitchAndFamily;
    char faceName[kFontFaceBytes];
};
extern std::vector<FontListEntry> gFontList;
extern int32_t gFontCount;

// Host font ids; 0 no font.
struct FontPair {
    int32_t normal, twice;
};
extern std::array<std::array<FontPair, kFontSizeEntries>, kFontSlots> gFontHandles;

struct FontDesc {
    int32_t height, width, escapement, orientation, weight, italic, underline, strikeOut;
    int32_t charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
    const char* faceName;  // into gFontList
    int32_t cellWidth, cellHeight;
};

void TXTinitFonts();
void TXTdeleteFonts();
void TXTenumFonts();
void TXTfreeFontList();
int32_t TXTchooseFont(FontDesc& d, int32_t slot, int32_t size);
void TXTfillFontDesc(FontDesc& d, int32_t part, int32_t size, int32_t font);
void TXTcreateFontPair(const FontDesc& d, int32_t slot, int32_t size);
int32_t STRcontains(const char* text, const char* part);
// The font of a resolved code (normal or double size), 0 when the code, its map entry or
// the font does not exist; slot and size get the map entry when it names one, else -1.
int32_t TXTfontOfCode(int32_t code, bool twice, int32_t* slot = nullptr, int32_t* size = nullptr);

void CmdFontCtrl(ArgCursor& c);
