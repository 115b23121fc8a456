// Effects 15 and 20: instances through the plain or the scaled kernel with the character
// put back, and the mosaic's cells, key test and random picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "compositor/blt.h"
#include "fx_support.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"

namespace {

using fxt::px;

class FxMulti : public ::testing::Test {
protected:
    void SetUp() override {
        fxt::resetState();
        tables_ = {};
        ch_ = CharRec{};
        ch_.alpha = 255;
        ch_.tone = 255;
        ch_.srcW = 4;
        ch_.srcH = 4;
        ch_.hotX = 1;
        ch_.hotY = 2;
        fxt::fillPlaces(1, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) fxt::setPx(1, x, y, px(1, x, y) | 0xFF000000u);
        fxt::createSurf(2, 32, 32);
    }
    void TearDown() override { fxt::resetState(); }
    void records(std::initializer_list<std::array<float, 8>> rs) {
        uint8_t* b = tables_.replace(2, uint32_t(rs.size() * 44));
        for (const auto& r : rs) {
            const int32_t flag = int32_t(r[0]);
            std::memcpy(b, &flag, 4);
            std::memcpy(b + 4, &r[1], 28);
            b += 44;
        }
    }
    int32_t draw(int32_t first, int32_t count) { return drawWith(&ch_, first, count); }
    int32_t drawWith(CharRec* chr, int32_t first, int32_t count) {
        const int32_t f[4] = {255, 255, 255, 255}, g[4] = {}, zero[4] = {};
        int32_t p[19] = {0, 2, first, count};
        const RECT sr{0, 0, 4, 4}, clip{0, 0, 32, 32}, bounds{0, 0, 4, 4}, unused{0, 0, 0, 0};
        return BLTfxMultiWith(fxt::told(
            fxt::bltCall(2, &unused, &clip, g, 1, &sr, &bounds, f, 0, p + 1, zero, 0xFFFFFF, chr), tables_.at(p[1])));
    }
    CharRec ch_;
    fxt::Tables tables_;
};

TEST_F(FxMulti, PlainAndScaledInstancesAndTheRecordPutBack) {
    records({{0, 10.7f, 3.2f, 5, 6, 1, 1, 1},
             {-1, 0, 0, 0, 0, 1, 1, 1},
             {0, 20, 20, 0, 0, 2, 1, 3},
             {0, 2, 20, 0, 0, -1, 1, 1},
             {0, std::numeric_limits<float>::infinity(), 0, 0, 0, 1, 1, 1}});
    const CharRec before = ch_;
    EXPECT_EQ(draw(0, 5), 1);
    EXPECT_EQ(std::memcmp(&before, &ch_, sizeof ch_), 0);
    // Instance 0 at (10 - 1, 3 - 2) at its own size.
    EXPECT_EQ(px(2, 9, 1), px(1, 0, 0));
    EXPECT_EQ(px(2, 12, 4), px(1, 3, 3));
    EXPECT_EQ(px(2, 13, 4), 0u);
    // Instance 2 twice as wide at (20 - 1 * 2, 20 - 2): eight columns.
    EXPECT_EQ(px(2, 18, 18), px(1, 0, 0));
    EXPECT_EQ(px(2, 19, 18), px(1, 0, 0));
    EXPECT_EQ(px(2, 25, 21), px(1, 3, 3));
    EXPECT_EQ(px(2, 26, 21), 0u);
    // The negative scale draws nothing.
    for (int y = 18; y < 24; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(px(2, x, y), 0u);
}

TEST_F(FxMulti, RecordsOutsideTheTableAreNotRead) {
    records({{0, 5, 5, 0, 0, 1, 1, 1}});
    for (auto [first, count] : {std::pair{1, 3}, {-3, 3}, {0, 0}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}) {
        EXPECT_EQ(draw(first, count), 1);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_EQ(px(2, x, y), 0u) << first;
    }
    EXPECT_EQ(draw(-1, 2), 1);
    EXPECT_EQ(px(2, 4, 3), px(1, 0, 0));
    EXPECT_EQ(drawWith(nullptr, 0, 1), 0);
}

class FxMosaic : public FxMulti {
protected:
    int32_t mosaic(int32_t keySurf, int32_t sampled, const int32_t (&p)[13], uint32_t key = 0xFFFFFF) {
        int32_t q[19] = {};
        std::memcpy(q, p, sizeof p);
        q[0] = sampled;
        const RECT clip{0, 0, 32, 32};
        const int32_t zero[4] = {};
        return BLTfxMosaic(
            fxt::bltCall(2, nullptr, &clip, zero, keySurf, nullptr, nullptr, zero, sampled, q + 1, zero, key, &ch_));
    }
};

TEST_F(FxMosaic, OneSamplePerCellPixelates) {
    fxt::fillPlaces(3, 16, 16);
    ch_.x = 4;
    ch_.y = 6;
    ch_.srcX = 0;
    ch_.srcY = 0;
    ch_.srcW = 8;
    ch_.srcH = 8;
    fxt::fillRect(2, nullptr, 0x12345678);
    SYSseedRandom(5);
    const uint32_t before = gPlatform.randState;
    // Cells of 4: phase r = (0 - 2) mod 4 = -2, so ox = -2 + 2 = 0.
    EXPECT_EQ(mosaic(0, 3, {0, 0, 0, 4, 4, 1, 0, 0, 0, 1, 1, 1, 1}), 1);
    // Grid point (4, 4) fills destination (4 + 4 - 2, 6 + 4 - 2) .. +4 with the sample there.
    for (int y = 8; y < 12; ++y)
        for (int x = 6; x < 10; ++x) EXPECT_EQ(px(2, x, y), px(3, 4, 4));
    EXPECT_EQ(px(2, 2, 4), px(3, 0, 0));  // grid point (0, 0), cell from (2, 4)
    EXPECT_EQ(px(2, 1, 4), 0x12345678u);
    // (8 - 0 + 2 + 3) / 4 + 1 = 4 grid points each way, every cell one random number.
    SYSseedRandom(5);
    for (int i = 0; i < 16; ++i) SYSrandom(1);
    const uint32_t after = gPlatform.randState;
    SYSseedRandom(5);
    EXPECT_EQ(mosaic(0, 3, {0, 0, 0, 4, 4, 1, 0, 0, 0, 1, 1, 1, 1}), 1);
    EXPECT_EQ(gPlatform.randState, after);
    EXPECT_NE(before, after);
}

TEST_F(FxMosaic, BorderCellsFollowP5WithAKeySurface) {
    fxt::fillPlaces(3, 16, 16);
    fxt::createSurf(4, 16, 16);
    fxt::fillRect(4, nullptr, 0xFF000000);
    fxt::setPx(4, 4, 4, 0xFFFF00FF);  // the key at grid point (4, 4)
    ch_.srcW = ch_.srcH = 8;
    ch_.x = ch_.y = 8;
    for (int32_t p5 : {0, 1}) {
        fxt::fillRect(2, nullptr, 0x12345678);
        EXPECT_EQ(mosaic(4, 3, {0, 0, 0, 4, 4, p5, 0, 0, 0, 1, 1, 1, 1}, 0xFFFF00FF), 1);
        EXPECT_EQ(px(2, 8 + 0 - 2, 8 + 0 - 2), px(3, 0, 0));      // inside, no key
        EXPECT_EQ(px(2, 8 + 4 - 2, 8 + 4 - 2), 0x12345678u);      // inside, key
        const uint32_t border = px(2, 8 + 8 - 2, 8 + 0 - 2);      // grid point x 8 is outside
        EXPECT_EQ(border, p5 ? px(3, 7, 0) : 0x12345678u) << p5;  // sample clamped into the source
    }
}

TEST_F(FxMosaic, RandomPickAmongRetainedSamplesSkipsTheSkipColour) {
    fxt::createSurf(3, 8, 8);
    fxt::fillRect(3, nullptr, 0xFF0000FF);
    fxt::setPx(3, 1, 1, 0xFF00FF00);
    ch_.srcW = ch_.srcH = 4;
    fxt::fillRect(2, nullptr, 0);
    // One cell of 4 at grid point 2 samples 4 x 4 from (0, 0); everything but one pixel is
    // the skip colour, so that pixel is picked.
    EXPECT_EQ(mosaic(0, 3, {0, 2, 2, 4, 4, 0, int32_t(0xFF0000FF), -2, -2, 4, 4, 1, 1}), 1);
    EXPECT_EQ(px(2, 0, 0), 0xFF00FF00u);
    // All skipped: the cell is left alone.
    fxt::setPx(3, 1, 1, 0xFF0000FF);
    fxt::fillRect(2, nullptr, 0);
    EXPECT_EQ(mosaic(0, 3, {0, 2, 2, 4, 4, 0, int32_t(0xFF0000FF), -2, -2, 4, 4, 1, 1}), 1);
    EXPECT_EQ(px(2, 0, 0), 0u);
}

// The mosaic cell by cell as it is defined, every sample position visited, with no bound.
void mosaicReference(const CharRec& c, int32_t keySurf, int32_t sampled, const RECT& clip, const int32_t* p,
                     uint32_t key) {
    const SurfRec* d = DXGLsurf(2);
    const SurfRec* sm = DXGLsurf(sampled);
    const SurfRec* ks = DXGLsurf(keySurf);
    const int64_t cw = p[2], ch = p[3], hw = cw / 2, hh = ch / 2;
    const int64_t rx = (p[0] - hw) % cw, ry = (p[1] - hh) % ch;
    const int64_t ox = rx > 0 ? rx - hw : rx + hw, oy = ry > 0 ? ry - hh : ry + hh;
    const int64_t al = std::max<int64_t>(clip.left, 0), at = std::max<int64_t>(clip.top, 0);
    const int64_t ar = std::min<int64_t>(clip.right, d->width), ab = std::min<int64_t>(clip.bottom, d->height);
    const bool onDst = sampled == 2;
    const int64_t sl = onDst ? al : std::max<int64_t>(c.srcX, 0), st = onDst ? at : std::max<int64_t>(c.srcY, 0);
    const int64_t sr = onDst ? ar : std::min<int64_t>(int64_t(c.srcX) + c.srcW, sm->width);
    const int64_t sb = onDst ? ab : std::min<int64_t>(int64_t(c.srcY) + c.srcH, sm->height);
    if (sr <= sl || sb <= st) return;  // nothing to sample
    const int64_t xEnd = c.srcX + ox + cw * ((c.srcW - ox + hw + cw - 1) / cw + 1);
    const int64_t yEnd = c.srcY + oy + ch * ((c.srcH - oy + hh + ch - 1) / ch + 1);
    for (int64_t gy = c.srcY + oy; gy < yEnd; gy += ch)
        for (int64_t gx = c.srcX + ox; gx < xEnd; gx += cw) {
            const bool inside = gx >= c.srcX && gx < c.srcX + c.srcW && gy >= c.srcY && gy < c.srcY + c.srcH;
            if (ks && (inside || p[4] < 0)) {
                const bool onKey = gx >= 0 && gy >= 0 && gx < ks->width && gy < ks->height;
                if (onKey && px(keySurf, int32_t(gx), int32_t(gy)) == key) continue;
            } else if (ks && p[4] == 0) {
                continue;
            }
            const int64_t ax = (onDst ? gx - c.srcX + c.x : gx) + p[6];
            const int64_t ay = (onDst ? gy - c.srcY + c.y : gy) + p[7];
            std::vector<uint32_t> kept;
            for (int64_t v = 0; v < p[9] && kept.size() < 256; v += p[11])
                for (int64_t u = 0; u < p[8] && kept.size() < 256; u += p[10]) {
                    const int64_t x = std::clamp(ax + u, sl, sr - 1), y = std::clamp(ay + v, st, sb - 1);
                    const uint32_t v32 = px(sampled, int32_t(x), int32_t(y));
                    if (v32 != uint32_t(p[5])) kept.push_back(v32);
                }
            if (kept.empty()) continue;
            const uint32_t colour = kept[SYSrandom(uint32_t(kept.size()))];
            const int64_t left = gx - c.srcX + c.x - hw, top = gy - c.srcY + c.y - hh;
            for (int64_t y = std::max(top, at); y < std::min(top + ch, ab); ++y)
                for (int64_t x = std::max(left, al); x < std::min(left + cw, ar); ++x)
                    fxt::setPx(2, int32_t(x), int32_t(y), colour);
        }
}

// A surface of few colours, so that the skip colour is common.
void fillFew(fxt::Rng& r, int32_t n, int32_t w, int32_t h) {
    fxt::createSurf(n, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) fxt::setPx(n, x, y, 0xFF000000u | uint32_t(r.in(0, 2)));
}

TEST_F(FxMosaic, MatchesTheCellByCellDefinitionOnRandomCases) {
    // Sample areas up to far larger than the source, placed anywhere, on any of the surfaces.
    fxt::Rng r(41);
    const RECT clip{0, 0, 32, 32};
    for (int round = 0; round < 600; ++round) {
        fillFew(r, 3, r.in(1, 12), r.in(1, 12));
        fillFew(r, 4, 16, 16);
        fillFew(r, 2, 32, 32);
        fxt::copySurface(2, 5);
        int32_t p[13] = {};
        p[1] = r.in(-9, 9), p[2] = r.in(-9, 9), p[3] = r.in(1, 7), p[4] = r.in(1, 7), p[5] = r.in(-1, 1);
        p[6] = int32_t(0xFF000000u | uint32_t(r.in(0, 2)));
        p[7] = r.in(-30, 30), p[8] = r.in(-30, 30);
        p[9] = r.in(0, 2) ? r.in(1, 6) : r.in(1, 80), p[10] = r.in(0, 2) ? r.in(1, 6) : r.in(1, 80);
        p[11] = r.in(1, 4), p[12] = r.in(1, 4);
        ch_.srcX = r.in(-4, 6), ch_.srcY = r.in(-4, 6), ch_.srcW = r.in(1, 20), ch_.srcH = r.in(1, 20);
        ch_.x = r.in(-8, 30), ch_.y = r.in(-8, 30);
        // The key on its own surface, none, or the destination itself.
        const int32_t keys[] = {4, 0, 2};
        const int32_t keySurf = keys[r.in(0, 2)], sampled = r.in(0, 2) ? 3 : 2;
        const uint32_t key = 0xFF000000u | uint32_t(r.in(0, 2));
        const uint32_t seed = r.bits();
        SYSseedRandom(seed);
        // The reference draws on a copy: its own surface 2 is the copy's.
        EXPECT_EQ(mosaic(keySurf, sampled, p, key), 1);
        const uint32_t state = gPlatform.randState;
        fxt::copySurface(2, 6);
        fxt::copySurface(5, 2);
        SYSseedRandom(seed);
        mosaicReference(ch_, keySurf, sampled, clip, p + 1, key);
        ASSERT_EQ(fxt::firstDifference(2, 6), -1) << "round " << round;
        ASSERT_EQ(gPlatform.randState, state) << "round " << round;
    }
}

TEST_F(FxMosaic, ASkipColourAnywhereInAPlainGridIsLeftOut) {
    // Cells of 4 sampling 4 columns by 1 to 5 rows of distinct colours, the skip colour at each
    // place of the first cell's samples in turn: every cell as the definition picks.
    const RECT clip{0, 0, 32, 32};
    ch_.srcX = ch_.srcY = 0, ch_.srcW = ch_.srcH = 16, ch_.x = ch_.y = 4;
    for (int32_t rows = 1; rows <= 5; ++rows)
        for (int32_t at = 0; at < 4 * rows; ++at) {
            fxt::createSurf(3, 16, 16);
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x) fxt::setPx(3, x, y, 0xFF000000u | uint32_t(y * 16 + x));
            fxt::fillRect(2, nullptr, 0);
            fxt::copySurface(2, 5);
            const uint32_t skip = 0xFF000000u | uint32_t(at / 4 * 16 + at % 4);
            const int32_t p[13] = {0, 2, 2, 4, 4, 0, int32_t(skip), -2, -2, 4, rows, 1, 1};
            const uint32_t seed = uint32_t(rows * 100 + at);
            SYSseedRandom(seed);
            EXPECT_EQ(mosaic(0, 3, p), 1);
            const uint32_t state = gPlatform.randState;
            fxt::copySurface(2, 6);
            fxt::copySurface(5, 2);
            SYSseedRandom(seed);
            mosaicReference(ch_, 0, 3, clip, p + 1, 0xFFFFFF);
            ASSERT_EQ(fxt::firstDifference(2, 6), -1) << rows << " rows, skip at " << at;
            ASSERT_EQ(gPlatform.randState, state) << rows << " rows, skip at " << at;
        }
}

TEST_F(FxMosaic, AGridFarBeyondTheSurfacesStillFillsEveryCellShown) {
    // A character of the largest size in one-pixel cells: the cells on the destination are all
    // filled, however many lie beyond it.
    fxt::createSurf(3, 4, 4);
    fxt::fillRect(3, nullptr, 0xFF00FF00);
    for (const int32_t at : {0, -1000, -(1 << 30)}) {
        ch_.srcX = ch_.srcY = 0;
        ch_.srcW = ch_.srcH = std::numeric_limits<int32_t>::max();
        ch_.x = ch_.y = at;
        fxt::fillRect(2, nullptr, 0);
        EXPECT_EQ(mosaic(0, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1}), 1);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(px(2, x, y), 0xFF00FF00u) << at << ": " << x << "," << y;
    }
}

