// The compositing kernels on 800x600 pictures, beside pixman's OVER of the same pixels and a
// memcpy of the same bytes, in megapixels per second; and the effect kernels (grid warp, raster
// table, blur, number display) each beside the peer that does comparable work.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "compositor/blt_fast.h"
#include "graphics/graphics_state.h"
#include "graphics/grid_tables.h"
#include "graphics/surface.h"
#include "platform/system/random.h"
#include "script/data_table_pool.h"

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
            const uint32_t pr =
                ((c >> 16 & 0xFF) * a / 255) << 16 | ((c >> 8 & 0xFF) * a / 255) << 8 | ((c & 0xFF) * a / 255);
            p[y * W + x] = a << 24 | pr;
        }
    }
}

void rate(benchmark::State& state, int64_t pixels) {
    state.counters["Mpx/s"] =
        benchmark::Counter(double(pixels) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One kernel call of the benchmarks, drawing character c.
BltCall callOf(int32_t dstSurf, const RECT* dstRect, const RECT* dstClip, const int32_t* dstFactors, int32_t srcSurf,
               const RECT* srcRect, const RECT* srcBounds, const int32_t* srcFactors, int32_t fxSurf,
               const int32_t* fxParams, const int32_t* toneAdd, uint32_t colourKey, CharRec* c) {
    BltCall call;
    call.dstSurf = dstSurf, call.dstRect = dstRect, call.dstClip = dstClip, call.dstFactors = dstFactors;
    call.srcSurf = srcSurf, call.srcRect = srcRect, call.srcBounds = srcBounds, call.srcFactors = srcFactors;
    call.fxSurf = fxSurf, call.fxParams = fxParams, call.toneAdd = toneAdd, call.colourKey = colourKey, call.chr = c;
    return call;
}

void draw(benchmark::State& state, CharRec c, uint32_t key, bool scaled, int32_t src = kSrc) {
    setUp();
    blt::useIsa(blt::Isa(state.range(0)));
    state.SetLabel(blt::isaName(blt::currentIsa()));
    int32_t toneAdd[4] = {};
    const RECT clip{0, 0, W, H}, full{0, 0, W, H};
    const RECT srcScaled{0, 0, W * 3 / 4, H * 3 / 4};  // enlarged by 4/3 onto the whole page
    for (auto _ : state) {
        if (scaled)
            BLTdrawScaled(
                callOf(kDst, &full, &clip, nullptr, src, &srcScaled, nullptr, nullptr, 0, nullptr, toneAdd, key, &c));
        else BLTdraw(callOf(kDst, &full, &clip, nullptr, src, &full, &full, nullptr, 0, nullptr, toneAdd, key, &c));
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
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(from, 1)), W * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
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

// Argument: the loops of 0 SSE2, 1 AVX2, 2 AVX-512, each held to what the processor has (the
// label names the set that ran).
BENCHMARK(BM_BltAlpha)->DenseRange(0, 2);
BENCHMARK(BM_BltColourKey)->DenseRange(0, 2);
BENCHMARK(BM_BltScaled)->DenseRange(0, 2);
BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_BltAlphaSprite)->DenseRange(0, 2);
BENCHMARK(BM_PixmanOverSprite);
BENCHMARK(BM_Memcpy);

// --- Effect kernels -------------------------------------------------------------------------

constexpr int32_t kGridTable = 2, kRasterTable = 3, kCells = 4;
constexpr int32_t kGridCols = W / 16, kGridRows = (H + 15) / 16;

// A wavy grid over the whole page: each node displaced by up to 9 pixels; or a plain one,
// every cell a plain step of the source.
void makeBenchGrid(bool plain = false) {
    uint8_t* g = TBLreplace(kGridTable, uint32_t(4 + (kGridCols + 1) * (kGridRows + 1) * 4));
    const uint16_t hdr[2] = {uint16_t(kGridCols + 1), uint16_t(kGridRows + 1)};
    std::memcpy(g, hdr, 4);
    for (int32_t r = 0; r <= kGridRows; ++r)
        for (int32_t c = 0; c <= kGridCols; ++c) {
            int16_t d[2] = {int16_t((SYScos16(c * 3000 + r * 5000) * 9) >> 16),
                            int16_t((SYSsin16(c * 4000 + r * 2000) * 9) >> 16)};
            if (plain) d[0] = d[1] = 0;
            std::memcpy(g + 4 + (r * (kGridCols + 1) + c) * 4, d, 4);
        }
}

void gridWarp(benchmark::State& state, CharRec c, int32_t from, bool plain = false) {
    setUp();
    makeBenchGrid(plain);
    c.srcW = W, c.srcH = H;
    int32_t p[18] = {kGridTable, 0, 0, kGridCols, kGridRows, 0, 0};
    int32_t toneAdd[4] = {};
    const RECT dr{0, 0, W, H}, clip{0, 0, W, H};
    for (auto _ : state) {
        BLTfxPDiv16(callOf(kDst, &dr, &clip, nullptr, from, nullptr, nullptr, nullptr, 0, p, toneAdd, 0xFFFFFF, &c));
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}
void BM_GridWarpCopy(benchmark::State& state) { gridWarp(state, CharRec{}, kSrc); }
void BM_GridWarpCopyPlain(benchmark::State& state) { gridWarp(state, CharRec{}, kSrc, true); }
void BM_GridWarpAlpha(benchmark::State& state) { gridWarp(state, perPixelAlpha(), kSprite); }

// pixman's nearest-filtered transformed composite of the same area: a slight scale, so that
// every pixel goes through the transformed fetch, or a turn of a few degrees, so that each row
// reads across source rows as a warp does.
void pixmanNearest(benchmark::State& state, pixman_op_t op, int32_t from, bool turned = false) {
    setUp();
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(from, 1)), W * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.97), pixman_double_to_fixed(0.97));
    if (turned) {
        pixman_transform_init_rotate(&t, pixman_double_to_fixed(0.9962), pixman_double_to_fixed(0.0872));  // 5 degrees
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(30), pixman_int_to_fixed(-30));
    }
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}
void BM_PixmanNearestSrc(benchmark::State& state) { pixmanNearest(state, PIXMAN_OP_SRC, kSrc); }
void BM_PixmanNearestOver(benchmark::State& state) { pixmanNearest(state, PIXMAN_OP_OVER, kSprite); }
void BM_PixmanNearestSrcTurned(benchmark::State& state) { pixmanNearest(state, PIXMAN_OP_SRC, kSrc, true); }
void BM_PixmanNearestOverTurned(benchmark::State& state) { pixmanNearest(state, PIXMAN_OP_OVER, kSprite, true); }

