#include "text/palettes.h"

#include <cstddef>

using std::size_t;

std::array<std::array<uint32_t, 256>, kTextPalettes> gTextPalettes{};
int32_t gCurTextPalette = 0;

uint32_t TXTpaletteColour(int32_t index) {
    const auto& p =
        gTextPalettes[size_t(gCurTextPalette >= 0 && gCurTextPalette < kTextPalettes ? gCurTextPalette : 0)];
    return p[size_t(index >= 0 && index < 256 ? index : 0)];
}

void TXTpalettesInit() {
    for (auto& p : gTextPalettes) p.fill(0);
    gCurTextPalette = 0;
}
