// Every draw-mode combination of the fast kernels against the reference, on random pixels,
// random rectangles reaching past every edge, and random clips, for each instruction set.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/blt_reference.h"
#include "fx_support.h"

namespace {

// Each case is drawn twice with equal arguments, once by the function under test into one surface
// and once by its Ref twin into a second surface that starts with the same bytes; afterwards the
// two must still be equal. So the target must be filled and copied before either draw. The cases
// come from fixed seeds, and the instruction set chosen by the fixture stays in force for the
// whole test.
constexpr int32_t kSrc = 1, kDst = 2, kDstRef = 3;

// in() includes both ends and needs lo <= hi. Each call advances one shared sequence, so adding,
// removing or reordering draws changes the cases after it.
struct Rng {
    std::mt19937 g;
    explicit Rng(uint32_t seed) : g(seed) {}
    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g); }
    uint32_t bits() { return g(); }
};

void fillRandom(Rng& r, int32_t n) {
    SurfRec* s = DXGLsurf(n);
    uint8_t* p = DXGLlock(n, 1);
    for (int32_t i = 0; i < s->width * s->height; ++i) {
        uint32_t v = r.bits();
        // Plenty of fully transparent and fully opaque pixels, as real pictures have.
        const int32_t k = r.in(0, 3);
        // A quarter of the pixels lose their top byte and a quarter get it set to 255; the other
        // half keep a random one.
        if (k == 0) v &= 0x00FFFFFF;
        if (k == 1) v |= 0xFF000000;
        std::memcpy(p + i * 4, &v, 4);
    }
}

void copySurface(int32_t from, int32_t to) {
    SurfRec* a = DXGLsurf(from);
    fxt::createSurf(to, a->width, a->height);
    std::memcpy(DXGLlock(to, 1), DXGLlock(from, 1), size_t(a->byteSize));
}

bool sameSurface(int32_t a, int32_t b) {
    return DXGLsurf(a)->byteSize == DXGLsurf(b)->byteSize &&
           std::memcmp(DXGLlock(a, 1), DXGLlock(b, 1), size_t(DXGLsurf(a)->byteSize)) == 0;
}

RECT randomRect(Rng& r, int32_t w, int32_t h, bool allowBackwards) {
    RECT rc{r.in(-8, w + 4), r.in(-8, h + 4), 0, 0};
    // With w = 40, left runs from -8 to 44 and the width from 0 to 52, or from -20 when right may
    // lie before left. Empty rectangles are part of the mix.
    rc.right = rc.left + r.in(allowBackwards ? -20 : 0, w + 12);
    rc.bottom = rc.top + r.in(allowBackwards ? -20 : 0, h + 12);
    return rc;
}

// Reads the bits of combo with values 2 to 32; 1 and 64 belong to runCase, for the key and the
// tone offsets.
CharRec randomChar(Rng& r, int combo) {
    CharRec c;
    const int32_t alphas[] = {-3, 0, 1, 127, 128, 254, 255, 256, 300};
    c.alpha = (combo & 32) ? r.in(-5, 300) : alphas[r.in(0, 8)];
    c.alphaMode = (combo >> 2) & 3;
    // About one case in eleven overrides the mode, which can put it outside 0 to 3.
    if (r.in(0, 10) == 0) c.alphaMode = r.in(-2, 6);
    c.drawFlags = (combo & 2) ? 0x10003 : 0x10001;
    c.tone = (combo & 16) ? r.in(-2, 254) : 255;
    c.toneColour = r.bits() & 0xFFFFFF;
    return c;
}

class Random : public ::testing::TestWithParam<blt::Isa> {
protected:
    void SetUp() override {
        fxt::resetState();
        blt::useIsa(GetParam());
    }
    void TearDown() override {
        // Puts the best set back, so later tests do not run on this parameter.
        blt::useIsa(blt::bestIsa());
        fxt::resetState();
    }
};

