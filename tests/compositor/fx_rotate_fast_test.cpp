// Rotation's gathered rows against its pixel-by-pixel rows on random cases. The pixel-by-pixel
// rows run when a surface is turned onto itself, so the same picture is turned both ways: from
// the left half of a separate copy, and from the left half of the surface onto its own right
// half (the samples stay inside the source rectangle, the writes inside the clip).
#include <gtest/gtest.h>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "fx_support.h"
#include "graphics/graphics_state.h"

namespace {

TEST(FxRotateFast, GatheredRowsMatchThePixelByPixelRows) {
    fxt::Rng r(3);
    CharRec ch;
    gCurDrawChar = &ch;
    int32_t p[18] = {};
    for (const blt::Isa isa : {blt::Isa::Sse2, blt::Isa::Avx2}) {
        blt::useIsa(isa);
        for (int round = 0; round < 300; ++round) {
            DXGLresetState();
            const int32_t half = r.in(4, 40), h = r.in(4, 40);
            DXGLcreateSurf(1, 2 * half, h, 0);
            fxt::fillRandom(r, 1);
            fxt::copySurface(1, 2);  // the separate source
            fxt::copySurface(1, 3);  // turned onto itself
            ch = CharRec{};
            ch.alphaMode = r.in(-1, 4), ch.alpha = r.in(0, 255), ch.tone = r.in(0, 1) ? 255 : r.in(0, 254);
            ch.drawFlags = r.in(0, 1) * 2;
            p[0] = r.in(0, 65535), p[1] = r.in(-10, half + 10), p[2] = r.in(-10, h + 10);
            const uint32_t key = r.in(0, 2) == 0 ? fxt::px(1, r.in(0, half - 1), r.in(0, h - 1)) : 0xFFFFFF;
            const RECT sr{r.in(0, half / 2), r.in(0, h / 2), r.in(half / 2 + 1, half), r.in(h / 2 + 1, h)};
            const RECT dr{half + r.in(-8, half / 2), r.in(-8, h / 2), half + r.in(half / 2, half + 8),
                          r.in(h / 2, h + 8)};
            const RECT clip{half, 0, 2 * half, h};
            const int32_t f[4] = {}, t[4] = {r.in(-40, 40), r.in(-40, 40), r.in(-40, 40), 0};
            auto turn = [&](int32_t src, int32_t dst) {
                return gDrawModeTable[kFxEntryBase + 3](dst, &dr, &clip, f, src, &sr, nullptr, f, 0, 0, 0, p, t, 0,
                                                        key);
            };
            ASSERT_EQ(turn(2, 1), 1);
            ASSERT_EQ(turn(3, 3), 1);
            ASSERT_EQ(fxt::firstDifference(1, 3), -1) << "isa " << int(isa) << " round " << round;
        }
    }
    blt::useIsa(blt::bestIsa());
    gCurDrawChar = nullptr;
    DXGLresetState();
}

}  // namespace
