// Effects 0, 1, 2, 3, 34 and 35: worked examples and a scalar reference on random cases.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/arith.h"
#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_mask.h"
#include "fx_support.h"
#include "platform/system/random.h"

namespace {

// Runs the fill, mask, wave and rotation kernels and checks their pixels against literals or
// scalar models. By convention slot 1 is the source, 2 the destination and 3 the mask, while 4
// holds a copy of the starting picture that the model draws into before the two are compared.
// Tests set ch_ and p_ first, then draw through call or build the call themselves. The models take
// blt::decode and, in part, the pixel helpers from the compositor, so the worked examples pin the
// mask arithmetic separately. Rotation has no pixel model; it is checked by places, counts and
// coverage.
class FxBasic : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    // The entry number picks the kernel. fx is the mask's slot for the mask effects, and dr, sr,
    // clip and bounds go through as given, null included.
    int32_t call(int32_t entry, const RECT& dr, const RECT* clip, const RECT& sr, const RECT* bounds,
                 uint32_t key = 0xFFFFFF, int32_t fx = 3) {
        const int32_t f[4] = {255, 255, 255, 255}, t[4] = {5, -7, 9, 0};
        return fxt::effectKernel(entry)(fxt::bltCall(2, &dr, clip, f, 1, &sr, bounds, f, fx, p_, t, key, &ch_));
    }
    CharRec ch_;
    int32_t p_[18] = {};
};

TEST_F(FxBasic, MaskValueExamples) {
    // The results fit 16-bit sums over the mask's bytes, lowest byte with p[0], plus p[3]. In the
    // first case 32640 + 32640 saturates to 32767, and less 32640 that is 127; another order would
    // give 255. 0x80 * 256 wraps to a negative number and ends at 0, while 0x7F * 256 stays
    // positive and ends at 255.
    struct Case {
        uint32_t mask;
        int32_t p[4];
        int32_t v;
    } cases[] = {
        {0xFFFFFF, {128, 128, -128, 0}, 127},  // saturation order
        {0x000080, {256, 0, 0, 0}, 0},         // the product wraps
        {0x00007F, {256, 0, 0, 0}, 255},      {0x120000, {0, 0, -1, 255}, 255 - 0x12},
        {0x345678, {0, 0, 0, 0}, 0},          {0xAB0000, {0, 0, 1, 0}, 0xAB},
    };
    for (const auto& c : cases) EXPECT_EQ(BLTmaskValue(c.mask, c.p), c.v) << std::hex << c.mask;
}

TEST_F(FxBasic, MaskPixelExamples) {
    CharRec c;
    c.drawFlags = 0x2;
    blt::Blend set = blt::decode(&c, nullptr);
    // The numbers fit a source weight of 254, not 255: 255 * 127 >> 7 = 253, and the destination,
    // at weight 1, adds 0 for 0x7F and 1 for 0x80.
    EXPECT_EQ(BLTmaskPixel(set, 255, 0xFFFFFFFF, 0x7F7F7F7F), 0xFDFDFDFDu);
    EXPECT_EQ(BLTmaskPixel(set, 255, 0xFFFFFFFF, 0x80808080), 0xFEFEFEFEu);
    // Mask 1 already leaves the destination as it was, just as mask 0 does.
    EXPECT_EQ(BLTmaskPixel(set, 1, 0xFFFFFFFF, 0x12345678), 0x12345678u);
    EXPECT_EQ(BLTmaskPixel(set, 0, 0xFFFFFFFF, 0x12345678), 0x12345678u);
    c.drawFlags = 0;
    blt::Blend clear = blt::decode(&c, nullptr);
    EXPECT_EQ(BLTmaskPixel(clear, 255, 0xFFFFFFFF, 0), 0xFDFDFDFDu);
    // With alpha 0 there is nothing to subtract, even under a full mask.
    c.alphaMode = 3, c.alpha = 0;
    EXPECT_EQ(BLTmaskPixel(blt::decode(&c, nullptr), 255, 0xFFFFFFFF, 0x40404040), 0x40404040u);
}

