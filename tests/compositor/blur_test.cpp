// The recursive blur against a reference written from its passes one channel at a time, and
// its edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/compositor_state.h"
#include "compositor/fx_blur.h"
#include "fx_support.h"

namespace {

using fxt::px;
using fxt::setPx;

// Draws rows through BLTfxBlur and compares them with blurRef, a scalar model that cuts the
// rectangles, smooths each channel of a row through smoothRef and composes one pixel at a time.
// The fixture's p, toneAdd and ch are set before draw, which packs them into the call. The random
// test draws first and then runs the model on a copy of the same destination. That order matters:
// smoothRef reads the run table in gCompositorState, which a draw fills, so RunTable checks
// entries of the table against literals.
constexpr int32_t kSrc = 1, kDst = 2, kRef = 3, kBefore = 4;

// Byte i counts from the low end: of 0xC0406080, lane 0 is 0x80 and lane 3, the alpha, is 0xC0.
int32_t lane(uint32_t p, int i) { return int32_t(p >> (8 * i) & 0xFF); }

// One channel of one row: the smoothed values of the mode that p2 and p3 select.
std::vector<int32_t> smoothRef(const std::vector<int32_t>& x, int32_t p2, int32_t p3) {
    // Signed, so that the right-to-left loop can run down to -1 and j - m can go below 0 before it
    // is clamped. The row must hold at least one pixel, since the seeds read x[0] and x[W - 1].
    const int64_t W = int64_t(x.size());
    std::vector<int32_t> ltr(x.size()), rtl(x.size()), out(x.size());
    // The running value r carries 11 fraction bits. For an input equal to the running colour v, (a
    // * v * 2048 >> 11) + v * (2048 - a) is v * 2048 again, without rounding loss. The largest
    // product, 2047 * 255 * 2048, still fits in 32 bits.
    auto step = [](int32_t a, int32_t r, int32_t v) { return ((a * r) >> 11) + v * (2048 - a); };
    // The cap leaves each new pixel a weight of at least 1; at 2048 the pass would only repeat its
    // seed.
    const int32_t a = std::min(p2, 2047), b = std::min(p3, 2047);
    const bool two = p2 > 0 && p3 > 0;
    // With both passes on, each reads its input a run ahead in its own direction; a single pass
    // reads in place. At strength 1800 the run is 1, so the left-to-right value at pixel 19
    // already takes in pixel 20.
    const int64_t n = two ? std::min<int64_t>(gCompositorState.blurRunTable[size_t(a)], W - 1) : 0;
    const int64_t m = two ? std::min<int64_t>(gCompositorState.blurRunTable[size_t(b)], W - 1) : 0;
    if (p2 > 0) {
        // Seeding with the edge pixel at full scale keeps the row's start from fading in from
        // black.
        int32_t r = x[0] * 2048;
        for (int64_t j = 0; j < W; ++j) ltr[size_t(j)] = r = step(a, r, x[size_t(std::min(j + n, W - 1))]);
    }
    if (p3 > 0) {
        // The mirror of the pass above: it starts from the last pixel, and reads before the row's
        // start repeat pixel 0.
        int32_t r = x[size_t(W - 1)] * 2048;
        for (int64_t j = W - 1; j >= 0; --j) rtl[size_t(j)] = r = step(b, r, x[size_t(std::max<int64_t>(j - m, 0))]);
    }
    // Two values of 11 fraction bits are averaged by a shift of 12, a single one is scaled back by
    // 11: 255 both ways is 2 * 522240 >> 12 = 255.
    for (int64_t j = 0; j < W; ++j)
        out[size_t(j)] =
            two ? (ltr[size_t(j)] + rtl[size_t(j)]) >> 12 : (p2 > 0 ? ltr[size_t(j)] : rtl[size_t(j)]) >> 11;
    return out;
}

int32_t blurRef(const CharRec& c, int32_t dstSurf, const RECT& dr, const RECT* clip, int32_t srcSurf, const RECT& sr,
                const RECT* bounds, const int32_t* p, const int32_t* toneAdd) {
    // An empty slot gives 0 before any rectangle is looked at; from here on, drawing nothing still
    // gives 1.
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    int64_t sl = sr.left, st = sr.top, srr = sr.right, sb = sr.bottom;
    // Only the corner of dr counts. The size comes from the source, so the blur does not scale.
    int64_t dl = dr.left, dt = dr.top, drr = dl + (srr - sl), db = dt + (sb - st);
    if (srr <= sl || sb <= st) return 1;
    // Trims the first rectangle to the limits and moves the matching edges of the second by the
    // same amount, which keeps source and destination pixels paired. A source left of -4 cut at 0
    // moves a destination left of 30 to 34.
    auto cut = [](int64_t& l, int64_t& t, int64_t& r, int64_t& b, int64_t& ml, int64_t& mt, int64_t& mr, int64_t& mb,
                  int64_t L, int64_t T, int64_t R, int64_t B) {
        if (l < L) ml += L - l, l = L;
        if (t < T) mt += T - t, t = T;
        if (r > R) mr += R - r, r = R;
        if (b > B) mb += B - b, b = B;
    };
    if (bounds) cut(sl, st, srr, sb, dl, dt, drr, db, bounds->left, bounds->top, bounds->right, bounds->bottom);
    cut(sl, st, srr, sb, dl, dt, drr, db, 0, 0, src->width, src->height);
    if (srr <= sl || sb <= st) return 1;
    if (clip) cut(dl, dt, drr, db, sl, st, srr, sb, clip->left, clip->top, clip->right, clip->bottom);
    cut(dl, dt, drr, db, sl, st, srr, sb, 0, 0, dst->width, dst->height);
    if (drr <= dl || db <= dt || srr <= sl || sb <= st) return 1;
    int32_t alpha = std::clamp(c.alpha, 0, 255), tone = std::clamp(c.tone, 0, 255), blend = c.alphaMode;
    if (blend == 1 && alpha == 255) blend = 0;
    // Mode 0 and modes outside 1 to 3 become a plain mix that ignores the character's alpha: mode
    // 6 with alpha 40 draws with alpha 255.
    if (blend < 1 || blend > 3) blend = 0, alpha = 255;
    const int32_t tf = (tone + 1) >> 1;
    // Weights 0 and 255 are exact; those between are halved to seven bits, so 255 at weight 128
    // gives 255 * 64 >> 7 = 127.
    auto weigh = [](int32_t v, int32_t w) { return w == 0 ? 0 : w == 255 ? v : (v * ((w + 1) >> 1)) >> 7; };
    const int64_t W = drr - dl;
    for (int64_t y = 0; y < db - dt; ++y) {
        std::vector<int32_t> ch[4];
        // All four channels of a row are read and smoothed before its first pixel is written. On
        // one shared surface a row therefore sees what earlier rows wrote, but not its own output.
        for (int i = 0; i < 4; ++i) {
            std::vector<int32_t> x(static_cast<size_t>(W));
            for (int64_t j = 0; j < W; ++j) x[size_t(j)] = lane(px(srcSurf, int32_t(sl + j), int32_t(st + y)), i);
            ch[i] = smoothRef(x, p[1], p[2]);
        }
        for (int64_t j = 0; j < W; ++j) {
            int32_t l[4] = {ch[0][size_t(j)], ch[1][size_t(j)], ch[2][size_t(j)], ch[3][size_t(j)]};
            // Bit 1 replaces the smoothed alpha before the tone step, so toneAdd[3] can still
            // change the weight.
            if (c.drawFlags & 2) l[3] = 255;
            if (tone < 255) {
                for (int i = 0; i < 3; ++i) l[i] = (l[i] * tf) >> 7;
                // Only the low 16 bits of toneAdd count, so 70000 adds 4464. The sum saturates at
                // 16 bits and may leave 0 to 255; the colours are clamped only after blending.
                for (int i = 0; i < 4; ++i) l[i] = std::clamp(l[i] + int32_t(int16_t(toneAdd[i])), -32768, 32767);
            }
            const int32_t a = (std::clamp(l[3], 0, 255) * (alpha + 1)) >> 8;
            // Adding and subtracting keep the destination at full weight; the mix gives it what
            // the source leaves.
            const int32_t d = blend >= 2 ? 255 : 255 - a;
            const uint32_t q = px(dstSurf, int32_t(dl + j), int32_t(dt + y));
            uint32_t out = 0;
            for (int i = 0; i < 4; ++i) {
                const int32_t s = weigh(l[i], a), e = weigh(lane(q, i), d);
                out |= uint32_t(std::clamp(blend == 3 ? e - s : e + s, 0, 255)) << (8 * i);
            }
            setPx(dstSurf, int32_t(dl + j), int32_t(dt + y), out);
        }
    }
    return 1;
}

class Blur : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    // Returns the kernel's own result. The tests set p[1], the left-to-right strength, and p[2],
    // the right-to-left one, beforehand.
    int32_t draw(const RECT& dr, const RECT* clip, const RECT& sr, const RECT* bounds, uint32_t key = 0xFFFFFF,
                 int32_t dst = kDst, int32_t src = kSrc) {
        return BLTfxBlur(fxt::bltCall(dst, &dr, clip, nullptr, src, &sr, bounds, nullptr, 0, p, toneAdd, key, &ch));
    }
    int32_t p[18] = {};
    int32_t toneAdd[4] = {};
    CharRec ch;
};