TEST_F(FxMosaic, ASampleAreaFarLargerThanTheSourceCostsNoMoreThanTheSource) {
    // The largest sample area in steps of one over a source of one colour: every position
    // beyond the source reads its edge again. All skipped, no cell is filled and no random
    // number drawn; otherwise every cell takes that colour.
    fxt::createSurf(3, 8, 8);
    fxt::fillRect(3, nullptr, 0xFF0000FF);
    ch_.srcW = ch_.srcH = 8;
    const int32_t big = std::numeric_limits<int32_t>::max();
    for (const int32_t off : {0, -big, 1000}) {
        fxt::fillRect(2, nullptr, 0);
        SYSseedRandom(9);
        const uint32_t seeded = gPlatform.randState;
        EXPECT_EQ(mosaic(0, 3, {0, 0, 0, 2, 2, 1, int32_t(0xFF0000FF), off, off, big, big, 1, 1}), 1);
        EXPECT_EQ(gPlatform.randState, seeded);
        EXPECT_EQ(px(2, 3, 3), 0u);
        EXPECT_EQ(mosaic(0, 3, {0, 0, 0, 2, 2, 1, 0, off, off, big, big, 1, 1}), 1);
        EXPECT_EQ(px(2, 3, 3), 0xFF0000FFu);
    }
}

TEST_F(FxMosaic, AbsurdValuesEndAndStayInside) {
    fxt::fillPlaces(3, 16, 16);
    fxt::Rng r(20);
    const int32_t odd[] = {INT32_MIN, INT32_MAX, 0, 1, -1, 1 << 20, -(1 << 20)};
    for (int n = 0; n < 200; ++n) {
        int32_t p[13];
        for (auto& v : p) v = r.in(0, 2) ? r.in(-20, 20) : odd[r.in(0, 6)];
        ch_.srcX = r.in(-10, 10);
        ch_.srcY = r.in(-10, 10);
        ch_.srcW = r.in(0, 3) ? r.in(0, 40) : odd[r.in(0, 6)];
        ch_.srcH = r.in(0, 3) ? r.in(0, 40) : odd[r.in(0, 6)];
        ch_.x = r.in(-10, 40);
        ch_.y = r.in(-10, 40);
        EXPECT_EQ(mosaic(r.in(0, 1) ? 3 : 0, r.in(0, 1) ? 3 : 2, p), 1);
    }
}

}  // namespace
