// The display backends' screen copy: shifted rectangles with black bands, against a
// pixel-by-pixel reading of the rule.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "host/screen_copy.h"

namespace {

TEST(ScreenCopy, MatchesThePixelRuleForRandomShiftsAndRects) {
    constexpr int32_t W = 64, H = 48;
    std::mt19937 rng(7);
    std::vector<uint8_t> page(size_t(W) * H * 4);
    for (auto& b : page) b = uint8_t(rng());
    const host::PageView view{page.data(), W, H, W * 4};
    for (int iter = 0; iter < 300; ++iter) {
        std::vector<uint8_t> screen(page.size(), 0x55), expect(page.size(), 0x55);
        const int32_t sx = int32_t(rng() % 41) - 20, sy = int32_t(rng() % 41) - 20;
        std::vector<host::Rect> rects;
        const int n = int(rng() % 3);
        for (int i = 0; i < n; ++i) {
            const int32_t l = int32_t(rng() % 80) - 8, t = int32_t(rng() % 60) - 6;
            rects.push_back({l, t, l + int32_t(rng() % 40), t + int32_t(rng() % 30)});
        }
        host::copyPageToScreen(screen, W, H, view, rects, sx, sy);
        const std::vector<host::Rect> list = rects.empty() ? std::vector<host::Rect>{{0, 0, W, H}} : rects;
        for (const auto& r : list)
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, H); ++y)
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, W); ++x) {
                    uint8_t* d = &expect[(size_t(y) * W + size_t(x)) * 4];
                    const int32_t px = x - sx, py = y - sy;
                    if (px < 0 || py < 0 || px >= W || py >= H) {
                        d[0] = d[1] = d[2] = 0;
                        d[3] = 0xFF;
                    } else {
                        std::memcpy(d, &page[(size_t(py) * W + size_t(px)) * 4], 4);
                    }
                }
        ASSERT_EQ(screen, expect) << "shift " << sx << "," << sy << " rects " << n;
    }
}

}  // namespace