TEST_F(FxBasic, FillWeightHasNoMinusOne) {
    fxt::createSurf(2, 4, 4);
    ch_.alphaMode = 1, ch_.alpha = 127;
    p_[0] = int32_t(0xFF0000FF);  // opaque blue
    // The fill takes its place from the corner of dr and its size from sr, so it covers columns
    // and rows 1 and 2.
    const RECT dr{1, 1, 0, 0}, sr{0, 0, 2, 2}, clip{0, 0, 4, 4};
    EXPECT_EQ(call(0, dr, &clip, sr, nullptr), 1);
    // w = (255 * 128) >> 8 = 127: W(255, 127) = 255 * 64 >> 7 = 127.
    EXPECT_EQ(fxt::px(2, 1, 1), 0x7F00007Fu);
    EXPECT_EQ(fxt::px(2, 2, 2), 0x7F00007Fu);
    EXPECT_EQ(fxt::px(2, 0, 0), 0u);
    EXPECT_EQ(fxt::px(2, 3, 3), 0u);
    // An empty destination slot gives 0; a rectangle the clip empties gives 1 first.
    const RECT away{10, 10, 12, 12};
    EXPECT_EQ(call(0, RECT{1, 1, 0, 0}, &away, sr, nullptr), 1);
    fxt::resetState();
    EXPECT_EQ(call(0, dr, &clip, sr, nullptr), 0);
}

// The fill straight from its formulas, one pixel at a time.
uint32_t refFill(const blt::Blend& b, uint32_t colour, uint32_t d) {
    int32_t c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = blt::lane(colour, i);
        // The toned colour is clamped before it is weighed, and the alpha goes through the same
        // step, so tone can change the weight below.
        if (b.tone) c[i] = std::clamp(((c[i] * b.f[i]) >> 7) + b.add[i], 0, 255);
    }
    // The fill uses this weight directly, without the one less seen in the mask pixels. One lower,
    // 126, would turn 255 into 125 instead of 127.
    const int32_t w = (c[3] * (b.a + 1)) >> 8;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t dc = blt::lane(d, i);
        // Up to mode 1 the destination gets the rest of the weight; in the other modes it stays
        // whole and the fill is added or subtracted. The clamp comes after the sum.
        const int32_t v = b.m <= 1   ? blt::weigh(c[i], w) + blt::weigh(dc, 255 - w)
                          : b.m == 2 ? dc + blt::weigh(c[i], w)
                                     : dc - blt::weigh(c[i], w);
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}

TEST_F(FxBasic, FillMatchesItsReference) {
    fxt::Rng r(17);
    for (int round = 0; round < 300; ++round) {
        fxt::resetState();
        fxt::createSurf(2, r.in(1, 21), r.in(1, 9));
        fxt::fillRandom(r, 2);
        fxt::copySurface(2, 4);
        ch_ = CharRec{};
        // Modes -1 and 4 lie outside the named range, so decode's handling of them is drawn too.
        // Half of the rounds leave tone at 255.
        ch_.alphaMode = r.in(-1, 4), ch_.alpha = r.in(0, 255), ch_.tone = r.in(0, 1) ? 255 : r.in(0, 254);
        p_[0] = int32_t(r.bits());
        const int32_t t[4] = {r.in(-300, 300), r.in(-40, 40), r.in(-40, 40), r.in(-40, 40)};
        // Sizes can come out empty or negative; then no pixel passes the test below and the call
        // must still return 1.
        const RECT sr{r.in(-3, 5), r.in(-3, 5), r.in(-3, 30), r.in(-3, 12)};
        const RECT dr{r.in(-5, 12), r.in(-5, 8), 0, 0};
        const RECT clip{r.in(-2, 6), r.in(-2, 6), r.in(0, 24), r.in(0, 12)};
        const bool useClip = r.in(0, 1) != 0;
        const int32_t f[4] = {};
        // No source surface exists in these rounds: the fill needs only the size of sr and the
        // colour in p_[0].
        EXPECT_EQ(BLTfxFill(fxt::bltCall(2, &dr, useClip ? &clip : nullptr, f, 0, &sr, nullptr, f, 0, p_, t, 0, &ch_)),
                  1);
        const blt::Blend b = blt::decode(&ch_, t);
        for (int32_t y = 0; y < DXGLsurf(4)->height; ++y)
            for (int32_t x = 0; x < DXGLsurf(4)->width; ++x) {
                // Membership is tested pixel by pixel instead of by cutting rectangles, so a slip
                // in the kernel's clipping cannot repeat itself here.
                const bool in = x >= dr.left && x < dr.left + (sr.right - sr.left) && y >= dr.top &&
                                y < dr.top + (sr.bottom - sr.top) &&
                                (!useClip || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom));
                if (in) fxt::setPx(4, x, y, refFill(b, uint32_t(p_[0]), fxt::px(4, x, y)));
            }
        ASSERT_EQ(fxt::firstDifference(2, 4), -1) << "round " << round;
    }
}