TEST_F(Blur, MatchesPassReferenceOnRandomCases) {
    fxt::Rng r(2203);
    // The values sit on both sides of the limits: off at 0 and below, the run table's step from 0
    // to 1 at 1673, and the cap at 2047.
    const int32_t strengths[] = {-7, 0, 1, 2, 300, 1024, 1672, 1673, 1800, 1950, 2000, 2040, 2047, 2048, 5000};
    int drawn = 0;
    for (int i = 0; i < 16000; ++i) {
        // The first half on SSE2, the second on AVX2 (where the processor has it).
        blt::useIsa(i < 8000 ? blt::Isa::Sse2 : blt::Isa::Avx2);
        const int32_t sw = r.in(1, 60), sh = r.in(1, 12), dw = r.in(1, 70), dh = r.in(1, 14);
        fxt::createSurf(kSrc, sw, sh);
        fxt::createSurf(kDst, dw, dh);
        fxt::fillRandom(r, kSrc);
        fxt::fillRandom(r, kDst);
        const bool same = r.in(0, 7) == 0;  // source and destination one surface
        // kRef starts equal to the surface being drawn on, and kBefore keeps that state to tell
        // whether the case changed anything.
        fxt::copySurface(same ? kSrc : kDst, kRef);
        fxt::copySurface(same ? kSrc : kDst, kBefore);
        const int combo = i & 31;
        ch = CharRec{};
        ch.drawFlags = (combo & 2) ? 0x10003 : 0x10001;
        ch.alphaMode = (combo >> 2) & 3;
        if (r.in(0, 12) == 0) ch.alphaMode = r.in(-2, 6);
        ch.alpha = r.in(0, 3) == 0 ? 255 : r.in(-5, 300);
        ch.tone = (combo & 16) ? r.in(-3, 254) : 255;
        for (auto& a : toneAdd) a = r.in(0, 5) == 0 ? int32_t(r.bits()) : r.in(-300, 300);
        p[1] = strengths[r.in(0, 14)], p[2] = strengths[r.in(0, 14)];
        // With both strengths off the kernel draws plainly, which blurRef does not model, so one
        // of them is made positive.
        if (p[1] <= 0 && p[2] <= 0) p[r.in(1, 2)] = r.in(1, 2047);
        const int32_t w = same ? sw : dw, h = same ? sh : dh;
        RECT sr{r.in(-6, sw - 1), r.in(-3, sh - 1), 0, 0};
        // Now and then the lower limit drops to -3, which lets in empty and mirrored sources.
        sr.right = sr.left + r.in(r.in(0, 20) == 0 ? -3 : 1, sw + 6),
        sr.bottom = sr.top + r.in(r.in(0, 20) == 0 ? -3 : 1, sh + 4);
        const RECT dr{r.in(-10, w - 1), r.in(-4, h - 1), r.in(0, 80), r.in(0, 20)};
        RECT clip{r.in(-4, w / 2), r.in(-3, h / 2), 0, 0};
        clip.right = clip.left + r.in(0, w + 6), clip.bottom = clip.top + r.in(0, h + 4);
        if (r.in(0, 2) == 0) clip = RECT{0, 0, w, h};
        RECT bounds{r.in(-3, sw / 2), r.in(-3, sh / 2), r.in(sw / 2, sw + 4), r.in(sh / 2, sh + 4)};
        const RECT* clipP = r.in(0, 6) == 0 ? nullptr : &clip;
        const RECT* boundsP = r.in(0, 2) == 0 ? nullptr : &bounds;
        const int32_t got = same ? draw(dr, clipP, sr, boundsP, 0xFFFFFF, kSrc, kSrc) : draw(dr, clipP, sr, boundsP);
        const int32_t want = same ? blurRef(ch, kRef, dr, clipP, kRef, sr, boundsP, p, toneAdd)
                                  : blurRef(ch, kRef, dr, clipP, kSrc, sr, boundsP, p, toneAdd);
        ASSERT_EQ(got, want) << "case " << i;
        const int32_t out = same ? kSrc : kDst;
        ASSERT_EQ(fxt::firstDifference(out, kRef), -1)
            << "case " << i << " combo " << combo << " p2 " << p[1] << " p3 " << p[2] << (same ? " one surface" : "");
        drawn += fxt::firstDifference(out, kBefore) != -1;
    }
    blt::useIsa(blt::bestIsa());
    // Guards against a run in which clipping left too little drawn for the comparison to mean
    // much.
    EXPECT_GT(drawn, 3000);
}

