#pragma once
// The 32 specialised pixel loops of an effect, chosen once per call from the blend settings:
// bit 0 colour key, bit 1 source alpha ignored, bits 2-3 alpha mode, bit 4 tone.
#include <array>
#include <cstdint>
#include <utility>

#include "compositor/blend.h"

namespace fx {

inline int loopIndex(const blt::Blend& b, uint32_t key) {
    return (key != 0xFFFFFF ? 1 : 0) | (b.constWeight ? 2 : 0) | (b.m << 2) | (b.tone ? 16 : 0);
}

// L<Key, Const, M, Tone>::run for every index.
template <template <bool, bool, int, bool> class L, int... I>
constexpr auto makeLoops(std::integer_sequence<int, I...>) {
    return std::array{&L<(I & 1) != 0, (I & 2) != 0, (I >> 2) & 3, (I & 16) != 0>::run...};
}
template <template <bool, bool, int, bool> class L>
constexpr auto loops() {
    return makeLoops<L>(std::make_integer_sequence<int, 32>{});
}

}  // namespace fx