// Scalar references straight from the formulas, drawing into a copy.
uint32_t refPixel(const blt::Blend& b, uint32_t s, uint32_t d) { return blt::pixelStep(b, s, d); }

TEST_F(FxBasic, MaskEffectsMatchTheirReference) {
    fxt::Rng r(21);
    for (int round = 0; round < 300; ++round) {
        fxt::resetState();
        const int32_t sw = r.in(1, 12), sh = r.in(1, 12);
        fxt::createSurf(1, sw, sh);
        fxt::createSurf(2, r.in(1, 14), r.in(1, 14));
        fxt::createSurf(3, r.in(1, 12), r.in(1, 12));
        fxt::fillRandom(r, 1), fxt::fillRandom(r, 2), fxt::fillRandom(r, 3);
        fxt::copySurface(2, 4);
        // Effects 2 and 35 weigh each pixel by its mask value, while 34 only uses the value to
        // decide whether to draw it.
        const int32_t kinds[3] = {2, 34, 35};
        const int32_t kind = kinds[r.in(0, 2)];
        ch_ = CharRec{};
        ch_.alphaMode = r.in(-1, 4), ch_.alpha = r.in(0, 255), ch_.tone = r.in(0, 1) ? 255 : r.in(0, 254);
        ch_.drawFlags = r.in(0, 1) * 2;
        for (int i = 0; i < 7; ++i) p_[i] = r.in(0, 3) == 0 ? int32_t(r.bits()) : r.in(-300, 300);
        // Mask values end between 0 and 255, so limits near that range let some pixels pass and
        // hold others back.
        if (kind == 34) p_[4] = r.in(-10, 260), p_[5] = r.in(-10, 260), p_[6] = r.in(-10, 300);
        if (kind == 35) p_[4] = r.in(-4, 8), p_[5] = r.in(-4, 8);
        // Taking the key from a real source pixel makes sure that at least one pixel of the
        // surface matches it.
        const uint32_t key = r.in(0, 2) == 0 ? fxt::px(1, 0, 0) : 0xFFFFFF;
        const RECT sr{r.in(-3, sw), r.in(-3, sh), r.in(-1, sw + 3), r.in(-1, sh + 3)};
        const RECT dr{r.in(-5, 12), r.in(-5, 12), 0, 0};
        const RECT clip{r.in(-2, 6), r.in(-2, 6), r.in(0, 16), r.in(0, 16)};
        const RECT bounds{0, 0, sw, sh};
        const int32_t f[4] = {}, t[4] = {r.in(-40, 40), r.in(-40, 40), r.in(-40, 40), 0};
        const int32_t res =
            fxt::effectKernel(kind)(fxt::bltCall(2, &dr, &clip, f, 1, &sr, &bounds, f, 3, p_, t, key, &ch_));
        EXPECT_EQ(res, 1);
        // Reference: every destination pixel inside the clip and surface whose source lies in
        // the rectangle and surface, and whose mask pixel exists.
        const blt::Blend b = blt::decode(&ch_, t);
        for (int32_t y = 0; y < DXGLsurf(4)->height; ++y)
            for (int32_t x = 0; x < DXGLsurf(4)->width; ++x) {
                const int64_t sx = sr.left + (x - dr.left), sy = sr.top + (y - dr.top);
                const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                                sx >= std::max<int64_t>(sr.left, 0) && sx < std::min<int64_t>(sr.right, sw) &&
                                sy >= std::max<int64_t>(sr.top, 0) && sy < std::min<int64_t>(sr.bottom, sh);
                if (!in) continue;
                // Effect 35 places its mask relative to the uncut source rectangle: with p_[4] = 2
                // and sr.left = 3, source column 5 reads mask column 4. The other two read the
                // mask at the source's own coordinates.
                const int64_t mx = kind == 35 ? p_[4] + sx - sr.left : sx, my = kind == 35 ? p_[5] + sy - sr.top : sy;
                // Where the mask surface ends, the destination is left alone; the mask is neither
                // repeated nor stretched.
                if (mx < 0 || my < 0 || mx >= DXGLsurf(3)->width || my >= DXGLsurf(3)->height) continue;
                const int32_t v = BLTmaskValue(fxt::px(3, int32_t(mx), int32_t(my)), p_);
                const uint32_t s = fxt::px(1, int32_t(sx), int32_t(sy)), d = fxt::px(4, x, y);
                // The key compares all 32 bits, alpha included, and 0xFFFFFF stands for no key.
                if (key != 0xFFFFFF && s == key) continue;
                uint32_t out;
                if (kind == 34) {
                    // The lower band excludes its end and the upper one is open: limits 10, 20 and
                    // 200 draw the values 10 to 19 and 200 to 255.
                    if (!((p_[4] <= v && v < p_[5]) || v >= p_[6])) continue;
                    out = refPixel(b, s, d);
                } else {
                    out = BLTmaskPixel(b, v, s, d);
                }
                fxt::setPx(4, x, y, out);
            }
        ASSERT_EQ(fxt::firstDifference(2, 4), -1) << "round " << round << " kind " << kind;
    }
}

