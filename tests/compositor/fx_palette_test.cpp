// Effect 19 against a reference written from its arithmetic, and the blue-byte lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "fx_support.h"

namespace {

using fxt::px;

// Draws surface 1 onto surface 2 with each source pixel turned into a palette index by a mask, a
// shift and a bias, and the entry found there blended with the destination. The first tests check
// worked values; the later ones compare whole surfaces with reference(), which computes one pixel
// in plain arithmetic. Each test fills a table slot through palette(), names that slot in p[1] and
// hands the same table to the call. For the random comparisons surface 3 must be copied from the
// destination before the draw, because the blend reads the old pixels.
class FxPalette : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    // The pointer leads into the table that the draw reads, four bytes to an entry, so a test can
    // change an entry between two draws without replacing the slot.
    uint32_t* palette(int32_t slot, uint32_t entries) {
        return reinterpret_cast<uint32_t*>(tables_.replace(slot, entries * 4));
    }
    fxt::Tables tables_;
};

TEST_F(FxPalette, BlueByteThroughAPalette) {
    uint32_t* pal = palette(3, 256);
    // Red rises and green falls with the index, so a lookup of the wrong entry shows in the
    // colour: entry 5 is 0xFF05FA07.
    for (uint32_t i = 0; i < 256; ++i) pal[i] = 0xFF000000u | (i << 16) | ((255 - i) << 8) | 7;
    fxt::fillPlaces(1, 16, 16);
    fxt::createSurf(2, 16, 16);
    const int32_t fs[4] = {255, 255, 255, 255}, fd[4] = {0, 0, 0, 0}, add[4] = {};
    // The call is given p + 1, so it starts at the slot: slot 3, 256 entries, mask 0xFF, shift 0
    // and bias 0.
    int32_t p[19] = {0, 3, 256, 0xFF, 0, 0};
    const RECT dr{0, 0, 0, 0}, sr{0, 0, 16, 16};
    EXPECT_EQ(BLTfxPaletteWith(
                  fxt::told(fxt::bltCall(2, &dr, nullptr, fd, 1, &sr, nullptr, fs, 0, p + 1, add, 0xFFFFFF, nullptr),
                            tables_.at(p[1]))),
              1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const uint32_t c = pal[x];  // the blue byte of a place pixel is its x
            // Weights (255 + 1) >> 1 = 128 keep the colour as it is.
            ASSERT_EQ(px(2, x, y), c);
        }
    // Alpha mode 0's quads: the colour with alpha 0, plus the tone add.
    const int32_t fs0[4] = {255, 255, 255, 0}, add0[4] = {3, 0, -9, 0};
    // This draw lands on the first one's result, which doesn't matter as destination factors of 0
    // halve to weight 0.
    EXPECT_EQ(BLTfxPaletteWith(
                  fxt::told(fxt::bltCall(2, &dr, nullptr, fd, 1, &sr, nullptr, fs0, 0, p + 1, add0, 0xFFFFFF, nullptr),
                            tables_.at(p[1]))),
              1);
    // Entry 5 has blue 7 + 3 = 0x0A and green 250 = 0xFA, and its alpha is multiplied by weight 0.
    EXPECT_EQ(px(2, 5, 0), 0x0000FA0Au);  // red 5 - 9 clamps to 0
}

