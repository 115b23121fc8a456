// The raster table effect against a reference written row by row and pixel by pixel from its
// algorithm, and its edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compositor/blt.h"
#include "fx_support.h"

namespace {

using fxt::px;
using fxt::setPx;

// Draws through BLTfxRasterWith and compares with rasterRef, or with single expected pixels.
// rasterRef takes one table entry per row of the source rectangle, which says whether the row is
// drawn and how far it moves, and passes the visible pixels to composeRef for tone and blending.
// Tests first fill the table and parameters that the fixture holds, then call draw, which looks
// the table up by p[0] at that moment. The row cases use a picture whose pixels store their
// coordinates, so a result shows where it came from.
constexpr int32_t kSrc = 1, kDst = 2, kRef = 3, kBefore = 4, kTable = 6;

int32_t lane(uint32_t p, int i) { return int32_t(p >> (8 * i) & 0xFF); }

uint32_t composeRef(const CharRec& c, const int32_t* toneAdd, uint32_t P, uint32_t Q) {
    int32_t alpha = std::clamp(c.alpha, 0, 255), tone = std::clamp(c.tone, 0, 255), blend = c.alphaMode;
    // Needed because the formula for a below would weigh an opaque pixel at (255 * 256 - 1) >> 8 =
    // 254 and so not fully replace the destination.
    if (blend == 1 && alpha == 255) blend = 0;
    if (blend < 1 || blend > 3) blend = 0, alpha = 255;
    int32_t l[4];
    for (int i = 0; i < 4; ++i) {
        l[i] = lane(P, i);
        // Colours are scaled by (tone + 1) >> 1 over 128, the top byte by a full 128, so only its
        // offset changes it. Tone 127 turns 0x30 into 0x18. The offset counts by its low 16 bits:
        // 65541 adds 5. At tone 255 the offsets are not added either.
        if (tone < 255)
            l[i] = std::clamp(((l[i] * (i < 3 ? (tone + 1) >> 1 : 128)) >> 7) + int16_t(toneAdd[i]), 0, 255);
    }
    const bool ignored = (c.drawFlags & 2) != 0;
    if (ignored && blend == 0) return uint32_t(l[0] | l[1] << 8 | l[2] << 16 | l[3] << 24);
    int32_t a;
    // The weight of the source: the record's alpha, the pixel's, or both. With pixel 255 and alpha
    // 200 it is (255 * 201 - 1) >> 8 = 200; max keeps a zero pixel from going negative.
    if (ignored) a = alpha;
    else if (blend == 0) a = l[3];
    else a = std::max(l[3] * (alpha + 1) - 1, 0) >> 8;
    // Modes 2 and 3 add to or subtract from a full destination, so their results can leave 0 to
    // 255 and are clamped; modes 0 and 1 share 255 between the two.
    const int32_t d = blend >= 2 ? 255 : 255 - a;
    // The weight shrinks to a factor of at most 128, so 199 and 200 both give 100 / 128.
    auto weigh = [](int32_t v, int32_t w) { return w == 0 ? 0 : w == 255 ? v : (v * ((w + 1) >> 1)) >> 7; };
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t s = weigh(l[i], a), e = weigh(lane(Q, i), d);
        out |= uint32_t(std::clamp(blend == 3 ? e - s : e + s, 0, 255)) << (8 * i);
    }
    return out;
}