TEST_F(FxBasic, EmptyMaskSlotAndOutOfRangeSlot) {
    fxt::createSurf(1, 4, 4);
    fxt::createSurf(2, 4, 4);
    const RECT dr{0, 0, 0, 0}, sr{0, 0, 4, 4}, clip{0, 0, 4, 4}, away{8, 8, 9, 9};
    // Slot 3 was not created here, so the mask is missing although source and destination exist.
    EXPECT_EQ(call(2, dr, &clip, sr, nullptr, 0xFFFFFF, 3), 0);
    EXPECT_EQ(call(35, dr, &clip, sr, nullptr, 0xFFFFFF, 5000), 0);
    EXPECT_EQ(call(34, dr, &clip, sr, nullptr, 0xFFFFFF, -1), 0);
    // A rectangle that the clip empties gives 1 even though the mask slot is empty, so that case
    // is settled first.
    EXPECT_EQ(call(2, dr, &away, sr, nullptr, 0xFFFFFF, 3), 1);
}

// The wave one pixel after another: source surface sn (sw x sh) onto surface dn.
void waveReference(const CharRec& ch, int32_t sn, int32_t dn, const RECT& dr, const RECT& clip, const RECT& sr,
                   const RECT* bounds, const int32_t* p, const int32_t* t, uint32_t key) {
    // Without bounds the source rectangle itself limits the rows that may be read.
    const RECT B = bounds ? *bounds : sr;
    const blt::Blend b = blt::decode(&ch, t);
    const int32_t sw = DXGLsurf(sn)->width, sh = DXGLsurf(sn)->height;
    // Unsigned phases wrap cleanly when a large step is added row after row.
    uint32_t phx = uint32_t(p[1]), phy = uint32_t(p[4]);
    // The phases advance in the loop header, so rows skipped by continue still move the wave on.
    // Otherwise its shape would depend on where the clip begins.
    for (int64_t y = dr.top; y < dr.top + (sr.bottom - sr.top); ++y, phx += uint32_t(p[2]), phy += uint32_t(p[5])) {
        if (y >= clip.bottom) break;
        if (y < clip.top || y < 0 || y >= DXGLsurf(dn)->height || B.bottom <= B.top) continue;
        // The low 16 bits of the phase make one full turn. The product wraps to 32 bits before the
        // shift, so an amplitude of 6 moves a row by at most 6 pixels, while huge ones give the
        // wrapped result.
        const int64_t dx = gsx::wrapMul(SYSsin16(int32_t(phx & 0xFFFF)), p[0]) >> 16;
        const int64_t dy = gsx::wrapMul(SYSsin16(int32_t(phy & 0xFFFF)), p[3]) >> 16;
        // The vertical wave changes which source row is read, not where the row lands. Rows past
        // the bounds repeat the nearest one, but bounds may reach beyond the surface, hence the
        // check that follows.
        const int64_t row = std::clamp<int64_t>(sr.top + (y - dr.top) - dy, B.top, B.bottom - 1);
        if (row < 0 || row >= sh) continue;
        for (int64_t x = dr.left + dx; x < dr.left + (sr.right - sr.left) + dx; ++x) {
            if (x >= clip.right) break;
            if (x < clip.left || x < 0 || x >= DXGLsurf(dn)->width) continue;
            // The column counts from the shifted start of the row, so dx moves the row as a whole
            // and does not change which pixels it shows.
            const int64_t col = sr.left + (x - dr.left - dx);
            if (col < 0 || col >= sw) continue;
            const uint32_t s = fxt::px(sn, int32_t(col), int32_t(row));
            if (key != 0xFFFFFF && s == key) continue;
            // Pixels are written from left to right, one at a time. When sn and dn are the same
            // surface, later reads see these writes, and the test of a surface drawn onto itself
            // relies on that.
            fxt::setPx(dn, int32_t(x), int32_t(y), refPixel(b, s, fxt::px(dn, int32_t(x), int32_t(y))));
        }
    }
}