// A subtractive draw's source factors are negative: the weight stays negative and the colour
// comes off the destination.
TEST_F(FxPalette, SubtractiveFactorsTakeTheColourOff) {
    uint32_t* pal = palette(3, 1);
    pal[0] = 0xFF604020u;  // B 0x20, G 0x40, R 0x60
    fxt::createSurf(1, 2, 1);
    fxt::createSurf(2, 2, 1);
    fxt::setPx(2, 0, 0, 0xFF808080u);
    fxt::setPx(2, 1, 0, 0xFF808080u);
    // With one entry and a mask of 0 every source pixel picks entry 0, so surface 1 needs no
    // particular content.
    int32_t p[19] = {0, 3, 1, 0, 0, 0};
    const int32_t add[4] = {};
    const RECT dr{0, 0, 0, 0}, sr{0, 0, 2, 1};
    struct Case {
        int32_t fs, fd, x;
        uint32_t want;
    };
    // -255 halves to -127: 32 * -127 >> 7 = -32 off 128. The alpha lane: 255 - 254.
    // A factor past -257 acts as -257, which halves to -128: the products must stay inside
    // 16 bits. The alpha lane: 255 - 255.
    for (const Case& c : {Case{-255, 255, 0, 0x01204060u}, Case{-1000, 255, 1, 0x00204060u}}) {
        const int32_t fs[4] = {c.fs, c.fs, c.fs, c.fs}, fd[4] = {c.fd, c.fd, c.fd, c.fd};
        // Each case draws its own pixel, so the second doesn't start from what the first left.
        const RECT one{c.x, 0, 0, 0}, src{c.x, 0, c.x + 1, 1};
        ASSERT_EQ(BLTfxPaletteWith(fxt::told(
                      fxt::bltCall(2, &one, nullptr, fd, 1, &src, nullptr, fs, 0, p + 1, add, 0xFFFFFF, nullptr),
                      tables_.at(p[1]))),
                  1);
        // The shift rounds down, so green 64 * -127 >> 7 is -64, just as with -128. The two cases
        // therefore agree in the colour lanes and differ only in alpha.
        EXPECT_EQ(px(2, c.x, 0), c.want) << c.fs;
    }
    // Alpha 256 and 257 subtract at -128: white off white leaves nothing, in every lane.
    for (const int32_t f : {-256, -257}) {
        pal[0] = 0xFFFFFFFFu;
        // The pixel is made white again for each factor; the black left by the first would pass
        // the check even if the second took nothing off.
        fxt::setPx(2, 0, 0, 0xFFFFFFFFu);
        const int32_t fs[4] = {f, f, f, f}, fd[4] = {255, 255, 255, 255};
        const RECT one{0, 0, 0, 0}, src{0, 0, 1, 1};
        ASSERT_EQ(BLTfxPaletteWith(fxt::told(
                      fxt::bltCall(2, &one, nullptr, fd, 1, &src, nullptr, fs, 0, p + 1, add, 0xFFFFFF, nullptr),
                      tables_.at(p[1]))),
                  1);
        EXPECT_EQ(px(2, 0, 0), 0u) << f;
    }
    pal[0] = 0xFF604020u;
    // Additive factors beyond 256 act as 256.
    fxt::setPx(2, 0, 0, 0xFF101010u);
    const int32_t fs[4] = {300, 300, 300, 300}, fd[4] = {255, 255, 255, 255};
    ASSERT_EQ(BLTfxPaletteWith(
                  fxt::told(fxt::bltCall(2, &dr, nullptr, fd, 1, &sr, nullptr, fs, 0, p + 1, add, 0xFFFFFF, nullptr),
                            tables_.at(p[1]))),
              1);
    // A factor of 300 would halve to 150 but is held at 128, so the entry is added whole: blue
    // 0x20 + 0x10 = 0x30, while alpha stops at 255.
    EXPECT_EQ(px(2, 0, 0), 0xFF705030u);
}

