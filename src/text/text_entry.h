#pragma once
// Text entry (IMMCtrl): four fields the player types into through the input method, each
// drawn into the source surface of a character. Text is in the mode of gPlatform.imeTextWide.
#include <array>
#include <cstdint>
#include <type_traits>

#include "platform/input/text_helpers.h"
#include "script/script_types.h"

inline constexpr int32_t kTextFields = 4;
inline constexpr int32_t kFieldStyles = 8;
inline constexpr int32_t kFieldTextBytes = 4096;

struct TextEntryField {
    // 0 character, 1 byte limit, 2 line width (columns), 3 font code, 4 column pixels, 5 box
    // height, 6 full-width pixels, 7 line height, 8-9 and 10-11 style word pairs, 12 kept.
    int32_t layout[13];
    // Per style: two words for the printer, two selectors, one kept. Style 7 draws the text,
    // 0-4 the composition groups.
    int32_t style[kFieldStyles][5];
    uint8_t text[kFieldTextBytes];
    TextLinePos caret, shown;
};
static_assert(std::is_standard_layout_v<TextEntryField>);

// One editing step on the current field: 0, or the end key's result (1, 16, 0x10000000).
int32_t INPeditText(int32_t keys, int32_t* outX, int32_t* outY);
void CmdIMMCtrl(ArgCursor& c);
void TXTbindTextEntryCommands();
