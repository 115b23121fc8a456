#pragma once
// The seven text palettes of 256 colours 0x00RRGGBB and the current one: text colours are
// indexes into it.
#include <array>
#include <cstdint>

inline constexpr int32_t kTextPalettes = 7;

// The current palette's colour of an index; an index outside 0-255 takes entry 0.
uint32_t TXTpaletteColour(int32_t index);