TEST_F(FxBasic, WaveMatchesItsReference) {
    // Rows wide enough to fill whole registers, on every instruction set.
    fxt::Rng r(5);
    // The generator carries on from one instruction set to the next, so each set gets cases of its
    // own.
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 300; ++round) {
            fxt::resetState();
            const bool wide = round % 2 != 0;
            const int32_t sw = wide ? r.in(20, 45) : r.in(1, 10), sh = r.in(1, 10);
            fxt::createSurf(1, sw, sh);
            fxt::createSurf(2, wide ? r.in(sw - 6, sw + 6) : r.in(1, 14), r.in(1, 14));
            fxt::fillRandom(r, 1), fxt::fillRandom(r, 2);
            fxt::copySurface(2, 4);
            ch_ = CharRec{};
            ch_.alphaMode = r.in(-1, 4), ch_.alpha = r.in(0, 255), ch_.tone = r.in(0, 1) ? 255 : r.in(0, 254);
            ch_.drawFlags = r.in(0, 1) * 2;
            for (int i = 0; i < 6; ++i) p_[i] = r.in(0, 4) == 0 ? int32_t(r.bits()) : r.in(-20000, 20000);
            // Amplitudes are mostly small so that rows stay on the surface; a quarter are raw
            // bits, to reach the wrapping product.
            p_[0] = r.in(0, 3) == 0 ? int32_t(r.bits()) : r.in(-6, 6);
            p_[3] = r.in(0, 3) == 0 ? int32_t(r.bits()) : r.in(-6, 6);
            const uint32_t key = r.in(0, 2) == 0 ? fxt::px(1, 0, 0) : 0xFFFFFF;
            const RECT sr = wide ? RECT{r.in(-3, 3), r.in(-3, sh), r.in(sw - 3, sw + 3), r.in(-1, sh + 3)}
                                 : RECT{r.in(-3, sw), r.in(-3, sh), r.in(-1, sw + 3), r.in(-1, sh + 3)};
            const RECT bnd{r.in(-2, 3), r.in(-2, 3), r.in(0, sw + 2), r.in(0, sh + 2)};
            const RECT dr{r.in(-5, wide ? 5 : 12), r.in(-5, 12), 0, 0};
            const RECT clip{r.in(-2, 6), r.in(-2, 6), wide ? r.in(sw - 2, sw + 6) : r.in(0, 16), r.in(0, 16)};
            const int32_t f[4] = {}, t[4] = {r.in(-40, 40), 0, r.in(-40, 40), 0};
            const bool useBounds = r.in(0, 1) != 0;
            EXPECT_EQ(
                BLTfxWave(fxt::bltCall(2, &dr, &clip, f, 1, &sr, useBounds ? &bnd : nullptr, f, 0, p_, t, key, &ch_)),
                1);
            waveReference(ch_, 1, 4, dr, clip, sr, useBounds ? &bnd : nullptr, p_, t, key);
            ASSERT_EQ(fxt::firstDifference(2, 4), -1) << "isa " << int(isa) << " round " << round;
        }
    });
}

