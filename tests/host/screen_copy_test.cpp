// The display backends' screen copy: shifted rectangles with black bands, against a
// pixel-by-pixel reading of the rule.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "host/screen_copy.h"

namespace {

// Checks two ways a page of 4-byte pixels reaches a screen buffer, each time by filling the buffer
// with 0x55 first so that a byte written where none was due shows up. The first test compares
// copyPageToScreen with a slow loop over single pixels, for shifts and rectangles drawn from a
// fixed seed, so a failure repeats. The second calls copyRowsAhead through a stub display whose
// other methods leave the buffer alone once create has sized it.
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
            // Left runs from -8 to 71 and top from -6 to 53, so rectangles can hang over an edge,
            // lie wholly outside the 64x48 screen or, with a size of 0, be empty.
            const int32_t l = int32_t(rng() % 80) - 8, t = int32_t(rng() % 60) - 6;
            rects.push_back({l, t, l + int32_t(rng() % 40), t + int32_t(rng() % 30)});
        }
        host::copyPageToScreen(screen, W, H, view, rects, sx, sy);
        // No rectangles means the whole screen is copied.
        const std::vector<host::Rect> list = rects.empty() ? std::vector<host::Rect>{{0, 0, W, H}} : rects;
        for (const auto& r : list)
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, H); ++y)
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, W); ++x) {
                    uint8_t* d = &expect[(size_t(y) * W + size_t(x)) * 4];
                    // The shift moves the page over the screen: with sx = 5, screen column 5 shows
                    // page column 0, and columns 0 to 4 have no page pixel and turn opaque black.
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

namespace {

// A screen copy of its own size, as the backends keep one.
class Copying final : public host::CopyingDisplay {
public:
    bool create(int32_t w, int32_t h, bool) override {
        width_ = w, height_ = h;
        screen_.assign(size_t(w) * size_t(h) * 4, 0x55);
        return true;
    }
    void destroy() override {}
    bool isOpen() const override { return true; }
    void show(bool) override {}
    bool visible() const override { return true; }
    void setTitle(std::string_view) override {}
    // Leaves screen_ untouched, so what the test finds there came from copyRowsAhead.
    bool present(const host::PageView&, std::span<const host::Rect>, int32_t, int32_t) override { return true; }
    void waitVBlank() override {}
    bool setFullScreen(bool) override { return true; }
    bool fullScreen() const override { return false; }
    void windowPosition(int32_t& x, int32_t& y) const override { x = y = 0; }
    void setWindowPosition(int32_t, int32_t) override {}
    void desktopSize(int32_t& w, int32_t& h) const override { w = h = 0; }
    host::Rect workArea() const override { return {}; }
    void frameBorders(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override { l = t = r = b = 0; }
    void clientSize(int32_t& w, int32_t& h) const override { w = width_, h = height_; }
    int32_t createCursor(const uint8_t*, int32_t, int32_t, int32_t, int32_t) override { return 1; }
    void destroyCursor(int32_t) override {}
    void setCursor(int32_t) override {}
    void warpPointer(int32_t, int32_t) override {}
    void refresh() override {}
    const std::vector<uint8_t>& screen() const { return screen_; }
};

}  // namespace

// Rows ahead land in the screen copy as the page has them, clipped to the screen, and only
// from a page of the screen's size (a wider pitch read row by row).
TEST(ScreenCopy, RowsAheadAreThePageRowsWithinTheScreen) {
    constexpr int32_t W = 16, H = 12;
    struct Case {
        // pitchPad is in bytes, and y1 is the row after the last one asked for.
        int32_t pageW, pageH, pitchPad, y0, y1;
        bool taken;
    };
    for (const Case c :
         {Case{W, H, 0, 0, H, true}, Case{W, H, 8, 3, 7, true}, Case{W, H, 0, -4, 2, true}, Case{W, H, 4, 9, 40, true},
          Case{W, H, 0, 5, 5, true}, Case{W + 1, H, 0, 0, H, false}, Case{W, H - 1, 0, 0, H, false}}) {
        Copying d;
        d.create(W, H, false);
        const int32_t pitch = c.pageW * 4 + c.pitchPad;
        std::vector<uint8_t> page(size_t(pitch) * size_t(c.pageH));
        // Neighbouring bytes differ by 7, and neighbouring rows at a pitch of 64 by 448 mod 256 =
        // 192, so a slip of one byte or one row is noticed.
        for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7 + 1);
        EXPECT_EQ(d.copyRowsAhead({page.data(), c.pageW, c.pageH, pitch}, c.y0, c.y1), c.taken) << c.y0;
        for (int32_t y = 0; y < H; ++y) {
            const bool copied = c.taken && y >= c.y0 && y < c.y1;
            for (int32_t x = 0; x < W * 4; ++x) {
                // The page steps by its pitch and the screen by W * 4: with 8 bytes of padding,
                // row 3 starts at 216 in the page but 192 in the screen. The page is read only for
                // copied rows, as the refused shorter page has no row 11.
                const uint8_t want = copied ? page[size_t(y) * size_t(pitch) + size_t(x)] : 0x55;
                ASSERT_EQ(d.screen()[size_t(y) * W * 4 + size_t(x)], want) << c.y0 << " row " << y;
            }
        }
    }
}
