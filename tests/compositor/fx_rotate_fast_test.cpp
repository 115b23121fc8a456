// Rotation's gathered rows against its pixel-by-pixel rows on random cases. The pixel-by-pixel
// rows run when a surface is turned onto itself, so the same picture is turned both ways: from
// the left half of a separate copy, and from the left half of the surface onto its own right
// half (the samples stay inside the source rectangle, the writes inside the clip).
#include <gtest/gtest.h>

#include <vector>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_rotate_fast.h"
#include "fx_support.h"

namespace {

// Pictures of up to maxSide pixels a side, turned both ways in each of rounds cases.
void turnBothWays(uint32_t seed, int rounds, int32_t maxSide) {
    fxt::Rng r(seed);
    CharRec ch;
    int32_t p[18] = {};
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < rounds; ++round) {
            fxt::resetState();
            const int32_t half = r.in(4, maxSide), h = r.in(4, maxSide);
            fxt::createSurf(1, 2 * half, h);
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
                return fxt::effectKernel(3)(fxt::bltCall(dst, &dr, &clip, f, src, &sr, nullptr, f, 0, p, t, key, &ch));
            };
            ASSERT_EQ(turn(2, 1), 1);
            ASSERT_EQ(turn(3, 3), 1);
            ASSERT_EQ(fxt::firstDifference(1, 3), -1) << "isa " << int(isa) << " round " << round;
        }
    });
    fxt::resetState();
}

TEST(FxRotateFast, GatheredRowsMatchThePixelByPixelRows) { turnBothWays(3, 300, 40); }

TEST(FxRotateFast, LongRowsLeaveTheSourceAcrossEveryEdge) {
    // Rows long enough for whole groups of samples on either side of each edge of the source.
    turnBothWays(4, 80, 150);
}

TEST(FxRotateFast, PackedGatherStopsBeforeTheFirstSampleOutside) {
    // Random walks from inside a source area out through each of its edges: the packed gather
    // takes the samples one-by-one stepping takes, in whole groups of eight, and stops in the
    // group that holds the first sample outside.
    if (blt::bestIsa() < blt::Isa::Avx2) GTEST_SKIP() << "no AVX2";
    fxt::Rng r(5);
    const int32_t w = 64, h = 48, pitch = w * 4;
    std::vector<uint32_t> src(size_t(w) * h);
    for (auto& v : src) v = r.bits();
    for (int round = 0; round < 4000; ++round) {
        fx::RotWalk k{};
        k.sl = r.in(0, 20), k.st = r.in(0, 15), k.sr = r.in(k.sl + 1, w), k.sb = r.in(k.st + 1, h);
        k.u = r.in(k.sl, k.sr - 1), k.v = r.in(k.st, k.sb - 1), k.pitch = pitch;
        k.uSign = r.in(-1, 1), k.vSign = r.in(-1, 1);
        k.uWhole = k.uSign * r.in(0, 1), k.vWhole = k.vSign * r.in(0, 1);
        k.uFrac = k.uSign ? r.in(0, 65535) : 0, k.vFrac = k.vSign ? r.in(0, 65535) : 0;
        k.uAcc = r.in(0, 65535), k.vAcc = r.in(0, 65535);
        uint32_t got[256];
        const int64_t n = r.in(0, 256);
        const int64_t taken = fx::rotGatherAvx2(reinterpret_cast<const uint8_t*>(src.data()), k, got, n);
        // One sample at a time: how far the run stays inside, and its samples.
        int64_t inside = 0, u = k.u, v = k.v, ua = k.uAcc, va = k.vAcc;
        for (; inside < n && u >= k.sl && u < k.sr && v >= k.st && v < k.sb; ++inside) {
            if (inside < taken) {
                ASSERT_EQ(got[inside], src[size_t(v) * w + size_t(u)]) << round << " at " << inside;
            }
            ua += k.uFrac, va += k.vFrac;
            u += k.uWhole + (ua >> 16) * k.uSign, v += k.vWhole + (va >> 16) * k.vSign;
            ua &= 0xFFFF, va &= 0xFFFF;
        }
        ASSERT_EQ(taken, inside / 8 * 8) << "round " << round;
    }
}

TEST(FxRotateFast, ASourceRectangleBeyondTheSurfaceDrawsNothing) {
    // Past the right or the bottom edge the sample area is empty: no sample may be taken, nor a
    // pixel drawn, whichever rows run.
    fxt::Rng r(6);
    CharRec ch;
    int32_t p[18] = {};
    const RECT beyond[] = {{20, 0, 28, 8}, {0, 20, 8, 28}, {30, 30, 40, 40}};
    fxt::forEachIsa([&](blt::Isa isa) {
        for (const RECT& sr : beyond) {
            fxt::resetState();
            fxt::createSurf(1, 16, 16);
            fxt::createSurf(2, 16, 16);
            fxt::fillRandom(r, 1);
            fxt::fillRandom(r, 2);
            fxt::copySurface(1, 3);
            const RECT dr{0, 0, 16, 16}, clip{0, 0, 16, 16};
            const int32_t f[4] = {}, t[4] = {};
            for (const int32_t angle : {0, 100, 16384}) {
                p[0] = angle;
                ASSERT_EQ(
                    fxt::effectKernel(3)(fxt::bltCall(1, &dr, &clip, f, 2, &sr, nullptr, f, 0, p, t, 0xFFFFFF, &ch)),
                    1);
                ASSERT_EQ(fxt::firstDifference(1, 3), -1) << "isa " << int(isa) << " angle " << angle;
            }
        }
    });
    fxt::resetState();
}

}  // namespace