// ASSERT macros return from the function they stand in, so this one must be void, and the loops
// wrap it in ASSERT_NO_FATAL_FAILURE to stop at the first failing case.
void runCase(Rng& r, int combo, bool scaledDraw) {
    const int32_t sw = r.in(1, 40), sh = r.in(1, 12), dw = r.in(1, 40), dh = r.in(1, 12);
    fxt::createSurf(kSrc, sw, sh);
    fxt::createSurf(kDst, dw, dh);
    fillRandom(r, kSrc);
    fillRandom(r, kDst);
    copySurface(kDst, kDstRef);
    CharRec c = randomChar(r, combo);
    int32_t toneAdd[4];
    for (int32_t& t : toneAdd) t = (combo & 64) ? int32_t(r.bits()) : r.in(-300, 300);
    uint32_t key = 0xFFFFFF;
    if (combo & 1) {
        uint32_t v;
        // Taking the key from the source makes sure that at least one pixel equals it.
        std::memcpy(&v, DXGLlock(kSrc, 1) + 4 * r.in(0, sw * sh - 1), 4);
        key = v;
    }
    // Only scaled draws get a source rectangle that may run backwards; the target never does.
    const RECT sr = randomRect(r, sw, sh, scaledDraw);
    const RECT dr = randomRect(r, dw, dh, false);
    RECT clip = randomRect(r, dw, dh, false);
    const RECT* clipP = r.in(0, 4) == 0 ? nullptr : &clip;
    RECT bounds{0, 0, sw, sh};
    if (r.in(0, 2) == 0) bounds = randomRect(r, sw, sh, false);
    const RECT* boundsP = r.in(0, 4) == 0 ? nullptr : &bounds;
    int32_t a, b;
    if (scaledDraw) {
        a = BLTdrawScaled(
            fxt::bltCall(kDst, &dr, clipP, nullptr, kSrc, &sr, nullptr, nullptr, 0, nullptr, toneAdd, key, &c));
        b = BLTdrawScaledRef(
            fxt::bltCall(kDstRef, &dr, clipP, nullptr, kSrc, &sr, nullptr, nullptr, 0, nullptr, toneAdd, key, &c));
    } else {
        a = BLTdraw(fxt::bltCall(kDst, &dr, clipP, nullptr, kSrc, &sr, boundsP, nullptr, 0, nullptr, toneAdd, key, &c));
        b = BLTdrawRef(
            fxt::bltCall(kDstRef, &dr, clipP, nullptr, kSrc, &sr, boundsP, nullptr, 0, nullptr, toneAdd, key, &c));
    }
    ASSERT_EQ(a, b);
    ASSERT_TRUE(sameSurface(kDst, kDstRef))
        << "combo " << combo << (scaledDraw ? " scaled" : " plain") << " src " << sw << "x" << sh << " rect " << sr.left
        << "," << sr.top << "," << sr.right << "," << sr.bottom << " dst " << dr.left << "," << dr.top;
}

TEST_P(Random, PlainMatchesReference) {
    Rng r(1234);
    // The mask walks through all 128 bit patterns, each 46 or 47 times in 6000 cases.
    for (int i = 0; i < 6000; ++i) ASSERT_NO_FATAL_FAILURE(runCase(r, i & 127, false));
}

TEST_P(Random, ScaledMatchesReference) {
    Rng r(5678);
    for (int i = 0; i < 6000; ++i) ASSERT_NO_FATAL_FAILURE(runCase(r, i & 127, true));
}

TEST_P(Random, OneSurfaceOverlapsMatchReference) {
    Rng r(91);
    for (int i = 0; i < 4000; ++i) {
        const int32_t w = r.in(1, 80), h = r.in(1, 6);
        fxt::createSurf(kDst, w, h);
        fillRandom(r, kDst);
        copySurface(kDst, kDstRef);
        CharRec c = randomChar(r, i & 63);
        int32_t toneAdd[4] = {r.in(-50, 50), r.in(-50, 50), r.in(-50, 50), 0};
        const RECT sr = randomRect(r, w, h, (i & 1) != 0);
        // Source and target lie at most 40 columns and one row apart on the same surface, so a
        // kernel that overwrites pixels before reading them can give a different picture.
        const RECT dr{sr.left + r.in(-40, 40), sr.top + r.in(-1, 1), 0, 0};
        RECT dr2 = dr;
        dr2.right = dr.left + r.in(1, 2 * w);
        dr2.bottom = dr.top + r.in(1, 2 * h);
        const RECT clip{0, 0, w, h};
        if (i & 1) {
            BLTdrawScaled(fxt::bltCall(kDst, &dr2, &clip, nullptr, kDst, &sr, nullptr, nullptr, 0, nullptr, toneAdd,
                                       0xFFFFFF, &c));
            BLTdrawScaledRef(fxt::bltCall(kDstRef, &dr2, &clip, nullptr, kDstRef, &sr, nullptr, nullptr, 0, nullptr,
                                          toneAdd, 0xFFFFFF, &c));
        } else {
            BLTdraw(
                fxt::bltCall(kDst, &dr, &clip, nullptr, kDst, &sr, &clip, nullptr, 0, nullptr, toneAdd, 0xFFFFFF, &c));
            BLTdrawRef(fxt::bltCall(kDstRef, &dr, &clip, nullptr, kDstRef, &sr, &clip, nullptr, 0, nullptr, toneAdd,
                                    0xFFFFFF, &c));
        }
        ASSERT_TRUE(sameSurface(kDst, kDstRef)) << i;
    }
}

std::vector<blt::Isa> isas() {
    std::vector<blt::Isa> v{blt::Isa::Sse2};
    // Relies on the enumerators rising from Sse2 through Avx2 to Avx512; with Avx2 as the best,
    // the list is Sse2 and Avx2.
    if (blt::bestIsa() >= blt::Isa::Avx2) v.push_back(blt::Isa::Avx2);
    if (blt::bestIsa() >= blt::Isa::Avx512) v.push_back(blt::Isa::Avx512);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Isa, Random, ::testing::ValuesIn(isas()), [](const auto& p) {
    return p.param == blt::Isa::Avx512 ? "avx512" : p.param == blt::Isa::Avx2 ? "avx2" : "sse2";
});

}  // namespace