TEST_F(FxBasic, WaveDisplacementsWrapInThirtyTwoBits) {
    // A sine of 65536 times an amplitude of -65526 wraps to 655360: a shift of 10, as the
    // 32-bit product gives it, for the rows and the columns alike.
    fxt::fillPlaces(1, 8, 4);
    ch_.drawFlags = 0x2;
    struct Case {
        int32_t p1, p4, dx, dy;
    } cases[] = {{-65526, 0, 10, 0}, {0, -65535, 0, 1}, {65546, 0, 10, 0}, {-10, 0, -10, 0}};
    for (const Case& c : cases) {
        fxt::createSurf(2, 200, 20);
        // Phase 16384 is a quarter turn, where the sine is at its peak of 65536. With steps of 0
        // the rows all get the same displacement.
        p_[0] = c.p1, p_[1] = 16384, p_[2] = 0, p_[3] = c.p4, p_[4] = 16384, p_[5] = 0;
        const RECT dr{100, 8, 0, 0}, sr{0, 0, 8, 4}, clip{0, 0, 200, 20};
        ASSERT_EQ(call(1, dr, &clip, sr, nullptr), 1);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 200; ++x) {
                // Only dx moves the drawn area. With dy = 1 it still covers rows 8 to 11, and rows
                // 8 and 9 both show source row 0.
                const bool in = x >= 100 + c.dx && x < 108 + c.dx && y >= 8 && y < 12;
                // Rows displaced past the source's last row repeat it.
                const int32_t row = std::clamp(y - 8 - c.dy, 0, 3);
                const uint32_t want = in ? 0xFF000000u | uint32_t(row) << 8 | uint32_t(x - 100 - c.dx) : 0;
                ASSERT_EQ(fxt::px(2, x, y), want) << c.p1 << "," << c.p4 << " at " << x << "," << y;
            }
    }
}

// A kernel that loads a whole register before storing would read old pixels where the shift is
// shorter than the register, so the overlap has to be handled on each instruction set.
TEST_F(FxBasic, WaveOntoItsOwnSurfaceSeesItsEarlierPixels) {
    // Rows moved right on their own surface read what the call wrote a moment before.
    fxt::Rng r(6);
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int round = 0; round < 200; ++round) {
            fxt::resetState();
            const int32_t w = r.in(2, 40), h = r.in(1, 6);
            fxt::createSurf(1, w, h);
            fxt::fillRandom(r, 1);
            fxt::copySurface(1, 4);
            ch_ = CharRec{};
            ch_.alphaMode = r.in(0, 3), ch_.alpha = r.in(0, 255), ch_.drawFlags = r.in(0, 1) * 2;
            p_[0] = r.in(-8, 8), p_[1] = r.in(0, 65535), p_[2] = r.in(-9000, 9000);
            p_[3] = r.in(-2, 2), p_[4] = r.in(0, 65535), p_[5] = r.in(-9000, 9000);
            const RECT sr{r.in(0, 3), 0, w, h}, dr{r.in(-3, 5), r.in(-1, 1), 0, 0}, clip{0, 0, w, h};
            const int32_t f[4] = {}, t[4] = {};
            EXPECT_EQ(BLTfxWave(fxt::bltCall(1, &dr, &clip, f, 1, &sr, nullptr, f, 0, p_, t, 0xFFFFFF, &ch_)), 1);
            // Slot 4 is both source and destination here, so that the model meets the same
            // overlap.
            waveReference(ch_, 4, 4, dr, clip, sr, nullptr, p_, t, 0xFFFFFF);
            ASSERT_EQ(fxt::firstDifference(1, 4), -1) << "isa " << int(isa) << " round " << round;
        }
    });
}

TEST_F(FxBasic, RotationAtAngleZeroIsANearestScale) {
    fxt::fillPlaces(1, 8, 6);
    fxt::createSurf(2, 20, 20);
    ch_.drawFlags = 0x2;  // plain copy
    // The angle comes first, then the centre in source pixels. At angle 0 the centre has no
    // effect, and the 8 x 6 picture simply doubles to 16 x 12.
    p_[0] = 0, p_[1] = 3, p_[2] = 2;
    const RECT dr{2, 3, 18, 15}, sr{0, 0, 8, 6}, clip{0, 0, 20, 20};
    EXPECT_EQ(call(3, dr, &clip, sr, nullptr), 1);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool in = x >= 2 && x < 18 && y >= 3 && y < 15;
            const uint32_t want = in ? (0xFF000000u | uint32_t((y - 3) / 2) << 8 | uint32_t((x - 2) / 2)) : 0;
            ASSERT_EQ(fxt::px(2, x, y), want) << x << "," << y;
        }
}

// Pixels of surface 2 that a turn drew (the destination starts all zero, every source pixel
// is opaque).
int32_t drawnPixels() {
    int32_t n = 0;
    for (int32_t y = 0; y < DXGLsurf(2)->height; ++y)
        for (int32_t x = 0; x < DXGLsurf(2)->width; ++x) n += fxt::px(2, x, y) != 0;
    return n;
}

