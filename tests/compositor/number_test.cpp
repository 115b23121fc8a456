// The number display: its cell list, its offsets in single precision and its rectangle rules.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "compositor/blt.h"
#include "compositor/blt_reference.h"
#include "fx_support.h"

namespace {

using fxt::px;
using fxt::setPx;

// Checks BLTfxNumber in two ways: on random cases its pixels must equal those of numberRef, and in
// hand-made cases single pixels are read back. numberRef builds the cells from right to left, cuts
// the list, then works out a start offset and draws from left to right. The fixture's strip stores
// each column's number in its pixels, so one drawn pixel tells both cell and column. Tests share
// p, toneAdd and ch, and make a new target between cases so that old cells do not stay visible.
constexpr int32_t kSrc = 1, kDst = 2, kRef = 3, kBefore = 4, kCellW = 2, kPitch = 3;

// The number display as its steps read, in single precision, each cell through the reference
// kernels. Script values here stay small, so nothing needs to saturate.
int32_t numberRef(CharRec* c, int32_t dst, const RECT& dstRect, const RECT* clip, int32_t src, const RECT& srcRect,
                  const int32_t* p, const int32_t* toneAdd, uint32_t key) {
    if (!c) return 0;
    auto P = [p](int k) { return p[k - 1]; };
    const int32_t v = P(7);
    int32_t sign = -1;
    // The sign is a cell number: 10 for negative, 11 for positive, -1 for none. Mode 1 shows
    // neither on zero, mode 2 treats zero as positive, and values other than -1, 1 and 2 mark
    // negatives only.
    if (P(2) == -1) sign = -1;
    else if (P(2) == 1) sign = v < 0 ? 10 : v > 0 ? 11 : -1;
    else if (P(2) == 2) sign = v < 0 ? 10 : 11;
    else sign = v < 0 ? 10 : -1;
    std::vector<int32_t> list;  // from the right
    // The list grows leftwards from the last cell. For 7 with p2 = 1 and p8 to p11 = 13 to 16 it
    // becomes 16, 15, 7, 14, 11, 13, which is drawn in reverse.
    if (P(11) >= 0) list.push_back(P(11));
    if (P(10) >= 0) list.push_back(P(10));
    // Negating as unsigned keeps INT32_MIN defined: it gives 2147483648.
    uint32_t mag = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    // The body runs before the test so that zero still yields one digit.
    do list.push_back(int32_t(mag % 10)), mag /= 10;
    while (mag);
    if (P(9) >= 0) list.push_back(P(9));
    if (sign >= 0 && P(3) == 0) list.push_back(sign);
    if (P(5) >= 0) {
        // Filling stops one short of p1 to keep the last place for the sign: -5 with p1 = 3 and p5
        // = 12 gives 5, 12, 10 from the right. With p3 = 0 the sign is already in, and the result
        // is 5, 10, 12.
        if (sign >= 0 && P(3) == 1) {
            while (int32_t(list.size()) < P(1) - 1) list.push_back(P(5));
            list.push_back(sign);
        } else {
            while (int32_t(list.size()) < P(1)) list.push_back(P(5));
        }
    } else if (sign >= 0 && P(3) == 1) {
        list.push_back(sign);
    }
    if (P(8) >= 0) list.push_back(P(8));
    // Cuts at the left end, since the list starts at the right: 12345 with p1 = 3 keeps 5, 4, 3.
    // The max turns a negative p1 into an empty list.
    if (int32_t(list.size()) > P(1)) list.resize(size_t(std::max(P(1), 0)));
    if (list.size() > 20) list.resize(20);  // the room of the cell list
    const int32_t n = int32_t(list.size());
    if (n <= 0) return 1;
    float o;
    // Offset of the first cell drawn. For n = 3 and pitch 4 it is 0 when p4 is -1, -4 when it is
    // 1, and -8 for any other value.
    if (P(4) == -1) o = 0.0f;
    else if (P(4) == 1) o = -(float((n - 1) * P(6)) * 0.5f);
    else o = float((1 - n) * P(6));
    // Kept for two reasons: each cell's srcX and hotX are worked out from the untouched values,
    // and the caller gets the record back unchanged.
    const CharRec saved = *c;
    for (int32_t i = n - 1; i >= 0; --i) {
        // Truncates toward zero while o keeps its fraction: two centred cells at pitch 5 have
        // offsets -2.5 and 2.5, and land at -2 and 2.
        const int32_t io = int32_t(o);
        c->srcX = saved.srcX + list[size_t(i)] * saved.srcW;
        // Lowering hotX by the offset moves the cell right by it, before any scaling, so a scaled
        // character spreads its offsets too.
        c->hotX = saved.hotX - io;
        o = o + float(P(6));
        RECT sr = srcRect, dr = dstRect;
        const int32_t w = saved.srcW, hx = c->hotX, x = c->x;
        const double k = c->scaleX;
        // Both scales must be exactly 1 for the plain kernel. Only left and right are replaced
        // below; top and bottom stay the caller's.
        if (c->scaleX == 1.0f && c->scaleY == 1.0f) {
            sr.left = c->srcX, sr.right = c->srcX + w, dr.left = x - hx, dr.right = dr.left + w;
            BLTdrawRef(fxt::bltCall(dst, &dr, clip, nullptr, src, &sr, nullptr, nullptr, 0, p, toneAdd, key, c));
            continue;
        }
        if (k >= 0) {
            sr.left = c->srcX, sr.right = c->srcX + w;
            // Offset and width are truncated separately: with hx = 3, w = 5 and k = 1.5 the cell
            // starts 4 left of x and is 7 wide.
            dr.left = x - int32_t(std::trunc(hx * k)), dr.right = dr.left + int32_t(std::trunc(w * k));
        } else {
            // A negative scale reads the source from its last column down, so right lies before
            // left, while the target still runs forwards because w * k is negative.
            sr.left = c->srcX + w - 1, sr.right = sr.left - w;
            dr.left = x + int32_t(std::trunc((w - hx) * k)) - 1, dr.right = dr.left - int32_t(std::trunc(w * k));
        }
        BLTdrawScaledRef(fxt::bltCall(dst, &dr, clip, nullptr, src, &sr, nullptr, nullptr, 0, p, toneAdd, key, c));
    }
    *c = saved;
    return 1;
}

class Number : public ::testing::Test {
protected:
    void SetUp() override {
        fxt::resetState();
        // A strip of 24 cells, each 2 x 2: the pixel at strip column x is 0xFF000000 | x.
        fxt::createSurf(kSrc, 24 * kCellW, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 24 * kCellW; ++x) setPx(kSrc, x, y, 0xFF000000u | uint32_t(x));
        fxt::createSurf(kDst, 200, 4);
        ch.srcW = kCellW, ch.srcH = 2, ch.x = 120, ch.y = 0;
        // The defaults of the edge cases: p1 10, p3 = p4 = 0, p5 and p8 to p11 -1, cells kPitch apart.
        p[0] = 10, p[4] = -1, p[5] = kPitch, p[7] = p[8] = p[9] = p[10] = -1;
    }
    void TearDown() override { fxt::resetState(); }
    int32_t draw(int32_t top = 0, int32_t bottom = 2) { return drawWith(&ch, top, bottom); }
    int32_t drawWith(CharRec* chr, int32_t top = 0, int32_t bottom = 2) {
        // The rectangles use ch and not chr, which lets a test pass a null record.
        const RECT sr{0, 0, kCellW, 2}, dr{ch.x, top, ch.x + kCellW, bottom}, clip{0, 0, 200, 4};
        return BLTfxNumber(
            fxt::bltCall(kDst, &dr, &clip, nullptr, kSrc, &sr, nullptr, nullptr, 0, p, toneAdd, 0xFFFFFF, chr));
    }
    // The cells drawn, left to right, read back from the row's left pixels.
    std::vector<int32_t> cellsDrawn() {
        std::vector<int32_t> out;
        for (int32_t x = 0; x < 200; ++x) {
            const uint32_t v = px(kDst, x, 0);
            // An even column is the left one of its cell: 24 gives cell 12 and 25 is skipped. The
            // opaque top byte keeps column 0 apart from an untouched pixel. This needs unscaled
            // cells that do not overlap.
            if (v && (v & 0xFF) % kCellW == 0) out.push_back(int32_t(v & 0xFF) / kCellW);
        }
        return out;
    }
    int32_t p[18] = {};
    int32_t toneAdd[4] = {};
    CharRec ch;
};

TEST_F(Number, MatchesStepReferenceOnRandomCases) {
    fxt::Rng r(2204);
    const float scales[] = {1.0f, 1.0f, 1.0f, 2.0f, 0.5f, -1.0f, -2.0f, 1.5f};
    int drawn = 0;
    for (int i = 0; i < 4000; ++i) {
        const int32_t w = r.in(1, 5), h = r.in(1, 3);
        fxt::randomCase(r, kSrc, 24 * w, h, kDst, 90, 8, kRef, kBefore);
        ch = CharRec{};
        ch.srcX = r.in(0, 1) * w, ch.srcY = 0, ch.srcW = w, ch.srcH = h;
        ch.x = r.in(-10, 100), ch.hotX = r.in(-4, 4);
        ch.scaleX = scales[r.in(0, 7)], ch.scaleY = r.in(0, 3) == 0 ? 2.0f : 1.0f;
        ch.drawFlags = r.in(0, 1) ? 0x10003 : 0x10001;
        ch.alphaMode = r.in(0, 3), ch.alpha = r.in(0, 255), ch.tone = r.in(0, 3) ? 255 : r.in(0, 254);
        for (auto& a : toneAdd) a = r.in(-40, 40);
        const uint32_t key = r.in(0, 3) == 0 ? px(kSrc, r.in(0, 24 * w - 1), 0) : 0xFFFFFF;
        auto cell = [&r] { return r.in(0, 2) == 0 ? -1 : r.in(0, 25); };
        p[0] = r.in(-2, 24), p[1] = r.in(-2, 3), p[2] = r.in(-1, 2), p[3] = r.in(-2, 2), p[4] = cell();
        p[5] = r.in(-6, 9);
        p[6] = r.in(0, 4) == 0 ? int32_t(r.bits()) : r.in(-2000, 2000);
        p[7] = cell(), p[8] = cell(), p[9] = cell(), p[10] = cell();
        const int32_t top = r.in(-2, 4);
        const RECT sr{ch.srcX, 0, ch.srcX + w, h}, dr{0, top, 0, top + int32_t(h * ch.scaleY)};
        RECT clip{r.in(0, 20), 0, r.in(50, 90), r.in(4, 8)};
        const CharRec before = ch;
        // The language does not fix which argument runs first, and both use ch, so each call has
        // to leave it as it was.
        ASSERT_EQ(
            BLTfxNumber(fxt::bltCall(kDst, &dr, &clip, nullptr, kSrc, &sr, nullptr, nullptr, 0, p, toneAdd, key, &ch)),
            numberRef(&ch, kRef, dr, &clip, kSrc, sr, p, toneAdd, key));
        ASSERT_EQ(std::memcmp(&ch, &before, sizeof ch), 0) << "case " << i;
        ASSERT_EQ(fxt::firstDifference(kDst, kRef), -1) << "case " << i << " value " << p[6] << " p1 " << p[0];
        drawn += fxt::firstDifference(kDst, kBefore) != -1;
    }
    // Guards against a test that passes because nothing is drawn: over half the cases must change
    // the page.
    EXPECT_GT(drawn, 2000);
}

TEST_F(Number, CellLists) {
    struct Case {
        const char* what;
        int32_t value, p1, p2, p3, p5, p8, p9, p10, p11;
        std::vector<int32_t> cells;
    } cases[] = {
        {"zero", 0, 10, 0, 0, -1, -1, -1, -1, -1, {0}},
        {"zero with p2 = 2", 0, 10, 2, 0, -1, -1, -1, -1, -1, {11, 0}},
        {"zero with p2 = 1", 0, 10, 1, 0, -1, -1, -1, -1, -1, {0}},
        {"-5 filled, sign by the digits", -5, 3, 0, 0, 12, -1, -1, -1, -1, {12, 10, 5}},
        {"-5 filled, sign at the left end", -5, 3, 0, 1, 12, -1, -1, -1, -1, {10, 12, 5}},
        {"-5 with p2 = -1", -5, 10, -1, 0, -1, -1, -1, -1, -1, {5}},
        {"12345 with p1 = 3 keeps the trailing digits", 12345, 3, 0, 0, -1, -1, -1, -1, -1, {3, 4, 5}},
        {"a full field leaves no room for p8", -5, 4, 0, 1, 12, 13, -1, -1, -1, {10, 12, 12, 5}},
        {"the sign at the left end without filling", -5, 4, 0, 1, -1, 13, -1, -1, -1, {13, 10, 5}},
        {"prefixes and suffixes", 7, 10, 1, 0, -1, 13, 14, 15, 16, {13, 11, 14, 7, 15, 16}},
        {"no sign cell for p3 = 2", -7, 10, 0, 2, -1, -1, -1, -1, -1, {7}},
        {"the most negative value", INT32_MIN, 11, 0, 0, -1, -1, -1, -1, -1, {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
        {"p1 above 20 draws the rightmost 20", 5, 30, 0, 0, 12, -1, -1, -1, -1, {12, 12, 12, 12, 12, 12, 12,
                                                                                 12, 12, 12, 12, 12, 12, 12,
                                                                                 12, 12, 12, 12, 12, 5}},
        {"... of the whole field, the sign beyond them", -5, 25, 0, 1, 12, -1, -1, -1, -1, {12, 12, 12, 12, 12, 12, 12,
                                                                                            12, 12, 12, 12, 12, 12, 12,
                                                                                            12, 12, 12, 12, 12, 5}},
        {"p1 = 0 draws nothing", 5, 0, 0, 0, -1, -1, -1, -1, -1, {}},
        {"a negative p1 draws nothing", 5, -3, 0, 0, 12, -1, -1, -1, -1, {}},
    };
    for (const auto& c : cases) {
        fxt::createSurf(kDst, 200, 4);
        p[0] = c.p1, p[1] = c.p2, p[2] = c.p3, p[3] = -1, p[4] = c.p5, p[6] = c.value;
        p[7] = c.p8, p[8] = c.p9, p[9] = c.p10, p[10] = c.p11;
        // With p4 = -1 the cells run right from here; 20 of them at pitch 3 end at column 68, well
        // inside the page.
        ch.x = 10;
        EXPECT_EQ(draw(), 1) << c.what;
        EXPECT_EQ(cellsDrawn(), c.cells) << c.what;
        // Left alignment: cell i at x + i * pitch.
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(px(kDst, 10 + int32_t(i) * kPitch, 1), 0xFF000000u | uint32_t(c.cells[i] * kCellW)) << c.what;
    }
}

TEST_F(Number, OffsetsInSinglePrecision) {
    struct Case {
        const char* what;
        int32_t value, align, pitch;
        std::vector<int32_t> lefts;  // of the cells, relative to the character's position
    } cases[] = {
        {"centred, n = 2, pitch 5: -2.5 and 2.5 truncate to -2 and 2", 12, 1, 5, {-2, 2}},
        {"centred, n = 3, pitch 5", 123, 1, 5, {-5, 0, 5}},
        {"centred, n = 2, pitch -5", 12, 1, -5, {2, -2}},
        {"right, n = 3", 123, 0, 4, {-8, -4, 0}},
        {"left, n = 3", 123, -1, 4, {0, 4, 8}},
        {"any other alignment is right", 123, 7, 4, {-8, -4, 0}},
    };
    for (const auto& c : cases) {
        fxt::createSurf(kDst, 200, 4);
        p[3] = c.align, p[5] = c.pitch, p[6] = c.value;
        ASSERT_EQ(draw(), 1);
        const int32_t digits[] = {c.value / 100 % 10, c.value / 10 % 10, c.value % 10};
        const size_t first = 3 - c.lefts.size();
        for (size_t i = 0; i < c.lefts.size(); ++i)
            EXPECT_EQ(px(kDst, ch.x + c.lefts[i], 0), 0xFF000000u | uint32_t(digits[first + i] * kCellW))
                << c.what << " cell " << i;
    }
    // With pitch = the cell width, right aligned, the last digit covers the character's own place.
    fxt::createSurf(kDst, 200, 4);
    p[3] = 0, p[5] = kCellW, p[6] = 47;
    draw();
    EXPECT_EQ(px(kDst, ch.x, 0), 0xFF000000u | 14u);
    EXPECT_EQ(px(kDst, ch.x + 1, 0), 0xFF000000u | 15u);
    EXPECT_EQ(px(kDst, ch.x - 1, 0), 0xFF000000u | 9u);
    EXPECT_EQ(px(kDst, ch.x + 2, 0), 0u);
}

TEST_F(Number, OverlappingCellsDrawLeftToRight) {
    p[5] = 1, p[6] = 12;  // pitch 1 < width 2: the 2 covers the right half of the 1
    draw();
    EXPECT_EQ(px(kDst, ch.x - 1, 0), 0xFF000000u | 2u);
    // Drawn the other way round, this pixel would show 3, the right half of the 1.
    EXPECT_EQ(px(kDst, ch.x, 0), 0xFF000000u | 4u);
    EXPECT_EQ(px(kDst, ch.x + 1, 0), 0xFF000000u | 5u);
}

TEST_F(Number, ScaledRows) {
    // Horizontal 1.0 and vertical 2.0 takes the scaled kernel, over the caller's vertical extent.
    ch.scaleY = 2.0f;
    p[6] = 3;
    draw(0, 4);
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(px(kDst, ch.x, y), 0xFF000000u | 6u) << y;
    EXPECT_EQ(px(kDst, ch.x + 1, 3), 0xFF000000u | 7u);
    // Twice as wide: each offset and cell scaled with it.
    fxt::createSurf(kDst, 200, 4);
    ch.scaleX = 2.0f, ch.scaleY = 1.0f;
    p[6] = 12;
    draw();
    // The 2 covers four pixels, which show 4, 4, 5, 5. The 1 sits at offset -3, which doubles to
    // -6.
    EXPECT_EQ(px(kDst, ch.x, 0), 0xFF000000u | 4u);
    EXPECT_EQ(px(kDst, ch.x + 3, 0), 0xFF000000u | 5u);
    EXPECT_EQ(px(kDst, ch.x - 6, 0), 0xFF000000u | 2u);
    // Mirrored: read right to left, placed by the mirrored rule.
    fxt::createSurf(kDst, 200, 4);
    ch.scaleX = -1.0f;
    p[6] = 5;
    draw();
    // The left edge is x + (2 - 0) * -1 - 1 = x - 3, and reading starts at column 10 + 2 - 1 = 11.
    EXPECT_EQ(px(kDst, ch.x - 3, 0), 0xFF000000u | 11u);
    EXPECT_EQ(px(kDst, ch.x - 2, 0), 0xFF000000u | 10u);
}

TEST_F(Number, RecordRestoredWholeAndValuesSaturate) {
    ch.hotX = 3, ch.srcY = 0, ch.work[2] = 77;
    const CharRec before = ch;
    const struct {
        int32_t pitch, value, cellP8;
    } cases[] = {{INT32_MAX, 123, -1}, {INT32_MIN, -99, -1}, {5, 1, INT32_MAX}, {-7, INT32_MIN, 4}};
    for (const auto& c : cases) {
        p[5] = c.pitch, p[6] = c.value, p[7] = c.cellP8, p[3] = 1;
        EXPECT_EQ(draw(), 1);
        EXPECT_EQ(std::memcmp(&ch, &before, sizeof ch), 0);
        // INT32_MAX - 2 is the largest x for which ch.x + kCellW in drawWith does not overflow.
        ch.x = INT32_MAX - 2, ch.scaleX = -3.0f;
        EXPECT_EQ(draw(), 1);
        ch = before;
    }
    EXPECT_EQ(drawWith(nullptr), 0);
}

}  // namespace
