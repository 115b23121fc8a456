// The grid warp against a reference that walks the mesh step by step as the algorithm reads,
// one pixel at a time with every position checked; and its edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "fx_support.h"

namespace {

using fxt::px;
using fxt::setPx;

// The stepper, written out: sign, whole, fraction in 1/65,536, accumulator.
struct Step {
    // The sign is kept apart from the fraction, so a carry moves toward the end value and a
    // negative difference truncates toward zero. With d = -21: sign -1, whole -1, frac 5 * 4096 =
    // 20480.
    int64_t sign, whole, frac, acc;
    explicit Step(int64_t d)
        : sign(d < 0 ? -1 : d > 0),
          whole((d < 0 ? -1 : 1) * ((d < 0 ? -d : d) >> 4)),
          frac(((d < 0 ? -d : d) % 16) * 4096),
          acc(0) {}
    // Sixteen calls add exactly d and leave acc at 0, since 16 * frac is (|d| % 16) * 65536. That
    // is why a cell ends precisely on its next node.
    void on(int64_t& v) {
        v += whole;
        acc += frac;
        // One subtraction is enough: frac is at most 15 * 4096 = 61440, so acc stays below 2 *
        // 65536. For d = 5 the sums run 20480, 40960, 61440, 81920, so the first carry falls on
        // the fourth step.
        if (acc >= 65536) v += sign, acc -= 65536;
    }
};

// Walks the cells row by row: the sample points on the column lines step downward, and within each
// row a second stepper runs from one column line to the next. It returns 0 only for an invalid
// surface; a bad window or an empty clip draws nothing and returns 1.
int32_t gridRef(const CharRec* c, std::span<const uint8_t> t, int32_t dstSurf, const RECT* dstRect, const RECT* dstClip,
                int32_t srcSurf, const int32_t* p, const int32_t* toneAdd, uint32_t key) {
    if (!DXGLisSurfValid(srcSurf) || !DXGLisSurfValid(dstSurf)) return 0;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    DXGLlockRec(src, 1);
    DXGLlockRec(dst, 1);
    // A window is p[3] cells wide and p[4] cells high. Only the width has an upper limit here; too
    // great a height is caught by the node range check below.
    if (p[3] < 1 || p[4] < 1 || p[3] > 255) return 1;
    if (t.size() < 4) return 1;
    const uint8_t* g = t.data();
    // 64-bit sizes matter: two 16-bit dimensions can ask for 65535 * 65535 * 4 bytes, which would
    // overflow 32 bits in the length check.
    const int64_t W = g[0] | g[1] << 8, H = g[2] | g[3] << 8;
    if (4 + W * H * 4 > int64_t(t.size())) return 1;
    // Nodes are addressed linearly, so a column past the grid's width runs on into the next row
    // and is not an error by itself.
    auto index = [&](int64_t k, int64_t j) { return (int64_t(p[2]) + j) * W + p[1] + k; };
    // The index never falls as k or j grows, so checking the first and last corner covers each
    // node between. The last corner is (p[3], p[4]) because n cells need n + 1 nodes.
    if (index(0, 0) < 0 || index(p[3], p[4]) >= W * H) return 1;
    // Source coordinate of node (k, j), on x for axis 0 and y for axis 1: the rectangle's origin,
    // the window's offset, 16 per cell, and the node's signed displacement. With srcX 0, p[5] 20,
    // k 1 and a displacement of -11 it gives 20 + 16 - 11 = 25.
    auto S = [&](int64_t k, int64_t j, int axis) {
        const uint8_t* n = g + 4 + index(k, j) * 4 + axis * 2;
        const int16_t d = int16_t(n[0] | n[1] << 8);
        return (axis ? int64_t(c->srcY) + p[6] + 16 * j : int64_t(c->srcX) + p[5] + 16 * k) + d;
    };
    RECT clip = dstClip ? *dstClip : RECT{0, 0, dst->width, dst->height};
    const blt::Blend b = blt::decode(c, toneAdd);
    // Only the corner of dstRect is used; the size comes from the cell counts, 16 pixels each.
    const int64_t X0 = dstRect->left, Y0 = dstRect->top, right = X0 + 16 * int64_t(p[3]);
    // The sample point where each column line crosses the current row. There is one more line than
    // there are cells, as the last cell needs its right edge.
    std::vector<int64_t> cx(size_t(p[3] + 1)), cy(size_t(p[3] + 1));
    for (int64_t k = 0; k <= p[3]; ++k) cx[size_t(k)] = S(k, 0, 0), cy[size_t(k)] = S(k, 0, 1);
    int64_t y = Y0;
    for (int64_t j = 0; j < p[4]; ++j) {
        // Covers a clip that ends above the first row, before anything is drawn.
        if (y >= clip.bottom) return 1;
        std::vector<Step> sx, sy;
        for (int64_t k = 0; k <= p[3]; ++k) {
            // Built from the walked position, which after 16 rows equals S(k, j) exactly, so no
            // error builds up from one cell row to the next.
            sx.emplace_back(S(k, j + 1, 0) - cx[size_t(k)]);
            sy.emplace_back(S(k, j + 1, 1) - cy[size_t(k)]);
        }
        for (int r = 0; r < 16; ++r) {
            // Rows above the clip are not drawn, but the column steppers below still run for them;
            // otherwise a clipped picture would shift.
            if (y >= clip.top) {
                int64_t qx = cx[0], qy = cy[0], x = X0;
                // x reaches right after p[3] cells, so k + 1 never passes the last column line.
                for (int64_t k = 0; x < right && x < clip.right; ++k) {
                    // The horizontal step is made anew on each row, because the distance between
                    // two column lines may change on the way down.
                    Step ex(cx[size_t(k + 1)] - cx[size_t(k)]), ey(cy[size_t(k + 1)] - cy[size_t(k)]);
                    for (int i = 0; i < 16 && x < right && x < clip.right; ++i) {
                        // The sum is made in 64 bits so that srcX + srcW cannot overflow. A
                        // negative srcW or srcH leaves an empty range, and nothing is drawn.
                        const bool inChar = qx >= c->srcX && qx < int64_t(c->srcX) + c->srcW && qy >= c->srcY &&
                                            qy < int64_t(c->srcY) + c->srcH;
                        const bool inSurf = qx >= 0 && qy >= 0 && qx < src->width && qy < src->height;
                        const bool inDst = x >= 0 && y >= 0 && x < dst->width && y < dst->height;
                        // The left clip edge is tested here and not by starting further right,
                        // since the walk has to pass the hidden pixels to reach the right sample.
                        if (x >= clip.left && inChar && inSurf && inDst) {
                            // Read at the moment of drawing, so when source and destination are
                            // one surface, later pixels see what earlier ones wrote.
                            const uint32_t s = px(srcSurf, int32_t(qx), int32_t(qy));
                            // 0xFFFFFF stands for no key. Any other key is compared with the whole
                            // pixel, alpha included.
                            if (key == 0xFFFFFF || s != key)
                                setPx(dstSurf, int32_t(x), int32_t(y),
                                      blt::pixelStep(b, s, px(dstSurf, int32_t(x), int32_t(y))));
                        }
                        // Stepping comes after sampling, so the first pixel of a cell shows the
                        // node itself, and it happens for skipped pixels too.
                        ex.on(qx);
                        ey.on(qy);
                        ++x;
                    }
                }
            }
            for (int64_t k = 0; k <= p[3]; ++k) sx[size_t(k)].on(cx[size_t(k)]), sy[size_t(k)].on(cy[size_t(k)]);
            ++y;
            if (y >= Y0 + 16 * int64_t(p[4]) || y >= clip.bottom) return 1;
        }
    }
    return 1;
}

// Slots: kRef holds the expected picture, kBefore the destination as it was before the draw.
constexpr int32_t kSrc = 1, kDst = 2, kRef = 3, kBefore = 4, kGrid = 5;
const RECT kSmall{4, 2, 5, 3}, kNone{};

// Tests set p, toneAdd and ch directly, and draw reads them at the call. The values stay from one
// case to the next within a test, so a loop needs to set only what changes.
class GridWarp : public ::testing::Test {
protected:
    void SetUp() override { fxt::resetState(); }
    void TearDown() override { fxt::resetState(); }
    int32_t draw(const RECT& dr, const RECT* clip, uint32_t key = 0xFFFFFF, int32_t dst = kDst) {
        return warp(dst, &dr, clip, kSrc, key);
    }
    // The warp from src to dst, told the grid p[0] names.
    int32_t warp(int32_t dst, const RECT* dr, const RECT* clip, int32_t src, uint32_t key) {
        return BLTfxPDiv16With(
            fxt::told(fxt::bltCall(dst, dr, clip, nullptr, src, nullptr, nullptr, nullptr, 0, p, toneAdd, key, &ch),
                      tables.at(p[0])));
    }
    // Writes the layout gridRef reads: width and height as 16-bit words, then a dx, dy pair for
    // each node, row by row.
    void makeGrid(int32_t slot, int32_t w, int32_t h, const std::vector<int16_t>& nodes) {
        uint8_t* g = tables.replace(slot, uint32_t(4 + w * h * 4));
        const uint16_t hdr[2] = {uint16_t(w), uint16_t(h)};
        std::memcpy(g, hdr, 4);
        // The smaller of the two sizes, so a node list that does not fit the grid neither reads
        // past the vector nor writes past the block.
        std::memcpy(g + 4, nodes.data(), std::min<size_t>(nodes.size() * 2, size_t(w * h * 4)));
    }
    int32_t p[18] = {};
    int32_t toneAdd[4] = {};
    CharRec ch;
    fxt::Tables tables;
};

TEST_F(GridWarp, MatchesSteppedReferenceOnRandomCases) {
    // 8000 cases on each instruction set and each way of reading the samples.
    fxt::Rng r(2101);
    int drawn = 0;
    const fxt::WayGuard ways;
    for (int i = 0; i < 8000 * fxt::kWayCount; ++i) {
        // i / 8000 is the number of the way, and the failure message prints it.
        if (i % 8000 == 0) fxt::useWay(i / 8000);
        const int32_t sw = r.in(1, 70), sh = r.in(1, 50), dw = r.in(1, 90), dh = r.in(1, 70);
        fxt::randomCase(r, kSrc, sw, sh, kDst, dw, dh, kRef, kBefore);
        const int32_t gw = r.in(2, 9), gh = r.in(2, 7);
        // Now and then displacements span nearly the whole 16-bit range, which throws samples far
        // off the picture and makes steps of thousands of pixels; otherwise they stay near enough
        // to draw.
        const int32_t spread = r.in(0, 5) == 0 ? 32767 : r.in(0, 40);
        std::vector<int16_t> nodes(size_t(gw * gh * 2));
        for (auto& n : nodes) n = int16_t(r.in(-spread, spread));
        if (r.in(0, 5) == 0) {
            // A plain grid, shifted as a whole: every cell a plain step along one source row.
            const int16_t dx = int16_t(r.in(-20, 20)), dy = int16_t(r.in(-20, 20));
            for (size_t k = 0; k < nodes.size(); k += 2) nodes[k] = dx, nodes[k + 1] = dy;
        }
        makeGrid(kGrid, gw, gh, nodes);
        if (r.in(0, 20) == 0) tables.replace(kGrid, uint32_t(r.in(0, 4 + gw * gh * 4 - 1)));  // cut short
        // The low five bits select the settings: bit 0 the key, bit 1 the draw flags, bits 2 and 3
        // the alpha mode, bit 4 the tone. Case 22 is 10110 in binary: no key, 0x10003, mode 1, a
        // tone below 255. As 8000 is 250 * 32, each way meets each combination 250 times.
        const int combo = i & 31;
        ch = CharRec{};
        const bool odd = r.in(0, 3) == 0;  // rectangles reaching past the picture, or the picture's own
        ch.srcX = odd ? r.in(-10, sw) : r.in(0, sw / 2), ch.srcY = odd ? r.in(-10, sh) : r.in(0, sh / 2);
        ch.srcW = odd ? r.in(-2, sw + 10) : sw - ch.srcX, ch.srcH = odd ? r.in(-2, sh + 10) : sh - ch.srcY;
        ch.drawFlags = (combo & 2) ? 0x10003 : 0x10001;
        ch.alphaMode = (combo >> 2) & 3;
        if (r.in(0, 12) == 0) ch.alphaMode = r.in(-2, 6);
        ch.alpha = r.in(0, 3) == 0 ? 255 : r.in(-5, 300);
        ch.tone = (combo & 16) ? r.in(-3, 254) : 255;
        for (auto& a : toneAdd) a = r.in(0, 5) == 0 ? int32_t(r.bits()) : r.in(-300, 300);
        uint32_t key = 0xFFFFFF;
        // Taken from the source itself, so that at least one of its pixels matches the key.
        if (combo & 1) key = px(kSrc, r.in(0, sw - 1), r.in(0, sh - 1));
        p[0] = r.in(0, 15) == 0 ? r.in(-2, 33) : kGrid;
        p[1] = r.in(0, 8) == 0 ? r.in(-3, gw + 2) : r.in(0, gw - 2);
        p[2] = r.in(0, 8) == 0 ? r.in(-3, gh + 2) : r.in(0, gh - 2);
        // The usual range ends at the last node right of p[1]. max keeps the range valid when p[1]
        // itself lies at or past the edge.
        p[3] = r.in(0, 15) == 0 ? r.in(-1, 300) : r.in(1, std::max(1, gw - 1 - p[1]));
        p[4] = r.in(0, 15) == 0 ? r.in(-1, 9) : r.in(1, std::max(1, gh - 1 - p[2]));
        p[5] = r.in(-8, 8), p[6] = r.in(-8, 8);
        const RECT dr{r.in(-20, dw / 2), r.in(-20, dh / 2), 0, 0};
        RECT clip{r.in(-5, dw / 2), r.in(-5, dh / 2), 0, 0};
        // A width or height of 0 is possible, so empty clips are covered as well.
        clip.right = clip.left + r.in(0, dw + 10), clip.bottom = clip.top + r.in(0, dh + 10);
        if (r.in(0, 2) == 0) clip = RECT{0, 0, dw, dh};
        const RECT* clipP = r.in(0, 6) == 0 ? nullptr : &clip;
        // Now and then the source is the destination itself, read and written in one pass.
        const bool same = r.in(0, 7) == 0;
        // The reference then reads and writes its own copy in kRef, while the kernel does the same
        // in kSrc; both start from equal pixels and must overwrite them in the same order.
        if (same) fxt::copySurface(kSrc, kRef), fxt::copySurface(kSrc, kBefore);
        const int32_t got = same ? warp(kSrc, &dr, clipP, kSrc, key) : draw(dr, clipP, key);
        const int32_t want = gridRef(&ch, tables.bytes(p[0]), kRef, &dr, clipP, same ? kRef : kSrc, p, toneAdd, key);
        ASSERT_EQ(got, want) << "case " << i;
        ASSERT_EQ(fxt::firstDifference(same ? kSrc : kDst, kRef), -1)
            << "way " << i / 8000 << " case " << i << " combo " << combo << " window " << p[1] << "," << p[2] << " "
            << p[3] << "x" << p[4];
        // Counts the cases that changed a pixel. Without this floor the test could pass with both
        // sides drawing nothing.
        drawn += fxt::firstDifference(same ? kSrc : kDst, kBefore) != -1;
    }
    EXPECT_GT(drawn, 1500 * fxt::kWayCount);  // most cases draw something
}

// Along a cell, and down a column, a difference of 5 (or -5) samples these offsets.
TEST_F(GridWarp, SixteenthsTruncateTowardZero) {
    // offsets[i] is i * 5 / 16 in whole numbers: for i = 7, 35 / 16 = 2. With -5 it must be -2,
    // where rounding down would give -3.
    const int32_t offsets[16] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    fxt::fillPlaces(kSrc, 64, 64);
    ch.srcW = 64, ch.srcH = 64;
    struct Case {
        int32_t d;
        bool down;
    } cases[] = {{5, false}, {-5, false}, {5, true}, {-5, true}};
    for (const auto& c : cases) {
        fxt::createSurf(kDst, 16, 16);
        // Start at 20 so that the negative difference stays on the picture.
        std::vector<int16_t> nodes(8, 0);
        // Nodes lie 16 apart before displacement, so d - 16 leaves a difference of d: for -5 the
        // displacement is -21, and 16 - 21 = -5. Both nodes of the edge move alike, so the other
        // direction stays even.
        if (c.down) nodes[5] = nodes[7] = int16_t(c.d - 16);  // both nodes of row 1, dy
        else nodes[2] = nodes[6] = int16_t(c.d - 16);         // both nodes of column 1, dx
        makeGrid(kGrid, 2, 2, nodes);
        p[0] = kGrid, p[3] = 1, p[4] = 1, p[5] = 20, p[6] = 20;
        ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr), 1);
        for (int i = 0; i < 16; ++i) {
            const uint32_t v = c.down ? px(kDst, 3, i) : px(kDst, i, 3);
            // A source pixel holds its x in the low byte and its y in the next, so the pixel drawn
            // tells where it was sampled; 20 is the starting offset.
            const int32_t got = int32_t(c.down ? (v >> 8 & 0xFF) : (v & 0xFF)) - 20;
            EXPECT_EQ(got, c.d < 0 ? -offsets[i] : offsets[i]) << c.d << (c.down ? " down " : " across ") << i;
        }
    }
}