int32_t rasterRef(const CharRec& c, std::span<const uint8_t> t, int32_t dstSurf, const RECT& dr, const RECT* clip,
                  int32_t srcSurf, const RECT& S, const RECT* bounds, const int32_t* p, const int32_t* toneAdd,
                  uint32_t key) {
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    const SurfRec* src = DXGLsurf(srcSurf);
    const SurfRec* dst = DXGLsurf(dstSurf);
    const RECT B = bounds ? *bounds : S;
    const RECT C = clip ? *clip : RECT{0, 0, dst->width, dst->height};
    // 64 bits hold the difference of any two coordinates; a backwards rectangle gives a negative
    // size and the loops do not run.
    const int64_t W = int64_t(S.right) - S.left, H = int64_t(S.bottom) - S.top;
    // Without this the clamp of sy would have its limits in the wrong order, which std::clamp does
    // not allow.
    if (B.bottom <= B.top) return 1;
    for (int64_t r = 0; r < H; ++r) {
        const int64_t y = dr.top + r;
        if (y >= C.bottom) break;
        if (y < C.top) continue;
        int16_t e[3] = {0, 0, 0};
        // Counted from the rectangle's top and not from the first visible row, so clipped rows
        // still use up their entries. An entry is 6 bytes, dx, dy and key, and counts only when
        // whole: 20 bytes hold entries 0 to 2, and entry 3 reads as zeros.
        const int64_t at = int64_t(p[1]) + r;
        if (t.data() && at >= 0 && (at + 1) * 6 <= int64_t(t.size())) std::memcpy(e, t.data() + at * 6, 6);
        // Keys outside p[2] to p[3] drop the row; a drawn row moves only if its key is also within
        // p[4] to p[5].
        if (e[2] < p[2] || e[2] > p[3]) continue;
        const bool moved = e[2] >= p[4] && e[2] <= p[5];
        const int64_t dx = moved ? e[0] : 0, dy = moved ? e[1] : 0;
        // A positive dy shows source rows from higher up, and the clamp repeats the edge row:
        // S.top = 0, r = 1, dy = 3 and bounds from 1 give -2, which becomes 1.
        const int64_t sy = std::clamp<int64_t>(S.top + r - dy, B.top, int64_t(B.bottom) - 1);
        for (int64_t i = 0; i < W; ++i) {
            // The move applies to the target column alone, so a row may leave its rectangle and is
            // cut there only by clip and surface.
            const int64_t x = dr.left + dx + i, sx = S.left + i;
            if (x < C.left || x >= C.right || x < 0 || y < 0 || x >= dst->width || y >= dst->height) continue;
            if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
            const uint32_t P = px(srcSurf, int32_t(sx), int32_t(sy));
            // The key is matched on all 32 bits, before tone; 0xFFFFFF means no key.
            if (key != 0xFFFFFF && P == key) continue;
            setPx(dstSurf, int32_t(x), int32_t(y), composeRef(c, toneAdd, P, px(dstSurf, int32_t(x), int32_t(y))));
        }
    }
    return 1;
}

class Raster : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    int32_t draw(const RECT& dr, const RECT* clip, const RECT& sr, const RECT* bounds, uint32_t key = 0xFFFFFF,
                 int32_t dst = kDst) {
        return BLTfxRasterWith(
            fxt::told(fxt::bltCall(dst, &dr, clip, nullptr, kSrc, &sr, bounds, nullptr, 0, p, toneAdd, key, &ch),
                      tables.at(p[0])));
    }
    void makeTable(const std::vector<int16_t>& e) {
        uint8_t* t = tables.replace(kTable, uint32_t(e.size() * 2));
        std::memcpy(t, e.data(), e.size() * 2);
    }
    void params(int32_t first, int32_t lo, int32_t hi, int32_t mlo, int32_t mhi) {
        // Sets p[0] as well, so a test that wants another table number must change it afterwards.
        p[0] = kTable, p[1] = first, p[2] = lo, p[3] = hi, p[4] = mlo, p[5] = mhi;
    }
    int32_t p[18] = {};
    int32_t toneAdd[4] = {};
    CharRec ch;
    fxt::Tables tables;
};

