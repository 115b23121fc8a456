// The mask effects' packed loops (SSE2 and AVX2) against the scalar formulas on random cases
// wide enough to fill whole registers: every blend setting, keys, tones, extreme weights,
// biases and band limits, masks smaller than the source and offset masks over every edge.
#include <gtest/gtest.h>

#include <algorithm>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_mask.h"
#include "fx_support.h"

namespace {

// Draws surface 1 through the mask in surface 3 onto surface 2, then repeats the draw one pixel at
// a time on a copy of the destination and expects both to be equal. Surface 4 takes that copy
// after the random fill and before the call, since the reference has to start from the same
// pixels. Kinds 2 and 35 blend by the mask value, while kind 34 uses it to choose which pixels are
// drawn. The second test has one surface play all three parts, so its reference must also keep the
// drawing order.
TEST(FxMaskFast, EveryInstructionSetMatchesTheFormulas) {
    fxt::Rng r(35);
    CharRec ch;
    int32_t p[18] = {};
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 400; ++round) {
            fxt::resetState();
            const int32_t sw = r.in(1, 45), sh = r.in(1, 9);
            fxt::createSurf(1, sw, sh);
            fxt::createSurf(2, r.in(1, 50), r.in(1, 10));
            fxt::createSurf(3, r.in(1, 45), r.in(1, 10));
            fxt::fillRandom(r, 1), fxt::fillRandom(r, 2), fxt::fillRandom(r, 3);
            fxt::copySurface(2, 4);
            const int32_t kinds[3] = {2, 34, 35};
            const int32_t kind = kinds[r.in(0, 2)];
            ch = CharRec{};
            ch.alphaMode = r.in(-1, 4), ch.alpha = r.in(0, 255), ch.tone = r.in(0, 1) ? 255 : r.in(0, 254);
            ch.drawFlags = r.in(0, 1) * 2;
            for (int i = 0; i < 4; ++i) p[i] = r.in(0, 3) == 0 ? int32_t(r.bits()) : r.in(-300, 300);
            // Kind 35 reads these two as the mask's offset; for kind 34 the loop below replaces
            // them, and p[6], with band limits.
            p[4] = r.in(-12, 12), p[5] = r.in(-4, 4);
            if (kind == 34) {
                const int32_t far[4] = {-2147483647 - 1, 2147483647, -1, 256};
                for (int i = 4; i < 7; ++i) p[i] = r.in(0, 5) == 0 ? far[r.in(0, 3)] : r.in(-10, 300);
            }
            // A key taken from the source's first row is sure to match at least one source pixel;
            // 0xFFFFFF turns the key test off.
            const uint32_t key = r.in(0, 2) == 0 ? fxt::px(1, r.in(0, sw - 1), 0) : 0xFFFFFF;
            const RECT sr{r.in(-3, 4), r.in(-2, 2), r.in(sw - 4, sw + 3), r.in(sh - 2, sh + 2)};
            const RECT dr{r.in(-5, 8), r.in(-3, 3), 0, 0};
            const RECT clip{r.in(-2, 6), r.in(-2, 3), r.in(20, 60), r.in(3, 12)};
            const RECT bounds{0, 0, sw, sh};
            const int32_t f[4] = {}, t[4] = {r.in(-40, 40), r.in(-40, 40), r.in(-40, 40), r.in(-40, 40)};
            ASSERT_EQ(fxt::effectKernel(kind)(fxt::bltCall(2, &dr, &clip, f, 1, &sr, &bounds, f, 3, p, t, key, &ch)),
                      1);
            const blt::Blend b = blt::decode(&ch, t);
            for (int32_t y = 0; y < DXGLsurf(4)->height; ++y)
                for (int32_t x = 0; x < DXGLsurf(4)->width; ++x) {
                    // With dr.left 5 and sr.left -3, column 8 reads source column 0, and columns 5
                    // to 7 fall before the source and keep their pixels.
                    const int64_t sx = sr.left + (x - dr.left), sy = sr.top + (y - dr.top);
                    const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                                    sx >= std::max<int64_t>(sr.left, 0) && sx < std::min<int64_t>(sr.right, sw) &&
                                    sy >= std::max<int64_t>(sr.top, 0) && sy < std::min<int64_t>(sr.bottom, sh);
                    if (!in) continue;
                    // The offset counts from the corner of sr even where that corner lies outside
                    // the source: p[4] 3, sr.left -2 and sx 0 give mask column 5.
                    const int64_t mx = kind == 35 ? int64_t(p[4]) + sx - sr.left : sx;
                    const int64_t my = kind == 35 ? int64_t(p[5]) + sy - sr.top : sy;
                    if (mx < 0 || my < 0 || mx >= DXGLsurf(3)->width || my >= DXGLsurf(3)->height) continue;
                    const uint32_t s = fxt::px(1, int32_t(sx), int32_t(sy));
                    if (key != 0xFFFFFF && s == key) continue;
                    const int32_t v = BLTmaskValue(fxt::px(3, int32_t(mx), int32_t(my)), p);
                    const uint32_t d = fxt::px(4, x, y);
                    // The band includes its lower limit and excludes its upper one: with limits
                    // 10, 20 and 200, values 10 to 19 and 200 upwards draw, while 20 to 199 leave
                    // the pixel alone.
                    if (kind != 34) fxt::setPx(4, x, y, BLTmaskPixel(b, v, s, d));
                    else if ((p[4] <= v && v < p[5]) || v >= p[6]) fxt::setPx(4, x, y, blt::pixelStep(b, s, d));
                }
            ASSERT_EQ(fxt::firstDifference(2, 4), -1)
                << "isa " << int(isa) << " round " << round << " kind " << kind << " mode " << ch.alphaMode;
        }
    });
    fxt::resetState();
}

