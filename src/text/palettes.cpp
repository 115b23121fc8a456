/*
 * Looks up a text colour; a current palette number outside 0-6 falls back to palette 0.
 */
#include "text/palettes.h"
#include "text/text_state.h"

#include <cstddef>

using std::size_t;

uint32_t TXTpaletteColour(int32_t index) {
    const auto& p =
        gText.palettes[size_t(gText.curPalette >= 0 && gText.curPalette < kTextPalettes ? gText.curPalette : 0)];
    return p[size_t(index >= 0 && index < 256 ? index : 0)];
}
