#pragma once
// Surfaces, tables, pixels, random pictures and surface comparison for the effect kernels'
// tests. Everything here is the compositor's own or the test's: the kernels are drawn as the
// rooms above call them, with no room above made to hold anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <utility>

#include "compositor/blt.h"
#include "compositor/blt_call.h"
#include "compositor/blt_fast.h"
#include "compositor/blt_fetch.h"
#include "compositor/compositor_state.h"
#include "compositor/ext_prm.h"
#include "compositor/rect.h"
#include "compositor/surface_record.h"

namespace fxt {

// The settings record of the plain copies.
inline CharRec plainChar = BLTplainCopyChar();

// One kernel call from its fields in order, drawing chr (none when null) with no table; the
// text-quality word is the one the text room sets while text is drawn at normal size.
inline BltCall bltCall(int32_t dstSurf, const RECT* dstRect, const RECT* dstClip, const int32_t* dstFactors,
                       int32_t srcSurf, const RECT* srcRect, const RECT* srcBounds, const int32_t* srcFactors,
                       int32_t fxSurf, const int32_t* fxParams, const int32_t* toneAdd, uint32_t colourKey,
                       CharRec* chr, int32_t textQuality = 0) {
    BltCall c;
    c.dstSurf = dstSurf, c.dstRect = dstRect, c.dstClip = dstClip, c.dstFactors = dstFactors;
    c.srcSurf = srcSurf, c.srcRect = srcRect, c.srcBounds = srcBounds, c.srcFactors = srcFactors;
    c.fxSurf = fxSurf, c.fxParams = fxParams, c.toneAdd = toneAdd, c.colourKey = colourKey;
    c.chr = chr, c.textQuality = textQuality;
    return c;
}
// The call told a table's bytes, as the draw-mode table's entries tell it.
inline BltCall told(BltCall c, std::span<const uint8_t> table) {
    c.table = table;
    return c;
}

// Slot n holds a plain surface of w x h zeroed pixels, the record the graphics room puts in a
// slot it creates; 0 when n or the size is refused.
inline int32_t createSurf(int32_t n, int32_t w, int32_t h) {
    if (!DXGLinRange(n)) return 0;
    gCompositorState.surfTable[size_t(n)] = DXGLcreateSurfRec(w, h, 0);
    return gCompositorState.surfTable[size_t(n)] ? 1 : 0;
}

inline void freeSurf(int32_t n) {
    if (DXGLinRange(n)) gCompositorState.surfTable[size_t(n)].reset();
}

// Every pixel of rect (the whole surface when null), cut to the surface, set to colour; 0 for
// an empty or unusable slot.
inline int32_t fillRect(int32_t n, const RECT* rect, uint32_t colour) {
    SurfRec* r = DXGLsurf(n);
    if (!r || !DXGLisSurfValid(n)) return 0;
    RECT a = rect ? *rect : RECT{0, 0, r->width, r->height};
    a.left = std::max(a.left, 0), a.top = std::max(a.top, 0);
    a.right = std::min(a.right, r->width), a.bottom = std::min(a.bottom, r->height);
    uint8_t* p = DXGLlockRec(r, 1);
    if (!p) return 0;
    for (int32_t y = a.top; y < a.bottom; ++y)
        for (int32_t x = a.left; x < a.right; ++x) std::memcpy(p + int64_t(y) * r->pitch + int64_t(x) * 4, &colour, 4);
    return 1;
}

// The kernels' start state: no surfaces, no parameter blocks claimed.
inline void resetState() { BLTresetState(); }

// The kernel of effect k among those that read no table, as the draw-mode table holds it; null
// for any other number.
inline BltKernel effectKernel(int32_t k) {
    switch (k) {
        case 0: return &BLTfxFill;
        case 1: return &BLTfxWave;
        case 2: return &BLTfxMask;
        case 3: return &BLTfxRotate;
        case 6: return &BLTfxLine;
        case 17: return &BLTfxHalf;
        case 20: return &BLTfxMosaic;
        case 23: return &BLTfxBlur;
        case 29: return &BLTfxNumber;
        case 34: return &BLTfxMaskBand;
        case 35: return &BLTfxMaskOffset;
        default: return nullptr;
    }
}

// Numbered table blocks as a test keeps them. A kernel is told the bytes of one, never its
// number, as the draw-mode table's entries tell it.
class Tables {
public:
    // A zero-filled block of size bytes in place of block n's; null (and block n empty) for
    // size 0 or n outside 0-31.
    uint8_t* replace(int32_t n, uint32_t size) {
        if (n < 0 || n >= kCount) return nullptr;
        auto& b = blocks_[size_t(n)];
        b.data.reset(size ? new uint8_t[size]() : nullptr);
        b.size = size;
        return b.data.get();
    }
    // The bytes of block n: none for an empty block or a number outside 0-31.
    std::span<const uint8_t> at(int32_t n) const {
        if (n < 0 || n >= kCount || !blocks_[size_t(n)].data) return {};
        return std::span<const uint8_t>(blocks_[size_t(n)].data.get(), blocks_[size_t(n)].size);
    }
    std::span<const uint8_t> bytes(int32_t n) const { return at(n); }

private:
    static constexpr int32_t kCount = 32;
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        uint32_t size = 0;
    };
    std::array<Block, kCount> blocks_;
};