TEST_F(GridWarp, MeshShapes) {
    fxt::fillPlaces(kSrc, 96, 64);
    ch.srcW = 96, ch.srcH = 64;
    // Each case: one cell row of 3 x 2 nodes; every node's dx and dy, the expected source point of
    // destination pixel (x, y), or -1 where it stays unchanged.
    struct Case {
        const char* what;
        // dx, dy pairs, the upper three nodes first. In the mirrored case node 0 samples 20 and
        // node 1 samples 16 - 12 = 4: a difference of -16, one pixel back per step, so x = 3 shows
        // 20 - 3 = 17.
        std::vector<int16_t> nodes;
        int32_t x, y, wantX, wantY;
    } cases[] = {
        {"zeros map one to one", std::vector<int16_t>(12, 0), 21, 9, 21, 9},
        {"uniform (3, 2) moves the picture by (-3, -2)", {3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2}, 21, 9, 24, 11},
        {"difference 32 shows every second pixel", {0, 0, 16, 0, 16, 0, 0, 0, 16, 0, 16, 0}, 5, 0, 10, 0},
        {"difference 8 shows each pixel twice", {0, 0, -8, 0, -8, 0, 0, 0, -8, 0, -8, 0}, 5, 0, 2, 0},
        {"a negative difference mirrors the cell", {20, 0, -12, 0, 0, 0, 20, 0, -12, 0, 0, 0}, 3, 4, 17, 4},
        {"a sample left of the picture stays unchanged",
         {-30, 0, -30, 0, -30, 0, -30, 0, -30, 0, -30, 0},
         3,
         4,
         -1,
         -1},
        {"past the source rectangle stays unchanged", std::vector<int16_t>(12, 0), 40, 4, -1, -1},
    };
    for (const auto& c : cases) {
        fxt::createSurf(kDst, 48, 16);
        // A colour that is not a place in the source, so an untouched pixel can be told from a
        // drawn one.
        fxt::fillRect(kDst, nullptr, 0x12345678);
        makeGrid(kGrid, 3, 2, c.nodes);
        ch.srcW = std::string(c.what).starts_with("past") ? 40 : 96;
        p[0] = kGrid, p[3] = 2, p[4] = 1, p[5] = 0, p[6] = 0;
        ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr), 1) << c.what;
        // Source point (24, 11) is expected as 0xFF000B18.
        const uint32_t want = c.wantX < 0 ? 0x12345678u : 0xFF000000u | uint32_t(c.wantY << 8 | c.wantX);
        EXPECT_EQ(px(kDst, c.x, c.y), want) << c.what;
    }
    // The area is 16 * p4 by 16 * p5 from the destination corner, whatever the rectangle's size.
    ch.srcW = 96;
    fxt::createSurf(kDst, 48, 40);
    makeGrid(kGrid, 3, 3, std::vector<int16_t>(18, 0));
    // p[3] is still 2 from the loop, so the area is 32 x 32 although kSmall is a single pixel. Its
    // last pixel is (35, 33), which shows source point (31, 31).
    p[4] = 2;
    ASSERT_EQ(warp(kDst, &kSmall, nullptr, kSrc, 0xFFFFFF), 1);
    EXPECT_EQ(px(kDst, 4 + 31, 2 + 31), 0xFF001F1Fu);
    EXPECT_EQ(px(kDst, 4 + 32, 2 + 31), 0u);
    EXPECT_EQ(px(kDst, 4 + 31, 2 + 32), 0u);
}

