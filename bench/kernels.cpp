// The compositing kernels on 800x600 pictures, beside pixman's OVER of the same pixels and a
// memcpy of the same bytes, in megapixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "graphics/graphics_state.h"
#include "graphics/surface.h"

namespace {

constexpr int32_t W = 800, H = 600, kSrc = 1, kDst = 2, kSprite = 3;

// Random colours and a uniformly random alpha: few runs a kernel could skip.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    DXGLresetState();
    DXGLcreateSurf(kSrc, W, H, 0);
    DXGLcreateSurf(kDst, W, H, 0);
    std::mt19937 g(42);
    for (int32_t n : {kSrc, kDst}) {
        uint32_t* p = reinterpret_cast<uint32_t*>(DXGLlock(n, 1));
        for (int32_t i = 0; i < W * H; ++i) p[i] = g();
    }
    // A sprite as pictures are: an opaque body in a transparent frame, soft edges between.
    DXGLcreateSurf(kSprite, W, H, 0);
    uint32_t* p = reinterpret_cast<uint32_t*>(DXGLlock(kSprite, 1));
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t dx = x - W / 2, dy = y - H / 2;
            const int32_t r = (dx * dx) / 400 + (dy * dy) / 225;  // 0 at the centre, 400 at the ellipse's edge
            const uint32_t a = r < 380 ? 255u : r < 420 ? uint32_t((420 - r) * 255 / 40) : 0u;
            const uint32_t c = g() & 0xFFFFFF;
            // Stored premultiplied, so that pixman's OVER and the kernel see the same picture.
            const uint32_t pr = ((c >> 16 & 0xFF) * a / 255) << 16 | ((c >> 8 & 0xFF) * a / 255) << 8 | ((c & 0xFF) * a / 255);
            p[y * W + x] = a << 24 | pr;
        }
    }
}

void rate(benchmark::State& state, int64_t pixels) {
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void draw(benchmark::State& state, CharRec c, uint32_t key, bool scaled, int32_t src = kSrc) {
    setUp();
    blt::useIsa(state.range(0) ? blt::bestIsa() : blt::Isa::Sse2);
    int32_t toneAdd[4] = {};
    const RECT clip{0, 0, W, H}, full{0, 0, W, H};
    const RECT srcScaled{0, 0, W * 3 / 4, H * 3 / 4};  // enlarged by 4/3 onto the whole page
    gCurDrawChar = &c;
    for (auto _ : state) {
        if (scaled)
            BLTdrawScaled(kDst, &full, &clip, nullptr, src, &srcScaled, nullptr, nullptr, 0, 0, 0, nullptr, toneAdd, 0, key);
        else
            BLTdraw(kDst, &full, &clip, nullptr, src, &full, &full, nullptr, 0, 0, 0, nullptr, toneAdd, 0, key);
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
    blt::useIsa(blt::bestIsa());
}

CharRec perPixelAlpha() {
    CharRec c;
    c.drawFlags = 0x10001;  // per-pixel alpha, mode 0
    return c;
}

void BM_BltAlpha(benchmark::State& state) { draw(state, perPixelAlpha(), 0xFFFFFF, false); }
void BM_BltColourKey(benchmark::State& state) {
    CharRec c;  // the copy settings with a key: every pixel is compared, matches are skipped
    uint32_t key;
    setUp();
    std::memcpy(&key, DXGLlock(kSrc, 1) + 4 * 1234, 4);
    draw(state, c, key, false);
}
void BM_BltScaled(benchmark::State& state) { draw(state, perPixelAlpha(), 0xFFFFFF, true); }

void BM_BltAlphaSprite(benchmark::State& state) { draw(state, perPixelAlpha(), 0xFFFFFF, false, kSprite); }

void pixmanOver(benchmark::State& state, int32_t from) {
    setUp();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(from, 1)), W * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}
void BM_PixmanOver(benchmark::State& state) { pixmanOver(state, kSrc); }
void BM_PixmanOverSprite(benchmark::State& state) { pixmanOver(state, kSprite); }

void BM_Memcpy(benchmark::State& state) {
    setUp();
    const uint8_t* s = DXGLlock(kSrc, 1);
    uint8_t* d = DXGLlock(kDst, 1);
    for (auto _ : state) {
        std::memcpy(d, s, size_t(W) * H * 4);
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

// Argument: 0 the SSE2 loops, 1 the best the processor has.
BENCHMARK(BM_BltAlpha)->Arg(0)->Arg(1);
BENCHMARK(BM_BltColourKey)->Arg(0)->Arg(1);
BENCHMARK(BM_BltScaled)->Arg(0)->Arg(1);
BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_BltAlphaSprite)->Arg(0)->Arg(1);
BENCHMARK(BM_PixmanOverSprite);
BENCHMARK(BM_Memcpy);

}  // namespace
