#pragma once
// pixelStep with its settings fixed at compile time, for the effect loops that are specialised
// per setting: the same bits as blt::pixelStep for the Blend that the settings describe.
#include <algorithm>
#include <cstdint>

#include "compositor/blend.h"

template <bool Const, int M, bool Tone>
inline uint32_t gridPixel(const blt::Blend& b, uint32_t s, uint32_t d) {
    int32_t sl[4];
    for (int i = 0; i < 4; ++i) {
        int32_t c = blt::lane(s, i);
        if constexpr (Tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        sl[i] = c;
    }
    if constexpr (Const && M == 0) {
        if constexpr (!Tone) return s;
        return uint32_t(sl[0]) | uint32_t(sl[1]) << 8 | uint32_t(sl[2]) << 16 | uint32_t(sl[3]) << 24;
    }
    int32_t w;
    if constexpr (Const) w = b.a;
    else if constexpr (M == 0) w = sl[3];
    else w = std::max(sl[3] * (b.a + 1) - 1, 0) >> 8;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t dc = blt::lane(d, i);
        int32_t v;
        if constexpr (M <= 1) v = blt::weigh(sl[i], w) + blt::weigh(dc, 255 - w);
        else if constexpr (M == 2) v = dc + blt::weigh(sl[i], w);
        else v = dc - blt::weigh(sl[i], w);
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}
