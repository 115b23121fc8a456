/*
 * Averages blocks of samples from the 800x600 area of a surface into a packed three-byte picture,
 * and copies such pictures back with clipping. Both directions hold a SurfLock throughout and
 * return 0 if it fails. Making a picture walks two Steppers over the source, gathers one output
 * row in sums and writes it out after every sy sample rows.
 */
#include "graphics/thumbnail.h"

#include <algorithm>
#include <vector>

#include "graphics/surface_lock.h"
#include "graphics/graphics_state.h"
#include "platform/system/work_meter.h"


namespace {
constexpr int32_t kAreaW = 800, kAreaH = 600;

// The sample positions along one axis: each advances by size / count, one more whenever the
// remainder's accumulator (starting at count / 2, kept across rows) reaches count.
struct Stepper {
    int32_t count, whole, rest, acc, pos = 0;
    Stepper(int32_t size, int32_t n) : count(n), whole(size / n), rest(size % n), acc(n / 2) {}
    void next() {
        // With size 800 and count 300, whole is 2, rest 200 and acc starts at 150, so pos runs 0,
        // 3, 5, 8.
        pos += whole;
        acc += rest;
        if (acc >= count) acc -= count, ++pos;
    }
};
}  // namespace

void DXGLresetThumbnails() {
    gGraphics.thumbA.fill(0);
    gGraphics.thumbB.fill(0);
    gGraphics.thumbSource = -1;
}

int32_t DXGLmakeThumbnail(uint8_t* buffer, int32_t n, int32_t outW, int32_t outH, int32_t sx, int32_t sy) {
    if (!buffer || outW < 1 || outW > 799 || outH < 1 || sx < 1 || sy < 1 || n < 0) return 0;
    // Tested in 64 bits so that the 32-bit products cols and rows below cannot overflow.
    if (int64_t(outW) * sx > kAreaW * 16 || int64_t(outH) * sy > kAreaH * 16) return 0;
    SurfLock s(n);
    if (!s) return 0;
    const int32_t cols = outW * sx, rows = outH * sy;
    work::chargePixels(work::kFilterPixel * cols * rows);
    std::vector<uint32_t> sums(size_t(outW) * 3);
    Stepper ys(kAreaH, rows);
    Stepper xs(kAreaW, cols);
    uint8_t* out = buffer;
    const uint32_t div = uint32_t(sx * sy);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = ys.pos;
        // Only pos goes back: after cols steps acc has returned to cols / 2 by itself, so each row
        // samples the same columns.
        xs.pos = 0;
        for (int32_t c = 0; c < cols; ++c) {
            const int32_t x = xs.pos;
            uint32_t* sum = &sums[size_t(c / sx) * 3];
            // A surface smaller than the screen reads black past its edges.
            if (x < s.width() && y < s.height()) {
                const uint8_t* p = s.at(x, y);
                sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
            }
            xs.next();
        }
        ys.next();
        if ((r + 1) % sy == 0) {
            // Samples outside the surface count in div too, and the quotient is truncated.
            for (size_t i = 0; i < sums.size(); ++i) *out++ = uint8_t(sums[i] / div);
            std::fill(sums.begin(), sums.end(), 0u);
        }
    }
    return 1;
}

int32_t DXGLputThumbnail(int32_t n, int32_t x, int32_t y, const uint8_t* data, int32_t w, int32_t h) {
    if (!data) return 0;
    SurfLock s(n);
    if (!s) return 0;
    work::chargePixels(int64_t(std::max(w, 0)) * std::max(h, 0));
    for (int32_t i = 0; i < h; ++i) {
        const int32_t ty = y + i;
        if (ty < 0 || ty >= s.height()) continue;
        for (int32_t j = 0; j < w; ++j) {
            const int32_t tx = x + j;
            if (tx < 0 || tx >= s.width()) continue;
            // Indexed by the unclipped i and j, so clipped pixels still use up their source bytes.
            const uint8_t* src = data + (size_t(i) * size_t(w) + size_t(j)) * 3;
            uint8_t* d = s.at(tx, ty);
            d[0] = src[0], d[1] = src[1], d[2] = src[2];
        }
    }
    return 1;
}