TEST_F(Blur, RunTable) {
    fxt::createSurf(kSrc, 4, 1);
    fxt::createSurf(kDst, 4, 1);
    p[1] = 10;
    // One draw is enough to fill the table, even with the second strength off.
    ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 4, 1}, nullptr), 1);
    EXPECT_EQ(gCompositorState.blurRunReady, 999999);
    const struct {
        // The run grows steeply near the cap: 51 at 2040, but 415 at 2047.
        int32_t u, run;
    } cases[] = {{0, 0},    {1, 0},    {1672, 0},  {1673, 1},  {1800, 1},  {1900, 2},
                 {1950, 4}, {2000, 8}, {2020, 14}, {2040, 51}, {2047, 415}};
    for (const auto& c : cases) EXPECT_EQ(gCompositorState.blurRunTable[size_t(c.u)], c.run) << c.u;
}

TEST_F(Blur, RowsOfOneColourAndOnePixelStayUnchanged) {
    const int32_t modes[][2] = {{1500, 0}, {0, 1500}, {1500, 900}, {2047, 2047}, {5000, 1}, {1, 1}};
    for (const auto& m : modes) {
        p[1] = m[0], p[2] = m[1];
        fxt::createSurf(kSrc, 300, 3);
        fxt::fillRect(kSrc, nullptr, 0xC0406080);
        // The rest of row 2 has another colour, so a pass reading beyond the one-pixel source
        // rectangle would change the result.
        setPx(kSrc, 0, 2, 0x11223344);  // row 2 is a one-pixel row
        fxt::createSurf(kDst, 300, 3);
        ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 300, 2}, nullptr), 1);
        ASSERT_EQ(draw(RECT{0, 2, 0, 0}, nullptr, RECT{0, 2, 1, 3}, nullptr), 1);
        // The default settings ignore the source alpha: the smoothed colour is copied, opaque.
        for (int32_t x = 0; x < 300; ++x)
            for (int32_t y = 0; y < 2; ++y)
                ASSERT_EQ(px(kDst, x, y), 0xFF406080u) << m[0] << "," << m[1] << " at " << x;
        EXPECT_EQ(px(kDst, 0, 2), 0xFF223344u) << m[0] << "," << m[1];
    }
}