// Takes p from its start, unlike the call, so mask, shift and bias are p[3] to p[5]. The count
// must be at least 1, or the clamp's limits would cross. When skip comes back true the destination
// stays as it is and the returned colour must be ignored.
uint32_t reference(uint32_t s, uint32_t d, const uint32_t* pal, int32_t count, const int32_t* p, const int32_t* fs,
                   const int32_t* fd, const int32_t* add, uint32_t key, bool& skip) {
    // Shifting 32 bits by 32 or more is undefined in C++, so such shifts give 0 here and the bias
    // alone picks the entry.
    uint64_t v = uint32_t(p[4]) >= 32 ? 0 : (s & uint32_t(p[3])) >> uint32_t(p[4]);
    // The sum is made in 64 bits so that a large value and bias can't wrap round: 0xFFFFFFFF plus
    // 2147483647 ends at the last entry, and 3 with bias -5 at entry 0.
    const int64_t index = std::clamp<int64_t>(int64_t(v) + p[5], 0, count - 1);
    const uint32_t c = pal[index];
    // The key is compared with the palette entry, not with the source pixel.
    skip = c == key;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t cl = (c >> (8 * i)) & 0xFF, dl = (d >> (8 * i)) & 0xFF;
        // Halved weights beyond -128 .. 128 are held there.
        const int32_t ws = std::clamp((fs[i] + 1) >> 1, -128, 128), wd = std::clamp((fd[i] + 1) >> 1, -128, 128);
        // Each product is shifted down by itself before the sum, and only the low 16 bits of the
        // add count, read as signed: 65541 acts as 5.
        const int32_t w = ((cl * ws) >> 7) + ((dl * wd) >> 7) + int16_t(add[i]);
        out |= uint32_t(std::clamp(w, 0, 255)) << (8 * i);
    }
    return out;
}

// Surface 2 against the reference over surface 3 (what 2 held), for an unclipped draw of the
// rectangle sr of source 1 (sw x sh) at dr.
void expectUnclipped(const RECT& dr, const RECT& sr, int32_t sw, int32_t sh, const uint32_t* pal, int32_t count,
                     const int32_t* p, const int32_t* fs, const int32_t* fd, const int32_t* add, uint32_t key) {
    // Covers the whole destination, so a pixel written outside the drawn rectangle fails as well
    // as a wrong colour inside it.
    for (int32_t y = 0; y < DXGLsurf(2)->height; ++y)
        for (int32_t x = 0; x < DXGLsurf(2)->width; ++x) {
            uint32_t want = px(3, x, y);
            const int64_t sx = sr.left + (x - dr.left), sy = sr.top + (y - dr.top);
            if (count > 0 && sx >= std::max<int64_t>(sr.left, 0) && sx < std::min<int64_t>(sr.right, sw) &&
                sy >= std::max<int64_t>(sr.top, 0) && sy < std::min<int64_t>(sr.bottom, sh)) {
                bool skip;
                const uint32_t v =
                    reference(px(1, int32_t(sx), int32_t(sy)), want, pal, count, p, fs, fd, add, key, skip);
                if (!skip) want = v;
            }
            ASSERT_EQ(px(2, x, y), want) << "at " << x << "," << y;
        }
}

