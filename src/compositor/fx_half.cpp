// Effect 17: the source at half size, each destination pixel the average of a 2x2 block in
// which colour-key pixels are replaced by the destination pixel. Double-resolution text is
// composed through it; while the call's text quality is set the text was drawn at normal size
// and the top-left quarter of the source is copied as it is.
#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_half_fast.h"
#include "compositor/surface_record.h"

namespace {

int64_t floorDiv2(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The blocks from the plane standing for the source: its ink is one colour, so a block is
// that colour as many times as its bits are set, and a key for each clear one.
// A and D hold only blocks inside the plane.
int32_t halfFromInk(const InkPlane& ink, const BltCall& call, int64_t sx, int64_t sy, const blt::R64& A,
                    const blt::R64& D, uint8_t* dp, int64_t pitch) {
    const uint32_t colour = ink.colour | 0xFF000000u;
    // Ink of the key's own colour is keys: the destination stays as it is.
    if (colour == call.colourKey) return 1;
    for (int64_t j = 0; j < D.b - D.t; ++j) {
        const uint64_t* top = ink.words + (sy + 2 * (A.t + j)) * ink.stride;
        fx::halfInkRow(top, top + ink.stride, sx + 2 * A.l, dp + (D.t + j) * pitch + D.l * 4, D.r - D.l, colour);
    }
    return 1;
}

}  // namespace

uint32_t BLThalfPixel(const uint32_t block[4], uint32_t dst, uint32_t colourKey) {
    uint32_t sum[4] = {};
    int32_t n = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const uint32_t s = block[k] | 0xFF000000u;
        if (s == colourKey) continue;
        ++n;
        for (int32_t lane = 0; lane < 4; ++lane) sum[lane] += (s >> (8 * lane)) & 0xFF;
    }
    if (n == 0) return dst;
    uint32_t out = 0;
    for (int32_t lane = 0; lane < 4; ++lane) {
        const uint32_t d = (dst >> (8 * lane)) & 0xFF;
        out |= ((sum[lane] + uint32_t(4 - n) * d) >> 2) << (8 * lane);
    }
    return out;
}

int32_t BLTfxHalf(const BltCall& call) {
    if (!call.srcRect || !call.dstRect) return 0;
    const int32_t hw = int32_t((int64_t(call.srcRect->right) - call.srcRect->left) / 2);
    const int32_t hh = int32_t((int64_t(call.srcRect->bottom) - call.srcRect->top) / 2);
    const RECT half{call.dstRect->left, call.dstRect->top, int32_t(int64_t(call.dstRect->left) + hw),
                    int32_t(int64_t(call.dstRect->top) + hh)};
    if (call.textQuality != 0) {
        if (call.srcInk) return 0;  // bits have no pixels to copy
        const RECT quarter{call.srcRect->left, call.srcRect->top, int32_t(int64_t(call.srcRect->left) + hw),
                           int32_t(int64_t(call.srcRect->top) + hh)};
        BltCall copy = call;
        copy.dstRect = &half, copy.srcRect = &quarter;
        return BLTdraw(copy);
    }
    // D on the destination and A the same area relative to the source's corner, in halves.
    blt::R64 D{half.left, half.top, half.right, half.bottom};
    blt::R64 A{0, 0, hw, hh};
    if (call.dstClip) blt::clip(A, D, *call.dstClip);
    if (D.empty() || A.empty()) return 1;
    const int64_t sx = call.srcRect->left, sy = call.srcRect->top;
    auto keepBlocksIn = [&](int64_t bl, int64_t bt, int64_t br, int64_t bb) {
        // Block i reads columns sx + 2i and sx + 2i + 1: both must lie in [bl, br).
        blt::clip(D, A, floorDiv2(bl - sx + 1), floorDiv2(bt - sy + 1), floorDiv2(br - sx), floorDiv2(bb - sy));
    };
    if (call.srcBounds)
        keepBlocksIn(call.srcBounds->left, call.srcBounds->top, call.srcBounds->right, call.srcBounds->bottom);
    if (D.empty() || A.empty()) return 1;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf) || !src || !dst) return 0;
    uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!sp || !dp) return 0;
    keepBlocksIn(0, 0, src->width, src->height);
    blt::clip(A, D, 0, 0, dst->width, dst->height);
    if (D.empty() || A.empty()) return 1;
    if (call.srcInk) {
        if (call.srcSurf == call.dstSurf || !call.srcInk->words) return 0;
        keepBlocksIn(0, 0, call.srcInk->width, call.srcInk->height);
        if (D.empty() || A.empty()) return 1;
        return halfFromInk(*call.srcInk, call, sx, sy, A, D, dp, dst->pitch);
    }
    // On one surface a destination row may be a source row the call reads later: one pixel
    // after another, as the formula reads.
    const bool sequential = sp == dp;
    for (int64_t j = 0; j < D.b - D.t; ++j) {
        const int64_t row = sy + 2 * (A.t + j);
        const uint8_t* s0 = sp + row * src->pitch + (sx + 2 * A.l) * 4;
        const uint8_t* s1 = s0 + src->pitch;
        uint8_t* d = dp + (D.t + j) * dst->pitch + D.l * 4;
        if (!sequential) {
            fx::halfRow(s0, s1, d, D.r - D.l, call.colourKey);
            continue;
        }
        for (int64_t i = 0; i < D.r - D.l; ++i, d += 4) {
            const int64_t col = 2 * i * 4;
            const uint32_t block[4] = {load(s0 + col), load(s0 + col + 4), load(s1 + col), load(s1 + col + 4)};
            const uint32_t v = BLThalfPixel(block, load(d), call.colourKey);
            std::memcpy(d, &v, 4);
        }
    }
    return 1;
}

void fx::halfRow(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    if (blt::currentIsa() >= blt::Isa::Avx512) halfRowAvx512(s0, s1, d, n, key);
    else if (blt::currentIsa() >= blt::Isa::Avx2) halfRowAvx2(s0, s1, d, n, key);
    else halfRowSse2(s0, s1, d, n, key);
}