TEST_F(Blur, OneWayPassesSmearOneWay) {
    ch.drawFlags = 0x3;  // opaque copy of the smoothed pixels
    fxt::createSurf(kSrc, 41, 1);
    fxt::fillRect(kSrc, nullptr, 0xFF000000);
    setPx(kSrc, 20, 0, 0xFFFFFFFF);
    const struct {
        int32_t p2, p3;
        bool left, right;
    } cases[] = {{1800, 0, false, true}, {0, 1800, true, false}, {1800, -1, false, true}, {1800, 1800, true, true}};
    for (const auto& c : cases) {
        p[1] = c.p2, p[2] = c.p3;
        fxt::createSurf(kDst, 41, 1);
        ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 41, 1}, nullptr), 1);
        // At 1800 the white pixel sets r to 255 * 248 = 63240, and the next step leaves 55582,
        // which is 27 or 0x1B. Both ways, pixel 19 sums 63240 and 48851, and >> 12 gives 27 too.
        EXPECT_EQ(px(kDst, 19, 0) & 0xFF, c.left ? 0x1Bu : 0u) << c.p2 << "," << c.p3;
        EXPECT_EQ(px(kDst, 21, 0) & 0xFF, c.right ? 0x1Bu : 0u) << c.p2 << "," << c.p3;
        EXPECT_LT(px(kDst, 20, 0) & 0xFF, 0xFFu);
    }
}