TEST_F(FxPalette, MatchesTheReference) {
    fxt::Rng r(19);
    for (int32_t n = 0; n < 300; ++n) {
        const uint32_t entries = uint32_t(r.in(1, 40));
        uint32_t* pal = palette(5, entries);
        for (uint32_t i = 0; i < entries; ++i) pal[i] = r.in(0, 5) ? r.bits() : 0xFF00FF00u;
        fxt::createSurf(1, r.in(1, 12), r.in(1, 12));
        fxt::createSurf(2, r.in(1, 12), r.in(1, 12));
        fxt::fillRandom(r, 1);
        fxt::fillRandom(r, 2);
        fxt::copySurface(2, 3);
        int32_t fs[4], fd[4], add[4];
        for (int i = 0; i < 4; ++i) fs[i] = r.in(-300, 300), fd[i] = r.in(0, 300), add[i] = r.in(-20, 20);
        int32_t p[19] = {0, 5, r.in(-2, 60), int32_t(r.bits()), r.in(0, 40), r.in(-30, 30)};
        const uint32_t key = r.in(0, 1) ? 0xFF00FF00u : 0xFFFFFFu;
        const RECT dr{r.in(-6, 12), r.in(-6, 12), 0, 0};
        // The right or bottom edge can fall before the left or top one; no pixel then passes the
        // test below and the destination must be unchanged.
        const RECT sr{r.in(-4, 8), r.in(-4, 8), r.in(-4, 16), r.in(-4, 16)};
        const RECT clip{r.in(-2, 4), r.in(-2, 4), r.in(4, 14), r.in(4, 14)};
        const RECT bounds{0, 0, DXGLsurf(1)->width, DXGLsurf(1)->height};
        ASSERT_EQ(
            BLTfxPaletteWith(fxt::told(
                fxt::bltCall(2, &dr, &clip, fd, 1, &sr, &bounds, fs, 0, p + 1, add, key, nullptr), tables_.at(p[1]))),
            1);
        // The count in p may exceed the table or be below 1: the table's size limits the first,
        // and the second draws nothing.
        const int32_t count = std::min<int32_t>(p[2], int32_t(entries));
        for (int32_t y = 0; y < DXGLsurf(2)->height; ++y)
            for (int32_t x = 0; x < DXGLsurf(2)->width; ++x) {
                uint32_t want = px(3, x, y);
                const int64_t sx = sr.left + (x - dr.left), sy = sr.top + (y - dr.top);
                const bool in = count > 0 && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                                sx >= std::max<int64_t>(sr.left, 0) && sx < std::min<int64_t>(sr.right, bounds.right) &&
                                sy >= std::max<int64_t>(sr.top, 0) && sy < std::min<int64_t>(sr.bottom, bounds.bottom);
                if (in) {
                    bool skip;
                    const uint32_t v =
                        reference(px(1, int32_t(sx), int32_t(sy)), want, pal, count, p, fs, fd, add, key, skip);
                    if (!skip) want = v;
                }
                ASSERT_EQ(px(2, x, y), want) << n << " at " << x << "," << y;
            }
    }
}

TEST_F(FxPalette, EveryInstructionSetMatchesTheReferenceOnWideRows) {
    // Whole registers and stretches, every mask and shift size, biases that reach past 32 bits.
    fxt::Rng r(191);
    const uint32_t masks[4] = {0xFFu, 0xFF00u, 0xFFFFFFFFu, 0};
    const int32_t biases[4] = {0, -2147483647 - 1, 2147483647, -5};
    // The later half without destination weights, where each entry is blended once: palettes
    // up to past the ones so prepared, draws smaller and larger than the palette.
    fxt::forEachWay([&](blt::Isa isa, blt::Fetch fetch) {
        for (int32_t n = 0; n < 600; ++n) {
            const bool noDst = n >= 300;
            const uint32_t entries = uint32_t(noDst && r.in(0, 3) == 0 ? r.in(1000, 1100) : r.in(1, 300));
            const uint32_t key = r.in(0, 2) ? 0xFF00FF00u : r.in(0, 1) ? 0xFFFFFFu : r.bits();
            uint32_t* pal = palette(5, entries);
            // Without destination weights a key among the entries is rare, as it keeps the blend.
            for (uint32_t i = 0; i < entries; ++i) pal[i] = r.in(0, noDst ? 2000 : 5) ? r.bits() : key;
            const int32_t sw = r.in(1, 300), sh = r.in(1, noDst ? 12 : 4);
            fxt::createSurf(1, sw, sh);
            fxt::createSurf(2, r.in(sw / 2 + 1, sw + 8), r.in(1, noDst ? 14 : 5));
            fxt::fillRandom(r, 1);
            fxt::fillRandom(r, 2);
            fxt::copySurface(2, 3);
            int32_t fs[4], fd[4], add[4];
            // Destination factors -1 and 0 both halve to weight 0, since (-1 + 1) >> 1 and (0 + 1)
            // >> 1 are 0. A source factor of 255 halves to 128, which keeps the entry's colour
            // whole.
            for (int i = 0; i < 4; ++i)
                fs[i] = noDst && r.in(0, 2) == 0 ? 255 : r.in(-300, 300), fd[i] = noDst ? r.in(-1, 0) : r.in(-300, 300),
                add[i] = r.in(0, 3) ? r.in(-20, 20) : int32_t(r.bits());
            const bool wide = noDst && r.in(0, 1) == 0;  // ten bits of entry, past the prepared palettes
            // Mask 0x3FF00 shifted by 8 gives values up to 1023, enough to reach far into palettes
            // of 1000 entries and more; in smaller ones the high values end at the last entry.
            const uint32_t mask = wide ? 0x3FF00u : r.in(0, 1) ? masks[r.in(0, 3)] : r.bits();
            const int32_t shift = wide ? 8 : r.in(0, 4) ? r.in(0, 31) : r.in(32, 40);
            const int32_t bias = r.in(0, 3) ? r.in(-30, 30) : biases[r.in(0, 3)];
            // A count one short of the table puts its last entry out of reach, and with a single
            // entry it becomes 0, which draws nothing.
            int32_t p[19] = {0, 5, int32_t(entries) - r.in(0, 1), int32_t(mask), shift, bias};
            const RECT dr{r.in(-6, 6), r.in(-2, 2), 0, 0};
            const RECT sr{r.in(-4, 4), r.in(-2, 2), r.in(sw - 4, sw + 4), r.in(sh - 1, sh + 2)};
            const RECT bounds{0, 0, sw, sh};
            ASSERT_EQ(BLTfxPaletteWith(
                          fxt::told(fxt::bltCall(2, &dr, nullptr, fd, 1, &sr, &bounds, fs, 0, p + 1, add, key, nullptr),
                                    tables_.at(p[1]))),
                      1);
            const int32_t count = std::min<int32_t>(p[2], int32_t(entries));
            // A failed ASSERT in the helper leaves only the helper, so this wrapper is needed to
            // end the run at the first bad case.
            ASSERT_NO_FATAL_FAILURE(expectUnclipped(dr, sr, sw, sh, pal, count, p, fs, fd, add, key))
                << "isa " << int(isa) << " fetch " << blt::fetchName(fetch) << " case " << n;
        }
    });
}