TEST_F(GridWarp, ClipShowsExactlyTheUnclippedPixels) {
    fxt::Rng r(77);
    fxt::fillPlaces(kSrc, 80, 80);
    ch.srcW = 80, ch.srcH = 80;
    std::vector<int16_t> nodes(5 * 5 * 2);
    for (auto& n : nodes) n = int16_t(r.in(-9, 9));
    makeGrid(kGrid, 5, 5, nodes);
    p[0] = kGrid, p[3] = 4, p[4] = 4, p[5] = 8, p[6] = 8;
    fxt::createSurf(kRef, 80, 80);
    // The unclipped picture goes into kRef and serves as the expected result for each clip below.
    ASSERT_EQ(draw(RECT{6, 5, 0, 0}, nullptr, 0xFFFFFF, kRef), 1);
    // The edges fall inside cells as well as outside the area: left 20 is 14 pixels into the first
    // cell, which starts at 6. The last two are a single pixel and an empty clip.
    const RECT clips[] = {{0, 0, 80, 80}, {20, 0, 80, 80},  {0, 23, 80, 80}, {0, 0, 37, 80},
                          {0, 0, 80, 41}, {13, 17, 29, 52}, {7, 6, 8, 7},    {30, 30, 30, 60}};
    for (const RECT& c : clips) {
        fxt::createSurf(kDst, 80, 80);
        ASSERT_EQ(draw(RECT{6, 5, 0, 0}, &c), 1);
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 80; ++x) {
                const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(px(kDst, x, y), in ? px(kRef, x, y) : 0u) << x << "," << y;
            }
    }
}