TEST_F(FxBasic, ThinSpritesWhoseMiddleCornersShareAColumn) {
    // Turned about their corner, the two middle corners of these sprites lie in one column:
    // the first of them stays the right neighbour and the sprite is drawn.
    struct Case {
        // The sprites are drawn at their own size, so 4 x 32 has an area of 128. The exact counts
        // would expose a dropped sprite as well as a lost or doubled edge.
        int32_t h, angle, drawn;
    } cases[] = {{32, 64512, 108}, {32, 31464, 108}, {24, 31448, 69}, {19, 30924, 62}, {21, 63736, 68}};
    ch_.drawFlags = 0x2;
    for (const Case& c : cases) {
        fxt::fillPlaces(1, 4, c.h);
        fxt::createSurf(2, 100, 100);
        p_[0] = c.angle, p_[1] = 0, p_[2] = 0;
        const RECT dr{50, 50, 54, 50 + c.h}, sr{0, 0, 4, c.h}, clip{0, 0, 100, 100};
        ASSERT_EQ(call(3, dr, &clip, sr, nullptr), 1);
        EXPECT_EQ(drawnPixels(), c.drawn) << c.h << " at " << c.angle;
    }
}

TEST_F(FxBasic, TurnsWithALevelEdgeOnOneRowDrawTheWholeSprite) {
    // Just short of a quarter turn about its corner, the 16-pixel edge rises less than a row:
    // its ends share a row and the top and bottom corners come out as neighbours. The sprite
    // is still drawn whole, as at the quarter turn itself.
    ch_.drawFlags = 0x2;
    fxt::fillPlaces(1, 64, 16);
    // Turned a quarter about its corner, the 64-pixel width runs down from row 10 to 73 and the
    // 16-pixel height runs left from column 49 to 34.
    const RECT dr{50, 10, 114, 26}, sr{0, 0, 64, 16}, clip{0, 0, 100, 100};
    for (const int32_t angle : {16380, 16384}) {
        fxt::createSurf(2, 100, 100);
        p_[0] = angle, p_[1] = 0, p_[2] = 0;
        ASSERT_EQ(call(3, dr, &clip, sr, nullptr), 1);
        // The cosine truncates one column away short of the quarter turn.
        const int32_t left = angle == 16384 ? 34 : 35;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x) {
                const bool in = x >= left && x < 50 && y >= 10 && y < 74;
                ASSERT_EQ(fxt::px(2, x, y) != 0, in) << angle << " at " << x << "," << y;
            }
    }
    struct Case {
        // Fifteen columns of 64 rows make 960, and of 63 rows 945.
        int32_t angle, drawn;
    } cases[] = {{16052, 962}, {16360, 960}, {16383, 960}, {49148, 945}, {49150, 945}};
    for (const Case& c : cases) {
        fxt::createSurf(2, 100, 100);
        p_[0] = c.angle;
        // Near three quarters of a turn the long side points up from the corner, so the sprite
        // starts at row 80 to keep its 64 rows on the surface.
        const RECT low{50, 80, 114, 96};
        ASSERT_EQ(call(3, c.angle > 32768 ? low : dr, &clip, sr, nullptr), 1);
        EXPECT_EQ(drawnPixels(), c.drawn) << c.angle;
    }
}

// Pixels of surface 2 more than two pixels inside the turned destination rectangle
// (centre (cx, cy) from its corner) that a turn left undrawn.
int32_t holesInside(const RECT& dr, int64_t cx, int64_t cy, int32_t angle) {
    // The sine and cosine have 65536 as their one. The margin m leaves out the rim, where rounding
    // decides whether a pixel is drawn.
    const double c = SYScos16(angle) / 65536.0, s = SYSsin16(angle) / 65536.0, m = 2;
    const double w = dr.right - dr.left, h = dr.bottom - dr.top;
    int32_t holes = 0;
    for (int32_t y = 0; y < DXGLsurf(2)->height; ++y)
        for (int32_t x = 0; x < DXGLsurf(2)->width; ++x) {
            // The centre of the pixel is measured from the centre of the turn, then turned back to
            // find its place in the unturned rectangle. At a quarter turn, a point 10 below the
            // centre comes back as 10 to its right.
            const double X = x + 0.5 - double(dr.left + cx), Y = y + 0.5 - double(dr.top + cy);
            const double u = X * c + Y * s + double(cx), v = -X * s + Y * c + double(cy);
            holes += u >= m && u < w - m && v >= m && v < h - m && fxt::px(2, x, y) == 0;
        }
    return holes;
}