TEST_F(Raster, MatchesRowReferenceOnRandomCases) {
    fxt::Rng r(2202);
    int drawn = 0;
    for (int i = 0; i < 6000; ++i) {
        const int32_t sw = r.in(1, 50), sh = r.in(1, 30), dw = r.in(1, 60), dh = r.in(1, 40);
        fxt::randomCase(r, kSrc, sw, sh, kDst, dw, dh, kRef, kBefore);
        std::vector<int16_t> e(size_t(r.in(0, 50)) * 3);
        for (size_t k = 0; k < e.size(); ++k) e[k] = int16_t(k % 3 == 2 ? r.in(-3, 3) : r.in(-12, 12));
        if (e.empty()) tables.replace(kTable, 0);
        else makeTable(e);
        if (r.in(0, 10) == 0) tables.replace(kTable, uint32_t(r.in(0, 20)));  // a ragged table
        const int combo = i & 31;
        ch = CharRec{};
        ch.drawFlags = (combo & 2) ? 0x10003 : 0x10001;
        ch.alphaMode = (combo >> 2) & 3;
        if (r.in(0, 12) == 0) ch.alphaMode = r.in(-2, 6);
        ch.alpha = r.in(0, 3) == 0 ? 255 : r.in(-5, 300);
        ch.tone = (combo & 16) ? r.in(-3, 254) : 255;
        for (auto& a : toneAdd) a = r.in(0, 5) == 0 ? int32_t(r.bits()) : r.in(-300, 300);
        const uint32_t key = (combo & 1) ? px(kSrc, r.in(0, sw - 1), r.in(0, sh - 1)) : 0xFFFFFF;
        params(r.in(-5, 20), r.in(-3, 1), r.in(-1, 3), r.in(-3, 1), r.in(-1, 3));
        if (r.in(0, 15) == 0) p[0] = r.in(-2, 33);
        RECT sr{r.in(-4, sw - 1), r.in(-4, sh - 1), 0, 0};
        sr.right = sr.left + r.in(r.in(0, 20) == 0 ? -3 : 1, sw + 6),
        sr.bottom = sr.top + r.in(r.in(0, 20) == 0 ? -3 : 1, sh + 6);
        const RECT dr{r.in(-10, dw - 1), r.in(-10, dh - 1), 0, 0};
        RECT clip{r.in(-4, dw / 2), r.in(-4, dh / 2), 0, 0};
        clip.right = clip.left + r.in(0, dw + 6), clip.bottom = clip.top + r.in(0, dh + 6);
        if (r.in(0, 2) == 0) clip = RECT{0, 0, dw, dh};
        RECT bounds{r.in(-3, sw / 2), r.in(-3, sh / 2), r.in(sw / 2, sw + 4), r.in(sh / 2, sh + 4)};
        const RECT* clipP = r.in(0, 6) == 0 ? nullptr : &clip;
        const RECT* boundsP = r.in(0, 2) == 0 ? nullptr : &bounds;
        ASSERT_EQ(draw(dr, clipP, sr, boundsP, key),
                  rasterRef(ch, tables.bytes(p[0]), kRef, dr, clipP, kSrc, sr, boundsP, p, toneAdd, key));
        ASSERT_EQ(fxt::firstDifference(kDst, kRef), -1) << "case " << i << " combo " << combo;
        drawn += fxt::firstDifference(kDst, kBefore) != -1;
    }
    EXPECT_GT(drawn, 1200);
}

// A 6 x 6 picture whose pixels name their place, drawn at (2, 2) on a 12 x 12 page.
class RasterCases : public Raster {
protected:
    void SetUp() override {
        Raster::SetUp();
        fxt::fillPlaces(kSrc, 6, 6);
        fxt::createSurf(kDst, 12, 12);
    }
    uint32_t place(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 8 | x); }
    const RECT all{0, 0, 6, 6};
};

TEST_F(RasterCases, KeysOutsideTheDrawnRangeDrawNothing) {
    makeTable(std::vector<int16_t>(18, 0));
    params(0, 1, 5, 0, 0);
    EXPECT_EQ(draw(RECT{2, 2, 0, 0}, nullptr, all, nullptr), 1);
    fxt::createSurf(kRef, 12, 12);
    EXPECT_EQ(fxt::firstDifference(kDst, kRef), -1);
}

TEST_F(RasterCases, NoDisplacedRangeDrawsInPlace) {
    std::vector<int16_t> e;
    // All rows get a nonzero dx, so any displacement would show; row 3 has key 9, outside the
    // drawn range 0 to 5, and stays blank.
    for (int r = 0; r < 6; ++r) e.insert(e.end(), {int16_t(r + 1), int16_t(r), int16_t(r == 3 ? 9 : 0)});
    makeTable(e);
    params(0, 0, 5, 1, 0);  // p5 > p6
    draw(RECT{2, 2, 0, 0}, nullptr, all, nullptr);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(px(kDst, 2 + x, 2 + y), y == 3 ? 0u : place(x, y)) << x << "," << y;
}

