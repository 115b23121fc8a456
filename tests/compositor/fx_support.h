#pragma once
// Pixels, random pictures and surface comparison for the effect kernels' tests.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "compositor/blt_fast.h"
#include "compositor/blt_fetch.h"
#include "graphics/surface.h"

namespace fxt {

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
    DXGLcreateSurf(n, w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setPx(n, x, y, 0xFF000000u | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF));
}

inline void copySurface(int32_t from, int32_t to) {
    SurfRec* a = DXGLsurf(from);
    DXGLcreateSurf(to, a->width, a->height, 0);
    for (int32_t y = 0; y < a->height; ++y)
        for (int32_t x = 0; x < a->width; ++x) setPx(to, x, y, px(from, x, y));
}

// A random case's surfaces: src (sw x sh) and dst (dw x dh) filled with random pixels, src
// first, and dst copied into ref (the reference's canvas) and before (what it held).
inline void randomCase(Rng& r, int32_t src, int32_t sw, int32_t sh, int32_t dst, int32_t dw, int32_t dh, int32_t ref,
                       int32_t before) {
    DXGLcreateSurf(src, sw, sh, 0);
    fillRandom(r, src);
    DXGLcreateSurf(dst, dw, dh, 0);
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