TEST_F(GridWarp, PixelFormulas) {
    fxt::createSurf(kSrc, 16, 16);
    // One cell without displacement over evenly filled surfaces, so the result depends on the
    // pixel formula alone and not on the sample point.
    makeGrid(kGrid, 2, 2, std::vector<int16_t>(8, 0));
    p[0] = kGrid, p[3] = 1, p[4] = 1;
    ch.srcW = 16, ch.srcH = 16;
    struct Case {
        const char* what;
        uint32_t drawFlags;
        // The same add goes to all four channels, alpha included. For tone 127 and add 7, 200
        // becomes 100 + 7 = 0x6B, while alpha 0x50 is not scaled and becomes 0x57.
        int32_t blend, alpha, tone, add;
        uint32_t key, s, d, want;
    } cases[] = {
        {"blend 1, alpha 128, source alpha ignored: 255 over 0", 0x3, 1, 128, 255, 0, 0xFFFFFF, 0xFFFFFFFF, 0,
         0x7F7F7F7F},
        {"blend 1, alpha 128, source alpha ignored: 0 over 255", 0x3, 1, 128, 255, 0, 0xFFFFFF, 0, 0xFFFFFFFF,
         0x7F7F7F7F},
        {"blend 2, pixel alpha 255 adds 253", 0x1, 2, 255, 255, 0, 0xFFFFFF, 0xFFFFFFFF, 0x01010101, 0xFEFEFEFE},
        {"blend 1, alpha 254, pixel alpha 255: 255 under 0 becomes 1", 0x1, 1, 254, 255, 0, 0xFFFFFF, 0xFF000000,
         0x00FFFFFF, 0x01010101 | 0xFD000000},
        {"pixel alpha 1 gives a = 0", 0x1, 2, 255, 255, 0, 0xFFFFFF, 0x01FFFFFF, 0x20304050, 0x20304050},
        {"blend 1 at alpha 255 is plain: opaque replaces", 0x1, 1, 255, 255, 0, 0xFFFFFF, 0xFF102030, 0x55667788,
         0xFF102030},
        {"blend 1 at alpha 255 is plain: clear leaves", 0x1, 1, 255, 255, 0, 0xFFFFFF, 0x00102030, 0x55667788,
         0x55667788},
        {"blend 1 at alpha 255, source alpha ignored: copied whole", 0x3, 1, 255, 255, 0, 0xFFFFFF, 0x00102030,
         0x55667788, 0x00102030},
        {"tone 127: 200 becomes 100 plus its add, alpha only its add", 0x3, 0, 255, 127, 7, 0xFFFFFF, 0x50C8C8C8, 0,
         0x576B6B6B},
        {"tone 0 leaves only the add", 0x3, 0, 255, 0, 9, 0xFFFFFF, 0x10C8C8C8, 0, 0x19090909},
        {"blend 3 subtracts", 0x3, 3, 255, 255, 0, 0xFFFFFF, 0x10203040, 0x80808080, 0x70605040},
        {"the key is never drawn, whatever the tone", 0x3, 0, 255, 10, 50, 0x11223344, 0x11223344, 0xABCDEF01,
         0xABCDEF01},
        {"a pixel differing from the key in alpha is drawn", 0x3, 0, 255, 255, 0, 0x11223344, 0x12223344, 0xABCDEF01,
         0x12223344},
    };
    for (const auto& c : cases) {
        fxt::fillRect(kSrc, nullptr, c.s);
        fxt::createSurf(kDst, 16, 16);
        fxt::fillRect(kDst, nullptr, c.d);
        ch.drawFlags = c.drawFlags, ch.alphaMode = c.blend, ch.alpha = c.alpha, ch.tone = c.tone;
        for (auto& a : toneAdd) a = c.add;
        ASSERT_EQ(draw(RECT{0, 0, 0, 0}, nullptr, c.key), 1);
        EXPECT_EQ(px(kDst, 7, 7), c.want) << c.what;
    }
}

