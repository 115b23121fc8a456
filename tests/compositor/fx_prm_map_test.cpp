// Effect 18: the weight examples, whole-picture moves, holes, and the kernel against a
// reference scatter on random maps and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_prm_map.h"
#include "fx_support.h"

namespace {

using fxt::px;

// One table entry in readable form: the alpha and the move given to pixels whose map colour picks
// it. table() packs entries into bytes for the kernel, while reference() reads these structs
// directly, so the comparison also covers the byte layout.
struct Entry {
    uint8_t alpha;
    int16_t dx, dy;
};

// Fixture that keeps to fixed surface numbers: 1 is the source, 2 the destination and 3 the map,
// with 4 and 5 as scratch for matchReference(). Tests change ch_ and the table first and draw
// afterwards, since draw() passes both as they stand at that moment.
class FxPrmMap : public ::testing::Test {
protected:
    void SetUp() override {
        fxt::resetState();
        // Empties every block, so a slot no test has filled yields an empty span.
        tables_ = {};
        ch_ = CharRec{};
        ch_.alpha = 255;
        ch_.tone = 255;
        ch_.alphaMode = 0;
        ch_.drawFlags = 0;
    }
    void TearDown() override {
        // Needed because a test may leave an instruction set pinned, also when an assertion ends
        // it early.
        blt::useIsa(blt::bestIsa());
        fxt::resetState();
    }
    // Packs the entries into 8-byte records: alpha at byte 3, dx at bytes 4-5, dy at bytes 6-7.
    // Bytes 0-2 stay zero because replace() hands out zeroed memory. An empty list makes replace()
    // return null and clear the slot; the loop then never touches the pointer.
    void table(int32_t slot, const std::vector<Entry>& es) {
        uint8_t* b = tables_.replace(slot, uint32_t(es.size() * 8));
        for (const auto& e : es) {
            b[3] = e.alpha;
            std::memcpy(b + 4, &e.dx, 2);
            std::memcpy(b + 6, &e.dy, 2);
            b += 8;
        }
    }
    int32_t draw(const RECT& dr, const RECT& sr, const RECT& clip, const int32_t (&p)[8], uint32_t key = 0xFFFFFF,
                 const int32_t* add = nullptr) {
        // The eight parameters are widened to nineteen zero-padded words: q[0] goes in as the map
        // surface, and the eighteen after it are what fxParams points to. sizeof p is the full 32
        // bytes, as p is a reference to an array and not a pointer. The call holds bare pointers
        // into q and zero, so both must outlive it.
        int32_t q[19] = {};
        std::memcpy(q, p, sizeof p);
        const int32_t zero[4] = {};
        return BLTfxPrmMapWith(fxt::told(
            fxt::bltCall(2, &dr, &clip, nullptr, 1, &sr, nullptr, nullptr, q[0], q + 1, add ? add : zero, key, &ch_),
            tables_.at(q[1])));
    }
    // A key that is a source pixel half the time, then set on about one pixel in oneIn + 1 (so
    // that a kernel ignoring the key shows it), or no key at all (0xFFFFFF).
    static uint32_t randomKey(fxt::Rng& r, int32_t oneIn) {
        // Takes its key from pixel (0, 0) of surface 1 and writes to that surface, so it must run
        // after the surface is filled and before anything is drawn from it.
        const uint32_t key = r.in(0, 1) ? px(1, 0, 0) : 0xFFFFFFu;
        if (key != 0xFFFFFFu)
            for (int32_t y = 0; y < DXGLsurf(1)->height; ++y)
                for (int32_t x = 0; x < DXGLsurf(1)->width; ++x)
                    if (r.in(0, oneIn) == 0) fxt::setPx(1, x, y, key);
        return key;
    }
    void matchReference(const RECT& dr, const RECT& sr, const RECT& clip, const int32_t (&p)[8],
                        const std::vector<Entry>& es, uint32_t key, const int32_t* add, int32_t n);
    CharRec ch_;
    fxt::Tables tables_;
};

TEST_F(FxPrmMap, WeightExamples) {
    struct Case {
        uint32_t flags;
        int32_t mode, alpha, e, srcAlpha, want;
    } cases[] = {
        {0x2, 0, 255, 255, 0, 254},  // source alpha ignored: max(255 * 256 - 1, 0) >> 8
        {0x0, 0, 255, 255, 255, 253}, {0x0, 0, 255, 1, 255, 0},
        {0x0, 1, 100, 200, 255, 78},  // (255 * 200 - 1) >> 8 = 199, (199 * 101 - 1) >> 8
        {0x2, 2, 0, 255, 9, 0},
    };
    for (const auto& c : cases) {
        ch_.drawFlags = c.flags;
        ch_.alphaMode = c.mode;
        ch_.alpha = c.alpha;
        EXPECT_EQ(BLTprmMapWeight(blt::decode(&ch_, nullptr), c.e, c.srcAlpha), c.want) << c.e;
    }
}

TEST_F(FxPrmMap, EntryZeroMovesTheWholePictureAndAlphaZeroLeavesHoles) {
    fxt::fillPlaces(1, 8, 8);
    fxt::createSurf(3, 8, 8);
    fxt::fillRect(3, nullptr, 0xFF0000FF);  // blue 255 selects entry 1 with p2 = 1
    fxt::setPx(3, 2, 2, 0xFF000000);        // entry 0 here: a hole
    table(6, {{0, 0, 0}, {255, 3, -1}});
    fxt::createSurf(2, 16, 16);
    fxt::fillRect(2, nullptr, 0x11111111);
    ch_.drawFlags = 0x2;
    ch_.alphaMode = 1;
    ch_.alpha = 255;  // mode 1 at 255 is mode 0: weight 254 with the flag
    const RECT all{0, 0, 16, 16};
    // Only the left and top of the destination rectangle matter, hence the zeros; the size comes
    // from the source rectangle. One blue bit turns 255 into 255 >> 7 = 1, and the black map pixel
    // into entry 0.
    EXPECT_EQ(draw({4, 4, 0, 0}, {0, 0, 8, 8}, all, {3, 6, 1, 0, 0, 0, 0, 0}), 1);
    // Pixel (i, j) lands at (4 + i + 3, 4 + j - 1); (2, 2) does not.
    EXPECT_EQ(px(2, 7, 3), BLTprmMapPixel(blt::decode(&ch_, nullptr), 255, px(1, 0, 0), 0x11111111));
    // The hole's target is (9, 5), which keeps the background; its left neighbour (8, 5), the
    // target of source pixel (1, 2), must change.
    EXPECT_EQ(px(2, 4 + 2 + 3, 4 + 2 - 1), 0x11111111u);
    EXPECT_NE(px(2, 4 + 1 + 3, 4 + 2 - 1), 0x11111111u);
    EXPECT_EQ(px(2, 6, 3), 0x11111111u);  // left of the moved picture
    // p2 = p3 = p4 = 0: every pixel uses entry 0, whose alpha is 0: nothing drawn at all.
    fxt::fillRect(2, nullptr, 0x11111111);
    EXPECT_EQ(draw({4, 4, 0, 0}, {0, 0, 8, 8}, all, {3, 6, 0, 0, 0, 0, 0, 0}), 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(px(2, x, y), 0x11111111u);
}

// The scatter from the effect's own description, one pixel at a time.
void reference(const CharRec& ch, const RECT& dr, const RECT& sr, const RECT& clip, const int32_t* p,
               const std::vector<Entry>& es, uint32_t key, const int32_t* add, int32_t srcN = 1, int32_t dstN = 2) {
    const blt::Blend b = blt::decode(&ch, add);
    SurfRec* src = DXGLsurf(srcN);
    SurfRec* dst = DXGLsurf(dstN);
    SurfRec* map = DXGLsurf(3);
    // Bit counts outside 0-8 are clamped, which the random cases rely on when they pass -2 to 10.
    const int32_t bits[3] = {std::clamp(p[2], 0, 8), std::clamp(p[3], 0, 8), std::clamp(p[4], 0, 8)};
    // An inverted or empty source rectangle simply gives no iterations.
    for (int32_t j = 0; j < sr.bottom - sr.top; ++j)
        for (int32_t i = 0; i < sr.right - sr.left; ++i) {
            // The map is read at the source pixel's own coordinates, not at the destination's, so
            // both rectangles' offsets stay separate.
            const int32_t mx = sr.left + i, my = sr.top + j;
            if (mx < 0 || my < 0 || mx >= map->width || my >= map->height) continue;
            const uint32_t m = px(3, mx, my);
            uint32_t index = 0;
            int32_t shift = 0;
            // Builds the index from blue, green and red, blue in the lowest bits. With bit counts
            // 2, 3, 1, no offsets and blue 200, green 100, red 255: 200 >> 6 = 3, then 100 >> 5 =
            // 3 shifted by 2 is 12, then 255 >> 7 = 1 shifted by 5 is 32, so entry 47.
            for (int k = 0; k < 3; ++k) {
                // The offset saturates and never wraps: 250 + 20 counts as 255, and 10 - 50 as 0.
                const int32_t v = std::clamp(int32_t((m >> (8 * k)) & 0xFF) + int16_t(p[5 + k]), 0, 255);
                index |= uint32_t(bits[k] ? v >> (8 - bits[k]) : 0) << shift;
                shift += bits[k];
            }
            // An index past the end of the table counts as a hole, just like alpha 0, so an empty
            // table draws nothing.
            if (index >= es.size() || es[index].alpha == 0) continue;
            const int32_t tx = dr.left + i + es[index].dx, ty = dr.top + j + es[index].dy;
            if (tx < clip.left || tx >= clip.right || ty < clip.top || ty >= clip.bottom) continue;
            // The clip may reach beyond the surface in the random cases, so the surface's own
            // edges are tested as well.
            if (tx < 0 || ty < 0 || tx >= dst->width || ty >= dst->height) continue;
            // The source may be smaller than the map. Negative coordinates were already dropped by
            // the map test above.
            if (mx >= src->width || my >= src->height) continue;
            uint32_t s = px(srcN, mx, my);
            // The whole 32-bit pixel is compared, alpha included; 0xFFFFFF means no key and is
            // never matched.
            if (key != 0xFFFFFF && s == key) continue;
            int32_t sl[4];
            for (int k = 0; k < 4; ++k) {
                int32_t c = int32_t((s >> (8 * k)) & 0xFF);
                // Toning covers the alpha channel too and comes before the weight, which uses the
                // toned sl[3]. A factor of 128 keeps a channel's value before the addition.
                if (b.tone) c = std::clamp(((c * b.f[k]) >> 7) + b.add[k], 0, 255);
                sl[k] = c;
            }
            const int32_t e = es[index].alpha;
            const int32_t w = b.constWeight ? std::max(e * (b.a + 1) - 1, 0) >> 8
                                            : std::max((std::max(sl[3] * e - 1, 0) >> 8) * (b.a + 1) - 1, 0) >> 8;
            // Read at the moment of drawing, so a second source pixel landing on the same target
            // blends over the first one's result. This makes the row-by-row scan order part of the
            // expected picture.
            const uint32_t d = px(dstN, tx, ty);
            uint32_t out = 0;
            for (int k = 0; k < 4; ++k) {
                const int32_t dc = int32_t((d >> (8 * k)) & 0xFF);
                // Modes up to 1 mix source and destination with weights w and 255 - w, mode 2 adds
                // the weighted source, and the others subtract it. The last two can leave 0-255,
                // which the clamp below catches.
                const int32_t v = b.m <= 1   ? blt::weigh(sl[k], w) + blt::weigh(dc, 255 - w)
                                  : b.m == 2 ? dc + blt::weigh(sl[k], w)
                                             : dc - blt::weigh(sl[k], w);
                out |= uint32_t(std::clamp(v, 0, 255)) << (8 * k);
            }
            fxt::setPx(dstN, tx, ty, out);
        }
}

// The kernel's picture on surface 2 against the reference's, both from the same start.
void FxPrmMap::matchReference(const RECT& dr, const RECT& sr, const RECT& clip, const int32_t (&p)[8],
                              const std::vector<Entry>& es, uint32_t key, const int32_t* add, int32_t n) {
    // Surface 4 keeps the starting picture and surface 5 the kernel's result, while surface 2 is
    // put back for the reference. Afterwards surface 2 holds the drawn picture, so under
    // forEachIsa the next instruction set starts from what the previous one left.
    fxt::copySurface(2, 4);
    ASSERT_EQ(draw(dr, sr, clip, p, key, add), 1);
    fxt::copySurface(2, 5);
    fxt::copySurface(4, 2);
    reference(ch_, dr, sr, clip, p, es, key, add);
    ASSERT_EQ(fxt::firstDifference(2, 5), -1) << n;
}

TEST_F(FxPrmMap, MatchesTheReference) {
    fxt::Rng r(18);
    for (int32_t n = 0; n < 600; ++n) {
        // May be empty, and is often shorter than the range of indices the bit counts allow.
        std::vector<Entry> es(size_t(r.in(0, 70)));
        for (auto& e : es) e = {uint8_t(r.in(0, 3) ? r.in(0, 255) : 0), int16_t(r.in(-5, 5)), int16_t(r.in(-5, 5))};
        table(9, es);
        // The three surfaces get independent sizes, so each one's edges have to be respected
        // separately.
        for (int s = 1; s <= 3; ++s) {
            fxt::createSurf(s, r.in(1, 12), r.in(1, 12));
            fxt::fillRandom(r, s);
        }
        ch_.alpha = r.in(0, 255);
        ch_.tone = r.in(0, 1) ? 255 : r.in(0, 255);
        // Goes one below and one above the modes 0-3 used elsewhere, so both sides have to treat
        // odd values alike.
        ch_.alphaMode = r.in(-1, 4);
        ch_.drawFlags = r.in(0, 1) ? 0x2 : 0;
        const int32_t add[4] = {r.in(-9, 9), r.in(-9, 9), r.in(-9, 9), 0};
        // The blue offset of up to 300 either way can push every blue value to 0 or 255; the bit
        // counts stray outside 0-8.
        const int32_t p[8] = {
            3, 9, r.in(-2, 10), r.in(-2, 10), r.in(-2, 10), r.in(-300, 300), r.in(-50, 50), r.in(-50, 50)};
        const uint32_t key = randomKey(r, 2);
        const RECT dr{r.in(-5, 10), r.in(-5, 10), 0, 0};
        const RECT sr{r.in(-4, 8), r.in(-4, 8), r.in(-4, 16), r.in(-4, 16)};
        const RECT clip{r.in(-2, 5), r.in(-2, 5), r.in(3, 14), r.in(3, 14)};
        // On every instruction set the processor has.
        fxt::forEachIsa([&](blt::Isa) { matchReference(dr, sr, clip, p, es, key, add, n); });
        // A failed ASSERT in matchReference() only leaves that function, so the loop has to stop
        // here itself.
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(FxPrmMap, LargePicturesMatchTheReference) {
    // Pictures big enough to have rows and columns whose targets cannot leave the clip, next
    // to ones whose targets can, with small tables and tables too big to survey.
    fxt::Rng r(181);
    for (int32_t n = 0; n < 400; ++n) {
        std::vector<Entry> es(size_t(r.in(0, 3) ? r.in(1, 70) : r.in(4097, 5000)));
        // One bound for the whole table; at 0 no entry moves anything.
        const int32_t reach = r.in(0, 9);
        for (auto& e : es)
            e = {uint8_t(r.in(0, 3) ? r.in(0, 255) : 0), int16_t(r.in(-reach, reach)), int16_t(r.in(-reach, reach))};
        table(9, es);
        const int32_t w = r.in(20, 60), h = r.in(10, 30);
        for (int s = 1; s <= 3; ++s) {
            fxt::createSurf(s, w + r.in(-3, 3), h + r.in(-3, 3));
            fxt::fillRandom(r, s);
        }
        ch_.alpha = r.in(0, 255);
        ch_.tone = r.in(0, 1) ? 255 : r.in(0, 255);
        ch_.alphaMode = r.in(0, 3);
        ch_.drawFlags = r.in(0, 1) ? 0x2 : 0;
        const int32_t add[4] = {r.in(-9, 9), r.in(-9, 9), r.in(-9, 9), 0};
        // Up to 24 index bits in all, so an index can run far past even the large tables.
        const int32_t p[8] = {3, 9, r.in(0, 8), r.in(0, 8), r.in(0, 8), r.in(-30, 30), r.in(-30, 30), r.in(-30, 30)};
        const RECT dr{r.in(-8, 8), r.in(-8, 8), 0, 0};
        const RECT sr{r.in(-4, 4), r.in(-4, 4), r.in(w - 4, w + 4), r.in(h - 4, h + 4)};
        const RECT clip{r.in(1, 12), r.in(1, 8), r.in(w - 12, w - 1), r.in(h - 8, h - 1)};
        const uint32_t key = randomKey(r, 3);
        fxt::forEachIsa([&](blt::Isa) { matchReference(dr, sr, clip, p, es, key, add, n); });
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(FxPrmMap, TablesUpToFiveHundredTwelveMatchTheReference) {
    // Wide pictures whose rows have long runs of columns with every target inside the clip,
    // tables of every size up to 512 entries and moves on either side of 7.
    fxt::Rng r(184);
    for (int32_t n = 0; n < 120; ++n) {
        std::vector<Entry> es(size_t(r.in(0, 1) ? r.in(257, 512) : r.in(1, 256)));
        const int32_t reach = r.in(0, 9);
        for (auto& e : es)
            e = {uint8_t(r.in(0, 7) ? r.in(1, 255) : 0), int16_t(r.in(-reach, reach)), int16_t(r.in(-reach, reach))};
        // Moves of exactly the reach, so that the largest are met.
        for (int32_t k = 0; k < 8; ++k) {
            // Even k sets dx and odd k dy, negative for k = 0, 1, 4, 5 and positive for the
            // others. Alpha is left alone, so a chosen entry can still be a hole.
            Entry& e = es[size_t(r.in(0, int32_t(es.size()) - 1))];
            (k % 2 ? e.dy : e.dx) = int16_t(k & 2 ? reach : -reach);
        }
        table(9, es);
        const int32_t w = r.in(70, 130), h = r.in(20, 32);
        for (int s = 1; s <= 3; ++s) {
            fxt::createSurf(s, w, h);
            fxt::fillRandom(r, s);
        }
        ch_.alpha = r.in(0, 255);
        ch_.tone = r.in(0, 3) ? 255 : r.in(0, 255);
        ch_.alphaMode = r.in(0, 3);
        ch_.drawFlags = r.in(0, 1) ? 0x2 : 0;
        const int32_t add[4] = {r.in(-9, 9), r.in(-9, 9), r.in(-9, 9), 0};
        // Between 5 and 11 index bits, or 32 to 2048 possible indices, so tables are met both
        // fully covered and overrun.
        const int32_t p[8] = {3, 9, r.in(2, 4), r.in(2, 4), r.in(1, 3), r.in(-20, 20), r.in(-20, 20), r.in(-20, 20)};
        const RECT dr{r.in(-3, 3), r.in(-3, 3), 0, 0};
        const RECT sr{r.in(-2, 2), r.in(-2, 2), w, h};
        const RECT clip{r.in(0, 9), r.in(0, 9), r.in(w - 9, w), r.in(h - 9, h)};
        const uint32_t key = randomKey(r, 5);
        fxt::forEachIsa([&](blt::Isa) { matchReference(dr, sr, clip, p, es, key, add, n); });
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(FxPrmMap, TargetsMetTwiceComposeInScanOrder) {
    // Runs of neighbours moved onto one target (up to sixteen in a row), onto each other's
    // targets, or apart, each run starting anywhere in a block of the wide paths.
    fxt::Rng r(183);
    for (int32_t n = 0; n < 150; ++n) {
        const int32_t run = r.in(2, 16), w = r.in(17, 70), h = r.in(1, 6);
        std::vector<Entry> es(16);
        for (int32_t k = 0; k < 16; ++k) {
            const int32_t style = r.in(0, 2);
            // Style 0 cancels the step in x: with run 4 and entries 0-3 on pixels 0-3, the moves
            // 0, -1, -2, -3 all lead to target 0. Style 1 steps back twice as fast, so targets run
            // against the scan with some jitter. Each entry draws its own style, which mixes them
            // within a run.
            const int16_t dx = int16_t(style == 0   ? -(k % run)
                                       : style == 1 ? -2 * (k % run) + r.in(0, 3)
                                                    : r.in(-3, 3));
            es[size_t(k)] = {uint8_t(r.in(0, 4) ? r.in(1, 255) : 0), dx, int16_t(r.in(0, 3) ? 0 : r.in(-1, 1))};
        }
        table(9, es);
        for (int s = 1; s <= 3; ++s) {
            fxt::createSurf(s, w, h);
            fxt::fillRandom(r, s);
        }
        // The map's blue picks entry (x + phase) % 16.
        const int32_t phase = r.in(0, 15);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                fxt::setPx(3, x, y, (px(3, x, y) & 0xFFFFFF00u) | uint32_t((x + phase) % 16) << 4);
        ch_.alpha = r.in(0, 255);
        ch_.tone = r.in(0, 1) ? 255 : r.in(0, 255);
        ch_.alphaMode = r.in(0, 3);
        ch_.drawFlags = r.in(0, 1) ? 0x2 : 0;
        const int32_t add[4] = {r.in(-9, 9), r.in(-9, 9), r.in(-9, 9), 0};
        const int32_t p[8] = {3, 9, 4, 0, 0, 0, 0, 0};
        const RECT dr{r.in(0, 20), 0, 0, 0};
        const RECT sr{r.in(0, 3), 0, w, h};
        const RECT clip{0, 0, w, h};
        // Pixel (5, 0) always lies inside the source rectangle, whose left is at most 3, so a key
        // punches at least one gap into a run.
        const uint32_t key = r.in(0, 3) ? 0xFFFFFFu : px(1, 5, 0);
        fxt::forEachIsa([&](blt::Isa) { matchReference(dr, sr, clip, p, es, key, add, n); });
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(FxPrmMap, OntoItsOwnSurfaceReadsWhatItWrote) {
    // The source is the destination: each pixel is read after the moves before it landed.
    fxt::Rng r(182);
    for (int32_t n = 0; n < 200; ++n) {
        // Splits the rounds by instruction set value: 0 for n up to 66, 1 up to 133, 2 from 134.
        // TearDown() undoes the pinning.
        blt::useIsa(blt::Isa(n * 3 / 200));
        std::vector<Entry> es(size_t(r.in(1, 40)));
        // Moves go only right or down, so a write lands on the pixel itself or on one the scan has
        // yet to read. That is what makes later reads see earlier writes.
        for (auto& e : es) e = {uint8_t(r.in(0, 255)), int16_t(r.in(0, 4)), int16_t(r.in(0, 1))};
        table(9, es);
        const int32_t w = r.in(16, 50), h = r.in(2, 10);
        fxt::createSurf(1, w, h);
        fxt::createSurf(3, w, h);
        fxt::fillRandom(r, 1), fxt::fillRandom(r, 3);
        // Surface 6 is the reference's copy, passed below as both source and destination so that
        // it feeds on its own writes in the same way.
        fxt::copySurface(1, 6);
        ch_.alphaMode = r.in(0, 3), ch_.alpha = r.in(0, 255), ch_.drawFlags = r.in(0, 1) ? 0x2 : 0;
        const int32_t p[8] = {3, 9, 2, 2, 2, 0, 0, 0};
        const RECT all{0, 0, w, h};
        int32_t q[19] = {};
        std::memcpy(q, p, sizeof p);
        const int32_t zero[4] = {};
        // Built by hand because draw() always goes from surface 1 to surface 2.
        ASSERT_EQ(BLTfxPrmMapWith(fxt::told(
                      fxt::bltCall(1, &all, &all, nullptr, 1, &all, nullptr, nullptr, 3, q + 1, zero, 0xFFFFFF, &ch_),
                      tables_.at(q[1]))),
                  1);
        reference(ch_, all, all, all, p, es, 0xFFFFFF, zero, 6, 6);
        ASSERT_EQ(fxt::firstDifference(1, 6), -1) << n;
    }
}

TEST_F(FxPrmMap, EmptySlotsAnswerZero) {
    fxt::createSurf(1, 4, 4);
    fxt::createSurf(2, 4, 4);
    const RECT r{0, 0, 4, 4};
    EXPECT_EQ(draw(r, r, r, {3, 0, 0, 0, 0, 0, 0, 0}), 0);   // no map surface
    EXPECT_EQ(draw(r, r, r, {-7, 0, 0, 0, 0, 0, 0, 0}), 0);  // map number out of range
    // Must come after the two calls above, the first of which needs slot 3 to be empty. From here
    // on the map exists and only the table is lacking, which counts as success with nothing to
    // draw.
    fxt::createSurf(3, 4, 4);
    EXPECT_EQ(draw(r, r, r, {3, 31, 8, 8, 8, 0, 0, 0}), 1);   // empty table: nothing drawn
    EXPECT_EQ(draw(r, r, r, {3, 999, 8, 8, 8, 0, 0, 0}), 1);  // no such table
}

}  // namespace
