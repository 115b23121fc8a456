#pragma once
// The per-pixel arithmetic shared by the blend kernels, in its plain scalar form. Every fast
// path must produce the same bits as pixelStep().
#include <algorithm>
#include <cstdint>

#include "common/char_record.h"

namespace blt {

// The blend settings decoded once per draw.
struct Blend {
    int32_t a = 255;                      // alpha, 0-255
    int32_t t = 255;                      // tone, 0-255
    int32_t m = 0;                        // alpha mode 0-3
    bool constWeight = false;             // drawFlags bit 0x2: the source alpha byte is ignored
    bool tone = false;                    // t below 255
    int32_t f[4] = {128, 128, 128, 128};  // tone factors by lane B, G, R, A
    int32_t add[4] = {0, 0, 0, 0};        // tone add, signed 16-bit by lane
};

inline Blend decode(const CharRec* c, const int32_t* toneAdd) {
    Blend b;
    if (c) {
        b.a = std::clamp(c->alpha, 0, 255);
        b.t = std::clamp(c->tone, 0, 255);
        b.m = c->alphaMode;
        b.constWeight = (c->drawFlags & 0x2) != 0;
    }
    if (b.m == 1 && b.a == 255) b.m = 0;
    if (b.m < 1 || b.m > 3) {
        b.m = 0;
        b.a = 255;
    }
    b.tone = b.t < 255;
    const int32_t tf = (b.t + 1) >> 1;
    b.f[0] = b.f[1] = b.f[2] = tf;
    b.f[3] = 128;
    for (int i = 0; i < 4; ++i) b.add[i] = toneAdd ? int16_t(uint16_t(toneAdd[i])) : 0;
    return b;
}

// W(c, w): a channel weighted by w (0-255).
inline int32_t weigh(int32_t c, int32_t w) {
    if (w == 0) return 0;
    if (w == 255) return c;
    return (c * ((w + 1) >> 1)) >> 7;
}

inline int32_t lane(uint32_t p, int i) { return int32_t((p >> (8 * i)) & 0xFF); }

// One pixel: the colour key test is the caller's; this is tone, weight and blend.
inline uint32_t pixelStep(const Blend& b, uint32_t s, uint32_t d) {
    int32_t sl[4];
    for (int i = 0; i < 4; ++i) {
        int32_t c = lane(s, i);
        if (b.tone) c = std::clamp(((c * b.f[i]) >> 7) + b.add[i], 0, 255);
        sl[i] = c;
    }
    int32_t w;
    if (b.constWeight) w = b.a;
    else if (b.m == 0) w = sl[3];
    else w = std::max(sl[3] * (b.a + 1) - 1, 0) >> 8;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t dc = lane(d, i);
        int32_t v;
        switch (b.m) {
            case 0: v = b.constWeight ? sl[i] : weigh(sl[i], w) + weigh(dc, 255 - w); break;
            case 1: v = weigh(sl[i], w) + weigh(dc, 255 - w); break;
            case 2: v = dc + weigh(sl[i], w); break;
            default: v = dc - weigh(sl[i], w); break;
        }
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}

}  // namespace blt