TEST(FxMaskFast, OneSurfaceAsSourceMaskAndDestination) {
    // Each pixel sees the ones the call wrote before it, as one pixel after another would.
    fxt::Rng r(36);
    CharRec ch;
    int32_t p[18] = {};
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 200; ++round) {
            fxt::resetState();
            const int32_t w = r.in(2, 40), h = r.in(1, 6);
            fxt::createSurf(1, w, h);
            fxt::fillRandom(r, 1);
            fxt::copySurface(1, 2);
            const int32_t kinds[3] = {2, 34, 35};
            const int32_t kind = kinds[r.in(0, 2)];
            ch = CharRec{};
            ch.alphaMode = r.in(0, 3), ch.alpha = r.in(0, 255), ch.drawFlags = r.in(0, 1) * 2;
            for (int i = 0; i < 4; ++i) p[i] = r.in(-300, 300);
            p[4] = r.in(-3, 3), p[5] = r.in(-1, 1), p[6] = r.in(0, 256);
            const RECT sr{r.in(0, 3), 0, w, h}, dr{r.in(0, 5), r.in(0, 1), 0, 0}, clip{0, 0, w, h}, bounds{0, 0, w, h};
            const int32_t f[4] = {}, t[4] = {};
            ASSERT_EQ(
                fxt::effectKernel(kind)(fxt::bltCall(1, &dr, &clip, f, 1, &sr, &bounds, f, 1, p, t, 0xFFFFFF, &ch)), 1);
            const blt::Blend b = blt::decode(&ch, t);
            // Rows go down and pixels go right, and this order decides the result: with sr.left 0
            // and dr.left 2, pixel 4 reads pixel 2 after it has been drawn.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const int64_t sx = sr.left + (x - dr.left), sy = sr.top + (y - dr.top);
                    if (sx < sr.left || sx >= w || sy < 0 || sy >= h) continue;
                    const int64_t mx = kind == 35 ? p[4] + sx - sr.left : sx;
                    const int64_t my = kind == 35 ? p[5] + sy - sr.top : sy;
                    if (mx < 0 || my < 0 || mx >= w || my >= h) continue;
                    // Source, destination and mask are all read from the copy being drawn on, and
                    // before this pixel is written, so earlier results feed into each of them.
                    const uint32_t s = fxt::px(2, int32_t(sx), int32_t(sy)), d = fxt::px(2, x, y);
                    const int32_t v = BLTmaskValue(fxt::px(2, int32_t(mx), int32_t(my)), p);
                    if (kind != 34) fxt::setPx(2, x, y, BLTmaskPixel(b, v, s, d));
                    else if ((p[4] <= v && v < p[5]) || v >= p[6]) fxt::setPx(2, x, y, blt::pixelStep(b, s, d));
                }
            ASSERT_EQ(fxt::firstDifference(1, 2), -1) << "isa " << int(isa) << " round " << round << " kind " << kind;
        }
    });
    fxt::resetState();
}

}  // namespace