TEST_F(RasterCases, RowsAndEntries) {
    struct Case {
        const char* what;
        std::vector<int16_t> entries;  // dx, dy, key per row
        int32_t first;
        RECT clip, bounds;
        bool useBounds;
        int32_t x, y;    // a destination pixel
        int32_t sx, sy;  // the source pixel it shows, or -1 unchanged
    } cases[] = {
        {"a positive dy above the bounds repeats the bounds' top row",
         {0, 3, 0, 0, 3, 0},
         0,
         {0, 0, 12, 12},
         {0, 1, 6, 6},
         true,
         4,
         3,
         2,
         1},
        {"without bounds the rows stay in the source rectangle",
         {0, 3, 0, 0, 3, 0},
         0,
         {0, 0, 12, 12},
         {},
         false,
         4,
         2,
         2,
         0},
        {"a row shifted right reaches past the character", {5, 0, 0}, 0, {0, 0, 12, 12}, {}, false, 11, 2, 4, 0},
        {"... and is cut at the clip's right edge", {5, 0, 0}, 0, {0, 0, 10, 12}, {}, false, 10, 2, -1, -1},
        {"a row shifted left loses its first pixels", {-4, 0, 0}, 0, {0, 0, 12, 12}, {}, false, 0, 2, 2, 0},
        {"... and the rest keeps its place", {-4, 0, 0}, 0, {0, 0, 12, 12}, {}, false, 1, 2, 3, 0},
        {"the first entry steers a clipped-away top row",
         {0, 0, 0, 0, 0, 0, 3, 0, 0},
         1,
         {0, 3, 12, 12},
         {},
         false,
         5,
         3,
         0,
         1},
        {"a negative first entry reads zeros", {3, 0, 0}, -1, {0, 0, 12, 12}, {}, false, 2, 2, 0, 0},
        {"a row past the table's end reads zeros", {3, 0, 0}, 0, {0, 0, 12, 12}, {}, false, 2, 4, 0, 2},
    };
    for (const auto& c : cases) {
        fxt::createSurf(kDst, 12, 12);
        makeTable(c.entries);
        // Keys are 0, and so are both ranges, so all rows are drawn and moved. In the clipped case
        // y = 3 is row 1 and uses entry 1 + 1 = 2 with dx 3, which puts source column 0 at x = 5.
        params(c.first, 0, 0, 0, 0);
        ASSERT_EQ(draw(RECT{2, 2, 0, 0}, &c.clip, all, c.useBounds ? &c.bounds : nullptr), 1) << c.what;
        EXPECT_EQ(px(kDst, c.x, c.y), c.sx < 0 ? 0u : place(c.sx, c.sy)) << c.what;
    }
    // A table number outside the pool reads zeros for every row: the picture in place.
    fxt::createSurf(kDst, 12, 12);
    params(0, 0, 0, 0, 0);
    p[0] = 40;
    draw(RECT{2, 2, 0, 0}, nullptr, all, nullptr);
    EXPECT_EQ(px(kDst, 7, 7), place(5, 5));
}

TEST_F(RasterCases, Composition) {
    makeTable({2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0});
    params(0, 0, 0, 0, 0);
    fxt::fillRect(kSrc, nullptr, 0x40102030);
    for (int blend = 0; blend < 4; ++blend) {
        ch.alphaMode = blend, ch.alpha = 200;
        fxt::createSurf(kDst, 12, 12);
        fxt::fillRect(kDst, nullptr, 0x80808080);
        draw(RECT{2, 2, 0, 0}, nullptr, all, nullptr, 0x40102030);
        EXPECT_EQ(px(kDst, 5, 5), 0x80808080u) << "the key leaves the destination, blend " << blend;
    }
    ch.alphaMode = 0, ch.drawFlags = 0x3;
    draw(RECT{2, 2, 0, 0}, nullptr, all, nullptr);
    EXPECT_EQ(px(kDst, 5, 5), 0x40102030u) << "copied unchanged, alpha included";
    // Tone 127 halves the colours, 0x102030 to 0x081018; the top byte only gains 5, from 0x40 to
    // 0x45.
    ch.tone = 127;
    toneAdd[3] = 5;
    draw(RECT{2, 2, 0, 0}, nullptr, all, nullptr);
    EXPECT_EQ(px(kDst, 5, 5), 0x45081018u) << "toned";
}

}  // namespace
