// Effect 23: the source blurred by a first-order recursive filter run forward and backward
// along the rows (strength p2) and the columns (strength p3), then blended as the plain
// kernel blends; the colour key does not apply.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_clip.h"
#include "compositor/surface_record.h"

namespace {

// The share of each new sample per strength k of 2048, in 1/65536: (2048 - k) / 2048.
const std::array<int32_t, 2048>& blurRunTable() {
    static const std::array<int32_t, 2048> t = [] {
        std::array<int32_t, 2048> a{};
        for (int32_t k = 0; k < 2048; ++k) a[size_t(k)] = (2048 - k) << 5;
        return a;
    }();
    return t;
}

// One pass over n values (8 fractional bits) spaced `stride` apart, in place.
void run(int32_t* v, int64_t n, int64_t stride, int32_t feed) {
    if (n <= 0) return;
    int64_t acc = v[0];
    for (int64_t i = 0; i < n; ++i) {
        acc += ((int64_t(v[i * stride]) - acc) * feed) >> 16;
        v[i * stride] = int32_t(acc);
    }
    acc = v[(n - 1) * stride];
    for (int64_t i = n - 1; i >= 0; --i) {
        acc += ((int64_t(v[i * stride]) - acc) * feed) >> 16;
        v[i * stride] = int32_t(acc);
    }
}

}  // namespace

int32_t BLTfxBlur(GSX_BLT_ARGS) {
    const int32_t ph = fxParams ? fxParams[1] : 0, pv = fxParams ? fxParams[2] : 0;
    if (ph < 1 && pv < 1)
        return BLTdraw(dstSurf, dstRect, dstClip, dstFactors, srcSurf, srcRect, srcBounds, srcFactors, fxSurf, 0, 0,
                       fxParams, toneAdd, 0, 0xFFFFFF);
    blt::R64 S, D;
    const int32_t early = blt::clipPlain(dstRect, dstClip, srcRect, srcBounds, dstSurf, srcSurf, S, D);
    if (early >= 0) return early;
    SurfRec* src = DXGLsurf(srcSurf);
    SurfRec* dst = DXGLsurf(dstSurf);
    const int64_t w = D.r - D.l, h = D.b - D.t;
    std::vector<int32_t> work;
    try {
        work.resize(size_t(w * h * 4));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = src->pixels + (S.t + y) * src->pitch + S.l * 4;
        for (int64_t i = 0; i < w * 4; ++i) work[size_t(y * w * 4 + i)] = int32_t(s[i]) << 8;
    }
    const auto& table = blurRunTable();
    if (ph >= 1) {
        const int32_t feed = table[size_t(std::min(ph, 2047))];
        for (int64_t y = 0; y < h; ++y)
            for (int lane = 0; lane < 4; ++lane) run(&work[size_t(y * w * 4 + lane)], w, 4, feed);
    }
    if (pv >= 1) {
        const int32_t feed = table[size_t(std::min(pv, 2047))];
        for (int64_t x = 0; x < w * 4; ++x) run(&work[size_t(x)], h, w * 4, feed);
    }
    const blt::Blend b = blt::decode(gCurDrawChar, toneAdd);
    for (int64_t y = 0; y < h; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst->pixels + (D.t + y) * dst->pitch) + D.l;
        for (int64_t x = 0; x < w; ++x) {
            uint32_t p = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const int32_t v = std::clamp((work[size_t((y * w + x) * 4 + lane)] + 128) >> 8, 0, 255);
                p |= uint32_t(v) << (8 * lane);
            }
            d[x] = blt::pixelStep(b, p, d[x]);
        }
    }
    return 1;
}