TEST_F(GridWarp, BadWindowsDrawNothing) {
    fxt::fillPlaces(kSrc, 64, 64);
    ch.srcW = 64, ch.srcH = 64;
    makeGrid(kGrid, 3, 3, std::vector<int16_t>(18, 0));
    tables.replace(7, 4 + 8 * 4);  // header 0 x 0 with spare bytes
    // The header claims 2 x 2 nodes, which takes 4 + 16 = 20 bytes, but the block has only 16.
    uint8_t* shortGrid = tables.replace(8, 4 + 3 * 4);
    const uint16_t hdr[2] = {2, 2};
    std::memcpy(shortGrid, hdr, 4);
    struct Case {
        const char* what;
        // These names count from 1, as the case texts do: p1 is p[0] and p5 is p[4].
        int32_t p1, p2, p3, p4, p5;
    } cases[] = {
        {"table number below the pool", -1, 0, 0, 1, 1},
        {"table number past the pool", 32, 0, 0, 1, 1},
        {"an empty slot", 9, 0, 0, 1, 1},
        {"a grid of no nodes", 7, 0, 0, 1, 1},
        {"a block shorter than its header", 8, 0, 0, 1, 1},
        {"a window past the last node", kGrid, 1, 1, 1, 2},
        {"a window before the first node", kGrid, -1, 0, 1, 1},
        {"p4 above 255", kGrid, 0, 0, 256, 1},
        {"p4 of 0", kGrid, 0, 0, 0, 1},
        {"p5 below 0", kGrid, 0, 0, 1, -1},
    };
    for (const auto& c : cases) {
        fxt::createSurf(kDst, 40, 40);
        p[0] = c.p1, p[1] = c.p2, p[2] = c.p3, p[3] = c.p4, p[4] = c.p5;
        // A bad window still returns 1; only the untouched surface shows that nothing was drawn.
        EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr), 1) << c.what;
        fxt::createSurf(kRef, 40, 40);
        EXPECT_EQ(fxt::firstDifference(kDst, kRef), -1) << c.what;
    }
    // Linear addressing: column 2 of row 0 followed by row 1's first node is a valid window.
    p[0] = kGrid, p[1] = 2, p[2] = 0, p[3] = 1, p[4] = 1;
    fxt::createSurf(kDst, 40, 40);
    EXPECT_EQ(draw(RECT{0, 0, 0, 0}, nullptr), 1);
    EXPECT_EQ(px(kDst, 0, 0), 0xFF000000u);
    // Empty slots give 0.
    p[0] = kGrid;
    // The window is valid here, so the 0 can come only from the surface numbers.
    EXPECT_EQ(warp(kDst, &kNone, nullptr, 40, 0xFFFFFF), 0);
    EXPECT_EQ(warp(41, &kNone, nullptr, kSrc, 0xFFFFFF), 0);
}

}  // namespace