// Every row shifted by a few pixels and read from a row nearby, all drawn, copied plainly.
void BM_RasterCopy(benchmark::State& state) {
    setUp();
    uint8_t* t = TBLreplace(kRasterTable, H * 6);
    for (int32_t r = 0; r < H; ++r) {
        const int16_t e[3] = {int16_t((SYSsin16(r * 1500) * 12) >> 16), int16_t((SYSsin16(r * 4000) * 3) >> 16), 0};
        std::memcpy(t + r * 6, e, 6);
    }
    CharRec c;
    int32_t p[18] = {kRasterTable, 0, 0, 0, 0, 0};
    int32_t toneAdd[4] = {};
    const RECT full{0, 0, W, H};
    for (auto _ : state) {
        BLTfxRaster(callOf(kDst, &full, &full, nullptr, kSrc, &full, &full, nullptr, 0, p, toneAdd, 0xFFFFFF, &c));
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

// Both ways at strength 2000 (a smear of some 40 pixels), composed with the per-pixel alpha.
void BM_BlurTwoWay2000(benchmark::State& state) {
    setUp();
    CharRec c = perPixelAlpha();
    int32_t p[18] = {0, 2000, 2000};
    int32_t toneAdd[4] = {};
    const RECT full{0, 0, W, H};
    for (auto _ : state) {
        BLTfxBlur(callOf(kDst, &full, &full, nullptr, kSprite, &full, &full, nullptr, 0, p, toneAdd, 0xFFFFFF, &c));
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

// pixman's separable convolution with a 41-pixel box along the rows and one tap down the
// columns, composited OVER: a horizontal blur of comparable reach.
void BM_PixmanBoxBlur41(benchmark::State& state) {
    setUp();
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kSprite, 1)), W * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_int_to_fixed(41), pixman_int_to_fixed(1), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}

// Ten cells of 80 x 600 cover the page: the number 1234567890 through the effect, and the same
// ten cells as ten plain draws.
void numberSetUp() {
    setUp();
    if (DXGLisSurfValid(kCells)) return;
    DXGLcreateSurf(kCells, 12 * 80, H, 0);
    std::mt19937 g(7);
    uint32_t* p = reinterpret_cast<uint32_t*>(DXGLlock(kCells, 1));
    for (int32_t i = 0; i < 12 * 80 * H; ++i) p[i] = g();
}
void BM_NumberTenCells(benchmark::State& state) {
    numberSetUp();
    CharRec c = perPixelAlpha();
    c.srcW = 80, c.srcH = H, c.x = W - 80;
    int32_t p[18] = {10, 0, 0, 0, -1, 80, 1234567890, -1, -1, -1, -1};
    int32_t toneAdd[4] = {};
    const RECT sr{0, 0, 80, H}, dr{W - 80, 0, W, H}, clip{0, 0, W, H};
    for (auto _ : state) {
        BLTfxNumber(callOf(kDst, &dr, &clip, nullptr, kCells, &sr, nullptr, nullptr, 0, p, toneAdd, 0xFFFFFF, &c));
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}
void BM_NumberCellsAsPlainDraws(benchmark::State& state) {
    numberSetUp();
    CharRec c = perPixelAlpha();
    int32_t toneAdd[4] = {};
    const RECT clip{0, 0, W, H};
    const int32_t digits[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    for (auto _ : state) {
        for (int32_t i = 0; i < 10; ++i) {
            const RECT sr{digits[i] * 80, 0, digits[i] * 80 + 80, H}, dr{i * 80, 0, i * 80 + 80, H};
            BLTdraw(
                callOf(kDst, &dr, &clip, nullptr, kCells, &sr, nullptr, nullptr, 0, nullptr, toneAdd, 0xFFFFFF, &c));
        }
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

BENCHMARK(BM_GridWarpCopy);
BENCHMARK(BM_GridWarpCopyPlain);
BENCHMARK(BM_PixmanNearestSrc);
BENCHMARK(BM_PixmanNearestSrcTurned);
BENCHMARK(BM_GridWarpAlpha);
BENCHMARK(BM_PixmanNearestOver);
BENCHMARK(BM_PixmanNearestOverTurned);
BENCHMARK(BM_RasterCopy);
BENCHMARK(BM_BlurTwoWay2000);
BENCHMARK(BM_PixmanBoxBlur41);
BENCHMARK(BM_NumberTenCells);
BENCHMARK(BM_NumberCellsAsPlainDraws);

}  // namespace

// The fill, wave, mask and rotation effects, each beside its peer.
namespace {

constexpr int32_t kMask = 9;

void fxCall(benchmark::State& state, BltKernel k, CharRec c, int32_t src, const int32_t* p, int32_t fx = 0,
            const RECT* dstRect = nullptr) {
    setUp();
    int32_t toneAdd[4] = {};
    const RECT full{0, 0, W, H};
    for (auto _ : state) {
        k(callOf(kDst, dstRect ? dstRect : &full, &full, nullptr, src, &full, &full, nullptr, fx, p, toneAdd, 0xFFFFFF,
                 &c));
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

void BM_FxFill(benchmark::State& state) {
    const int32_t p[18] = {int32_t(0x80C06030)};
    fxCall(state, &BLTfxFill, CharRec{}, kSrc, p);
}
void BM_PixmanOverSolid(benchmark::State& state) {
    setUp();
    const pixman_color_t colour{0x3030, 0x1818, 0x6060, 0x8080};  // the same colour premultiplied
    pixman_image_t* src = pixman_image_create_solid_fill(&colour);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}

// A wave of 12 pixels sideways and 3 up and down, copied plainly (the peer is memcpy).
void BM_FxWaveCopy(benchmark::State& state) {
    CharRec c;
    c.drawFlags = 0x2;
    const int32_t p[18] = {12, 0, 1500, 3, 0, 4000};
    fxCall(state, &BLTfxWave, c, kSrc, p);
}
void BM_FxWaveAlpha(benchmark::State& state) {
    const int32_t p[18] = {12, 0, 1500, 3, 0, 4000};
    fxCall(state, &BLTfxWave, perPixelAlpha(), kSprite, p);
}

void maskSetUp() {
    setUp();
    if (DXGLisSurfValid(kMask)) return;
    DXGLcreateSurf(kMask, W, H, 0);
    std::mt19937 g(9);
    uint32_t* p = reinterpret_cast<uint32_t*>(DXGLlock(kMask, 1));
    for (int32_t i = 0; i < W * H; ++i) p[i] = g();
}
// The mask's red byte weights the sprite, per-pixel alpha and mode 0.
void BM_FxMask(benchmark::State& state) {
    maskSetUp();
    const int32_t p[18] = {0, 0, 1, 0};
    fxCall(state, &BLTfxMask, perPixelAlpha(), kSprite, p, kMask);
}
void BM_FxMaskBand(benchmark::State& state) {
    maskSetUp();
    const int32_t p[18] = {0, 0, 1, 0, 64, 192, 256};
    fxCall(state, &BLTfxMaskBand, perPixelAlpha(), kSprite, p, kMask);
}
void BM_PixmanOverA8Mask(benchmark::State& state) {
    maskSetUp();
    std::vector<uint8_t> a8(size_t(W) * H);
    const uint32_t* m = reinterpret_cast<const uint32_t*>(DXGLlock(kMask, 1));
    for (size_t i = 0; i < a8.size(); ++i) a8[i] = uint8_t(m[i] >> 16);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kSprite, 1)), W * 4);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(a8.data()), W);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(mask);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}

// Turned by 5 degrees about the centre, per-pixel alpha (peer: pixman's turned nearest OVER).
void BM_FxRotateAlpha(benchmark::State& state) {
    const int32_t p[18] = {910, W / 2, H / 2};
    fxCall(state, &BLTfxRotate, perPixelAlpha(), kSprite, p);
}

}  // namespace

BENCHMARK(BM_FxFill);
BENCHMARK(BM_PixmanOverSolid);
BENCHMARK(BM_FxWaveCopy);
BENCHMARK(BM_FxWaveAlpha);
BENCHMARK(BM_FxMask);
BENCHMARK(BM_FxMaskBand);
BENCHMARK(BM_PixmanOverA8Mask);
BENCHMARK(BM_FxRotateAlpha);

// The line, polyline, instance, parameter-map, palette and mosaic effects, each beside its peer.
namespace {

constexpr int32_t kLineTable = 11, kInstTable = 12, kPrmTable = 13, kPalTable = 14, kPrmMapSurf = 15;

void fxRun(benchmark::State& state, BltKernel k, CharRec c, int32_t src, const int32_t* p, int32_t fx, int64_t pixels,
           const int32_t* srcFactors = nullptr, const int32_t* dstFactors = nullptr) {
    setUp();
    int32_t toneAdd[4] = {};
    const RECT full{0, 0, W, H};
    for (auto _ : state) {
        k(callOf(kDst, &full, &full, dstFactors, src, &full, &full, srcFactors, fx, p, toneAdd, 0xFFFFFF, &c));
        benchmark::ClobberMemory();
    }
    rate(state, pixels);
}

// The four corners of a line of width w from (x0, y0) to (x1, y1), cut square at its ends.
struct Quad {
    double x[4], y[4];  // in order round the outline
};
Quad lineQuad(double x0, double y0, double x1, double y1, double w) {
    const double len = std::hypot(x1 - x0, y1 - y0), nx = -(y1 - y0) / len * w / 2, ny = (x1 - x0) / len * w / 2;
    return {{x0 + nx, x1 + nx, x1 - nx, x0 - nx}, {y0 + ny, y1 + ny, y1 - ny, y0 - ny}};
}

// A convex quadrilateral as pixman trapezoids: cut at each corner's height, the left and
// right edges of every band found among the four sides.
void addTraps(const Quad& q, std::vector<pixman_trapezoid_t>& out) {
    double ys[4] = {q.y[0], q.y[1], q.y[2], q.y[3]};
    std::sort(ys, ys + 4);
    for (int b = 0; b < 3; ++b) {
        const double top = ys[b], bottom = ys[b + 1];
        if (bottom - top < 1e-9) continue;
        const double mid = (top + bottom) / 2;
        int edges[2], n = 0;
        for (int e = 0; e < 4 && n < 2; ++e) {
            const int f = (e + 1) % 4;
            if ((q.y[e] <= mid) != (q.y[f] <= mid)) edges[n++] = e;
        }
        if (n < 2) continue;
        auto xAt = [&](int e) {
            const int f = (e + 1) % 4;
            return q.x[e] + (mid - q.y[e]) * (q.x[f] - q.x[e]) / (q.y[f] - q.y[e]);
        };
        int l = edges[0], r = edges[1];
        if (xAt(l) > xAt(r)) std::swap(l, r);
        auto line = [&](int e) {
            const int f = (e + 1) % 4;
            return pixman_line_fixed_t{{pixman_double_to_fixed(q.x[e]), pixman_double_to_fixed(q.y[e])},
                                       {pixman_double_to_fixed(q.x[f]), pixman_double_to_fixed(q.y[f])}};
        };
        out.push_back({pixman_double_to_fixed(top), pixman_double_to_fixed(bottom), line(l), line(r)});
    }
}

void pixmanTraps(benchmark::State& state, const std::vector<pixman_trapezoid_t>& traps, int64_t pixels) {
    setUp();
    const pixman_color_t colour{0x6060, 0x3030, 0xC0C0, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&colour);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    for (auto _ : state) {
        pixman_composite_trapezoids(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, int(traps.size()), traps.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, pixels);
}

// One line of width 40 across the page, rate per covered pixel (length x width).
constexpr int32_t kLx0 = 60, kLy0 = 80, kLx1 = 740, kLy1 = 520, kLw = 40;
int64_t lineArea() { return int64_t(std::hypot(kLx1 - kLx0, kLy1 - kLy0) * kLw); }

void BM_FxLine(benchmark::State& state) {
    const int32_t p[18] = {int32_t(0xFFC03060), kLx0, kLy0, kLx1, kLy1, kLw};
    fxRun(state, &BLTfxLine, CharRec{}, kSrc, p, 0, lineArea());
}
void BM_PixmanTrapsLine(benchmark::State& state) {
    std::vector<pixman_trapezoid_t> traps;
    addTraps(lineQuad(kLx0, kLy0, kLx1, kLy1, kLw), traps);
    pixmanTraps(state, traps, lineArea());
}

// A closed polyline of 64 segments, width 6, round a circle of radius 250 about the centre.
constexpr int32_t kSegs = 64, kPolyW = 6;
double polyPoint(int i, int axis) {
    const double a = 2 * 3.14159265358979 * (i % kSegs) / kSegs;
    return 250.0 * (axis ? std::sin(a) : std::cos(a));
}
int64_t polyArea() {
    double a = 0;
    for (int i = 0; i < kSegs; ++i)
        a += std::hypot(std::trunc(polyPoint(i + 1, 0)) - std::trunc(polyPoint(i, 0)),
                        std::trunc(polyPoint(i + 1, 1)) - std::trunc(polyPoint(i, 1))) *
             kPolyW;
    return int64_t(a);
}
void BM_FxPolyline(benchmark::State& state) {
    setUp();
    uint8_t* t = TBLreplace(kLineTable, (kSegs + 1) * 24);
    for (int i = 0; i <= kSegs; ++i) {
        const float xy[2] = {float(polyPoint(i, 0)), float(polyPoint(i, 1))};
        std::memcpy(t + i * 24 + 4, xy, 8);
    }
    CharRec c;
    c.x = W / 2, c.y = H / 2;
    const int32_t p[18] = {kLineTable, 0, kSegs + 1, 0, int32_t(0xFFC03060), kPolyW};
    fxRun(state, &BLTfxPolyline, c, kSrc, p, 0, polyArea());
}
void BM_PixmanTrapsPolyline(benchmark::State& state) {
    std::vector<pixman_trapezoid_t> traps;
    for (int i = 0; i < kSegs; ++i)
        addTraps(lineQuad(W / 2 + std::trunc(polyPoint(i, 0)), H / 2 + std::trunc(polyPoint(i, 1)),
                          W / 2 + std::trunc(polyPoint(i + 1, 0)), H / 2 + std::trunc(polyPoint(i + 1, 1)), kPolyW),
                 traps);
    pixmanTraps(state, traps, polyArea());
}

// Sixteen instances of a 200 x 150 picture tile the page, copied plainly (the peer is memcpy).
void BM_FxMulti(benchmark::State& state) {
    setUp();
    uint8_t* t = TBLreplace(kInstTable, 16 * 44);
    for (int i = 0; i < 16; ++i) {
        const float rec[7] = {float(i % 4 * 200), float(i / 4 * 150), 0, 0, 1, 1, 1};
        std::memcpy(t + i * 44 + 4, rec, sizeof rec);
    }
    CharRec c;
    c.srcW = 200, c.srcH = 150;
    const int32_t p[18] = {kInstTable, 0, 16};
    int32_t toneAdd[4] = {};
    const RECT full{0, 0, W, H}, sr{0, 0, 200, 150};
    for (auto _ : state) {
        BLTfxMulti(callOf(kDst, &full, &full, nullptr, kSrc, &sr, &full, nullptr, 0, p, toneAdd, 0xFFFFFF, &c));
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

// The parameter map of the effect's tests (4 scatter strengths, 16 directions, 8 rings)
// over a random map, every pixel moved a few pixels and composed with its alpha.
void BM_FxPrmMap(benchmark::State& state) {
    setUp();
    TBLprmMapCtrl(0, kPrmTable, 2, 4, 3, 4);
    if (!DXGLisSurfValid(kPrmMapSurf)) {
        DXGLcreateSurf(kPrmMapSurf, W, H, 0);
        std::mt19937 g(11);
        uint32_t* m = reinterpret_cast<uint32_t*>(DXGLlock(kPrmMapSurf, 1));
        for (int32_t i = 0; i < W * H; ++i) m[i] = g();
    }
    const int32_t p[18] = {kPrmTable, 3, 4, 2, 0, 0, 0};
    fxRun(state, &BLTfxPrmMap, perPixelAlpha(), kSprite, p, kPrmMapSurf, int64_t(W) * H);
}

// The blue byte through a 256-colour palette, with the factor quads of a plain draw.
const uint8_t* benchPalette() {
    setUp();
    if (const DataTableSlot* s = TBLslot(kPalTable); s->data()) return s->data();
    uint8_t* t = TBLreplace(kPalTable, 256 * 4);
    std::mt19937 g(5);
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = g() & 0xFFFFFF;
        std::memcpy(t + i * 4, &v, 4);
    }
    return t;
}
// Argument 0: the SSE2 path; 1: the best the processor has.
void BM_FxPalette(benchmark::State& state) {
    benchPalette();
    blt::useIsa(state.range(0) ? blt::bestIsa() : blt::Isa::Sse2);
    const int32_t p[18] = {kPalTable, 256, 0xFF, 0, 0}, sf[4] = {255, 255, 255, 0}, df[4] = {0, 0, 0, 0};
    fxRun(state, &BLTfxPalette, CharRec{}, kSrc, p, 0, int64_t(W) * H, sf, df);
    blt::useIsa(blt::bestIsa());
}
// pixman's SRC from an 8-bit indexed picture of the same bytes with the same palette.
void BM_PixmanSrcIndexed(benchmark::State& state) {
    setUp();
    static pixman_indexed_t pal;
    const uint8_t* t = benchPalette();
    for (int i = 0; i < 256; ++i) std::memcpy(&pal.rgba[i], t + i * 4, 4);
    pal.color = 0;
    std::vector<uint8_t> idx(size_t(W) * H);
    const uint8_t* s = DXGLlock(kSrc, 1);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = s[i * 4];
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_c8, W, H, reinterpret_cast<uint32_t*>(idx.data()), W);
    pixman_image_set_indexed(src, &pal);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}

// The page in 8 x 8 cells, each picked among 4 x 4 samples of the source; the peer fills the
// same cells with pixman, one colour each.
constexpr int32_t kCell = 8;
void BM_FxMosaic(benchmark::State& state) {
    CharRec c;
    c.srcW = W, c.srcH = H;
    const int32_t p[18] = {0, 0, kCell, kCell, 1, 0, -2, -2, 4, 4, 1, 1};
    fxRun(state, &BLTfxMosaic, c, 0, p, kSrc, int64_t(W) * H);
}
void BM_PixmanFillCells(benchmark::State& state) {
    setUp();
    uint32_t* d = reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1));
    const uint32_t* s = reinterpret_cast<const uint32_t*>(DXGLlock(kSrc, 1));
    for (auto _ : state) {
        for (int32_t y = 0; y < H; y += kCell)
            for (int32_t x = 0; x < W; x += kCell) pixman_fill(d, W, 32, x, y, kCell, kCell, s[y * W + x]);
        benchmark::ClobberMemory();
    }
    rate(state, int64_t(W) * H);
}

}  // namespace

BENCHMARK(BM_FxLine);
BENCHMARK(BM_PixmanTrapsLine);
BENCHMARK(BM_FxPolyline);
BENCHMARK(BM_PixmanTrapsPolyline);
BENCHMARK(BM_FxMulti);
BENCHMARK(BM_FxPrmMap);
BENCHMARK(BM_FxPalette)->Arg(0)->Arg(1);
BENCHMARK(BM_PixmanSrcIndexed);
BENCHMARK(BM_FxMosaic);
BENCHMARK(BM_PixmanFillCells);

// Half size: the whole page averaged down to 400 x 300, rated per source pixel; the peer is
// pixman's bilinear 2:1 downscale of the same picture.
namespace {

void BM_FxHalf(benchmark::State& state) {
    const int32_t p[18] = {};
    fxRun(state, &BLTfxHalf, CharRec{}, kSrc, p, 0, int64_t(W) * H);
}
void BM_PixmanBilinearHalf(benchmark::State& state) {
    setUp();
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kSrc, 1)), W * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, reinterpret_cast<uint32_t*>(DXGLlock(kDst, 1)), W * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W / 2, H / 2);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    rate(state, int64_t(W) * H);
}

}  // namespace

BENCHMARK(BM_FxHalf);
BENCHMARK(BM_PixmanBilinearHalf);