TEST_F(FxBasic, EnlargedTurnsCoverTheirAreaUpToARim) {
    // Small pictures enlarged many times: at every angle each source pixel covers its share
    // of the turned area, the lower edges included.
    struct Case {
        // The centre is given in source pixels and may lie on an edge or a corner, which swings
        // the picture around outside its own rectangle.
        int32_t sw, sh, scale, centreX, centreY;
    } cases[] = {{2, 2, 15, 1, 1}, {2, 2, 15, 0, 0}, {3, 2, 9, 1, 2},
                 {1, 3, 8, 0, 1},  {4, 4, 6, 2, 2},  {5, 2, 5, 4, 0}};
    ch_.drawFlags = 0x2;
    for (const Case& k : cases) {
        fxt::fillPlaces(1, k.sw, k.sh);
        // The angles are odd multiples of 1024, so none of them is a quarter turn and the edges
        // are slanted throughout.
        for (int32_t angle = 1024; angle < 65536; angle += 2048) {
            fxt::createSurf(2, 100, 100);
            p_[0] = angle, p_[1] = k.centreX, p_[2] = k.centreY;
            const RECT dr{35, 35, 35 + k.sw * k.scale, 35 + k.sh * k.scale}, sr{0, 0, k.sw, k.sh}, clip{0, 0, 100, 100};
            ASSERT_EQ(call(3, dr, &clip, sr, nullptr), 1);
            // The centre is scaled along with the picture: 1 in a 2-pixel source enlarged 15 times
            // is 15, the middle of its 30 pixels.
            EXPECT_EQ(holesInside(dr, k.centreX * k.scale, k.centreY * k.scale, angle), 0)
                << k.sw << "x" << k.sh << " at " << angle;
        }
    }
}

TEST_F(FxBasic, RotationHalfTurnAndAbsurdValues) {
    fxt::fillPlaces(1, 8, 8);
    fxt::createSurf(2, 16, 16);
    ch_.drawFlags = 0x2;
    p_[0] = 32768, p_[1] = 4, p_[2] = 4;
    const RECT dr{4, 4, 12, 12}, sr{0, 0, 8, 8}, clip{0, 0, 16, 16};
    EXPECT_EQ(call(3, dr, &clip, sr, nullptr), 1);
    // Inside, away from the edges, the picture is turned half a turn.
    for (int32_t y = 6; y < 10; ++y)
        for (int32_t x = 6; x < 10; ++x) {
            const uint32_t v = fxt::px(2, x, y);
            // Half a turn about the middle swaps left and right: column 6 should show source
            // column 5. One pixel of rounding is allowed either way.
            EXPECT_NEAR(int32_t(v & 0xFF), 7 - (x - 4), 1);
            EXPECT_NEAR(int32_t((v >> 8) & 0xFF), 7 - (y - 4), 1);
        }
    // Huge and mirrored rectangles end quickly and stay inside the surface.
    fxt::Rng r(3);
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < 3; ++k) p_[k] = int32_t(r.bits());
        // Shifting random bits by 0 to 31 spreads the coordinates over all sizes, from the full
        // 32-bit range down to 0 and -1, with mirrored rectangles among them.
        const RECT d2{int32_t(r.bits()) >> r.in(0, 31), int32_t(r.bits()) >> r.in(0, 31),
                      int32_t(r.bits()) >> r.in(0, 31), int32_t(r.bits()) >> r.in(0, 31)};
        const RECT s2{r.in(-5, 8), r.in(-5, 8), r.in(-5, 12), r.in(-5, 12)};
        // Which pixels are drawn is left open here; the call only has to return with a result that
        // is not negative.
        EXPECT_GE(call(3, d2, &clip, s2, nullptr), 0);
    }
    // A destination of no width draws nothing and gives 1, while the empty slots after the reset
    // give 0.
    EXPECT_EQ(call(3, RECT{4, 4, 4, 12}, &clip, sr, nullptr), 1);
    fxt::resetState();
    EXPECT_EQ(call(3, dr, &clip, sr, nullptr), 0);
}

}  // namespace