TEST_F(Blur, Strengths) {
    fxt::Rng r(5);
    fxt::createSurf(kSrc, 64, 4);
    fxt::fillRandom(r, kSrc);
    // 5000 draws as 2047.
    p[1] = 5000, p[2] = 2048;
    fxt::createSurf(kDst, 64, 4);
    draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 64, 4}, nullptr);
    p[1] = 2047, p[2] = 2047;
    fxt::createSurf(kRef, 64, 4);
    draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 64, 4}, nullptr, 0xFFFFFF, kRef);
    EXPECT_EQ(fxt::firstDifference(kDst, kRef), -1);
    // Strength 1 keeps 1/2048 of the running value: every channel within one of its source.
    ch.drawFlags = 0x3;
    // Going from 0 to 255 gives 255 * 2047 >> 11 = 254; going from 255 to 0 leaves 255 >> 11 = 0.
    p[1] = 1, p[2] = 0;
    fxt::createSurf(kDst, 64, 4);
    draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 64, 4}, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 64; ++x)
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(lane(px(kDst, x, y), i) - lane(px(kSrc, x, y), i)), 1);
}

TEST_F(Blur, StrengthsOfZeroDrawPlainlyWithoutTheKey) {
    fxt::createSurf(kSrc, 8, 2);
    fxt::fillRect(kSrc, nullptr, 0xFF123456);
    fxt::createSurf(kDst, 8, 2);
    p[1] = 0, p[2] = -4;
    // The key equals the source colour, yet the pixels are drawn: this path does not apply it.
    EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 8, 2}, nullptr, 0xFF123456), 1);
    EXPECT_EQ(px(kDst, 3, 1), 0xFF123456u);
    EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 8, 2}, nullptr, 0xFFFFFF, kDst, 40), 0);
}