TEST_F(FxPalette, OntoItsOwnSurfaceReadsWhatItWrote) {
    // A row moved right on its own surface looks up the colours the call has just written.
    fxt::Rng r(192);
    fxt::forEachIsa([&](blt::Isa isa) {
        for (int32_t n = 0; n < 100; ++n) {
            uint32_t* pal = palette(5, 256);
            for (uint32_t i = 0; i < 256; ++i) pal[i] = r.bits();
            const int32_t w = r.in(2, 60), h = r.in(1, 3);
            fxt::createSurf(1, w, h);
            fxt::fillRandom(r, 1);
            fxt::copySurface(1, 3);
            const int32_t fs[4] = {255, 255, 255, 255}, fd[4] = {128, 128, 128, 128}, add[4] = {};
            int32_t p[19] = {0, 5, 256, 0xFF, 0, 0};
            const RECT dr{r.in(1, 4), 0, 0, 0}, sr{0, 0, w, h};
            ASSERT_EQ(BLTfxPaletteWith(fxt::told(
                          fxt::bltCall(1, &dr, nullptr, fd, 1, &sr, nullptr, fs, 0, p + 1, add, 0xFFFFFF, nullptr),
                          tables_.at(p[1]))),
                      1);
            // Has to go from left to right: with dr.left 1, pixel 2 takes its index from the blue
            // byte just written to pixel 1. Columns left of dr.left are not drawn.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = dr.left; x < w; ++x) {
                    bool skip;
                    const uint32_t v =
                        reference(px(3, x - dr.left, y), px(3, x, y), pal, 256, p, fs, fd, add, 0xFFFFFF, skip);
                    if (!skip) fxt::setPx(3, x, y, v);
                }
            ASSERT_EQ(fxt::firstDifference(1, 3), -1) << "isa " << int(isa) << " case " << n;
        }
    });
}

}  // namespace