inline uint32_t px(int32_t n, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, 4);
    return v;
}
inline void setPx(int32_t n, int32_t x, int32_t y, uint32_t v) {
    std::memcpy(DXGLlock(n, 1) + y * DXGLsurf(n)->pitch + x * 4, &v, 4);
}

struct Rng {
    std::mt19937 g;
    explicit Rng(uint32_t seed) : g(seed) {}
    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g); }
    uint32_t bits() { return g(); }
};

// Random pixels with plenty of fully transparent and fully opaque ones, as pictures have.
inline void fillRandom(Rng& r, int32_t n) {
    SurfRec* s = DXGLsurf(n);
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) {
            uint32_t v = r.bits();
            const int32_t k = r.in(0, 3);
            if (k == 0) v &= 0x00FFFFFF;
            if (k == 1) v |= 0xFF000000;
            setPx(n, x, y, v);
        }
}

// A surface whose pixel (x, y) is 0xFF000000 | y << 8 | x: every pixel names its own place.
inline void fillPlaces(int32_t n, int32_t w, int32_t h) {
    createSurf(n, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setPx(n, x, y, 0xFF000000u | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF));
}

inline void copySurface(int32_t from, int32_t to) {
    SurfRec* a = DXGLsurf(from);
    createSurf(to, a->width, a->height);
    for (int32_t y = 0; y < a->height; ++y)
        for (int32_t x = 0; x < a->width; ++x) setPx(to, x, y, px(from, x, y));
}

// A random case's surfaces: src (sw x sh) and dst (dw x dh) filled with random pixels, src
// first, and dst copied into ref (the reference's canvas) and before (what it held).
inline void randomCase(Rng& r, int32_t src, int32_t sw, int32_t sh, int32_t dst, int32_t dw, int32_t dh, int32_t ref,
                       int32_t before) {
    createSurf(src, sw, sh);
    fillRandom(r, src);
    createSurf(dst, dw, dh);
    fillRandom(r, dst);
    copySurface(dst, ref);
    copySurface(dst, before);
}

// The first pixel where a and b differ, or -1 when they are the same.
inline int64_t firstDifference(int32_t a, int32_t b) {
    SurfRec* s = DXGLsurf(a);
    SurfRec* t = DXGLsurf(b);
    if (s->width != t->width || s->height != t->height) return 0;
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x)
            if (px(a, x, y) != px(b, x, y)) return int64_t(y) * s->width + x;
    return -1;
}

// body(isa) once on each instruction set, stopping at a fatal failure; the processor's best
// set is put back either way, so that a failed test does not pin it for the tests after.
template <class F>
void forEachIsa(F&& body) {
    for (const blt::Isa isa : {blt::Isa::Sse2, blt::Isa::Avx2, blt::Isa::Avx512}) {
        if (isa > blt::bestIsa()) break;
        blt::useIsa(isa);
        body(isa);
        if (::testing::Test::HasFatalFailure()) break;
    }
    blt::useIsa(blt::bestIsa());
}

// Each instruction set and, on AVX2, each way of reading looked-up pixels; useWay pins one,
// and a WayGuard puts the run's own choices back when it ends, a failed test's too.
inline constexpr int kWayCount = 3;
inline constexpr std::pair<blt::Isa, blt::Fetch> kWays[kWayCount] = {
    {blt::Isa::Sse2, blt::Fetch::Loads}, {blt::Isa::Avx2, blt::Fetch::Loads}, {blt::Isa::Avx2, blt::Fetch::Gather}};
inline void useWay(int k) {
    blt::useIsa(kWays[k].first);
    blt::useFetch(kWays[k].second);
}
struct WayGuard {
    WayGuard() = default;
    WayGuard(const WayGuard&) = delete;
    WayGuard& operator=(const WayGuard&) = delete;
    ~WayGuard() {
        blt::useIsa(blt::bestIsa());
        blt::useFetch(std::nullopt);
    }
};

// body(isa, fetch) once on each way, stopping at a fatal failure.
template <class F>
void forEachWay(F&& body) {
    const WayGuard guard;
    for (int k = 0; k < kWayCount; ++k) {
        useWay(k);
        body(kWays[k].first, kWays[k].second);
        if (::testing::Test::HasFatalFailure()) break;
    }
}

}  // namespace fxt