TEST_F(Blur, Composition) {
    fxt::createSurf(kSrc, 8, 1);
    p[1] = 1000;
    // Rows of one colour pass through the blur unchanged, so only the blending shows. In the first
    // case the weight is 255 * 129 >> 8 = 128 for the source and 127 for the destination, and both
    // turn 255 into 127.
    const struct {
        const char* what;
        uint32_t flags;
        int32_t blend, alpha;
        uint32_t s, d, want;
    } cases[] = {
        {"bit 1 set: opaque, then the character's alpha", 0x3, 1, 128, 0x00FF0000, 0x000000FF, 0x7F7F007F},
        {"bit 1 clear: the blurred alpha weighs", 0x1, 0, 255, 0x80FF0000, 0x000000FF, 0x407F007F},
        {"blend 2 adds at full destination", 0x3, 2, 255, 0x00101010, 0x10202020, 0xFF303030},
        {"blend 3 subtracts", 0x3, 3, 255, 0x00101010, 0x80202020, 0x00101010},
    };
    for (const auto& c : cases) {
        ch.drawFlags = c.flags, ch.alphaMode = c.blend, ch.alpha = c.alpha;
        fxt::fillRect(kSrc, nullptr, c.s);
        fxt::createSurf(kDst, 8, 1);
        fxt::fillRect(kDst, nullptr, c.d);
        ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 8, 1}, nullptr), 1);
        EXPECT_EQ(px(kDst, 4, 0), c.want) << c.what;
    }
}

TEST_F(Blur, GeometryAndResults) {
    ch.drawFlags = 0x3;
    p[1] = 1000;
    fxt::createSurf(kSrc, 8, 8);
    fxt::fillRect(kSrc, nullptr, 0xFF808080);
    // A character scaled up draws at its source size from the destination corner.
    fxt::createSurf(kDst, 40, 40);
    EXPECT_EQ(draw(RECT{10, 10, 50, 50}, nullptr, RECT{0, 0, 8, 8}, nullptr), 1);
    EXPECT_EQ(px(kDst, 17, 17), 0xFF808080u);
    EXPECT_EQ(px(kDst, 18, 17), 0u);
    EXPECT_EQ(px(kDst, 17, 18), 0u);
    // Without bounds the source is cut at its surface; without a clip, the destination is.
    fxt::createSurf(kDst, 40, 40);
    // Source columns -4 to -1 are cut, so drawing starts at 34 and stops at the surface's edge,
    // 40. Rows -2 and -1 are lost above, which leaves rows 0 to 5.
    EXPECT_EQ(draw(RECT{30, -2, 0, 0}, nullptr, RECT{-4, 0, 12, 8}, nullptr), 1);
    EXPECT_EQ(px(kDst, 39, 0), 0xFF808080u);
    EXPECT_EQ(px(kDst, 34, 5), 0xFF808080u);
    EXPECT_EQ(px(kDst, 33, 0), 0u);
    EXPECT_EQ(px(kDst, 39, 6), 0u);
    // Mirrored or clipped away: nothing, result 1; empty slots: 0.
    fxt::createSurf(kRef, 40, 40);
    fxt::createSurf(kDst, 40, 40);
    const RECT away{0, 0, 5, 5};
    // A source whose right lies left of its left counts as nothing to draw, not as a flip.
    EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{8, 0, 0, 8}, nullptr), 1);
    EXPECT_EQ(draw(RECT{20, 20, 0, 0}, &away, RECT{0, 0, 8, 8}, nullptr), 1);
    EXPECT_EQ(fxt::firstDifference(kDst, kRef), -1);
    EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 8, 8}, nullptr, 0xFFFFFF, kDst, 40), 0);
    EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, RECT{0, 0, 8, 8}, nullptr, 0xFFFFFF, 41, kSrc), 0);
}

}  // namespace
