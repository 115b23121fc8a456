// PartsBuilt through the runtime binary: a frame of edge, second and middle parts repeated
// past every edge of the page, against the same layout worked out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/game_run.h"

namespace {

constexpr int32_t kTw = 4, kTh = 3;

uint32_t tileColour(int32_t k) { return uint32_t(0x102030 + k * 0x0B0D07) & 0xFFFFFF; }

// The page as PartsBuilt leaves it: rows and columns advance only past the parts drawn; an
// empty or inverted part draws nothing.
std::vector<uint32_t> expected(int32_t x, int32_t y, int32_t tw, int32_t th, uint32_t mask, int32_t cols,
                               int32_t rows) {
    std::vector<uint32_t> page(800 * 600, 0);
    int32_t tileOf[16];
    for (int32_t b = 0, k = 0; b < 16; ++b) tileOf[b] = (mask & (0x8000u >> b)) ? k++ : -1;
    const uint32_t rowBits[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
    int32_t cy = y;
    for (int32_t i = 0; i <= rows + 2; ++i) {
        const int32_t pr = i == 0 ? 0 : i == 1 ? 1 : i <= rows + 1 ? 2 : 3;
        if (!(mask & rowBits[pr])) continue;
        int32_t cx = x;
        for (int32_t j = 0; j <= cols + 2; ++j) {
            const int32_t pc = j == 0 ? 0 : j == 1 ? 1 : j <= cols + 1 ? 2 : 3;
            const int32_t t = tileOf[pr * 4 + pc];
            if (t < 0) continue;
            for (int32_t py = cy; py < cy + th; ++py)
                for (int32_t px = cx; px < cx + tw; ++px)
                    if (px >= 0 && py >= 0 && px < 800 && py < 600) page[size_t(py * 800 + px)] = tileColour(t);
            cx += tw;
        }
        cy += th;
    }
    return page;
}

TEST(E2ePartsBuilt, RepeatsPastThePageEdgesDrawWhatFallsOnIt) {
    struct Case {
        int32_t x, y, tw, th;
        uint32_t mask;
        int32_t cols, rows;
    } cases[] = {
        {10, 20, kTw, kTh, 0xFFFF, 5, 4},        // wholly on the page
        {-6, -2, kTw, kTh, 0xF7DE, 300, 250},    // past all four edges, some parts missing
        {790, 590, kTw, kTh, 0xFFFF, 4096, 40},  // starting near the far corner
        {-4000, 5, kTw, kTh, 0x0FF0, 4096, 3},   // most of every row left of the page
        {100, 100, -kTw, kTh, 0xFFFF, 5, 5},     // inverted or empty parts: nothing
        {100, 100, kTw, 0, 0xFFFF, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        std::string s =
            ":start\nSMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF000000\nSMake 2, 64, " + std::to_string(kTh) + "\n";
        for (int32_t k = 0; k < 16; ++k)
            s += "SFillR 2, " + std::to_string(k * kTw) + ", 0, " + std::to_string(kTw) + ", " + std::to_string(kTh) +
                 ", " + std::to_string(0xFF000000u | tileColour(k)) + "\n";
        s += "PartsBuilt 1, " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", 2, 0, 0, " +
             std::to_string(c.tw) + ", " + std::to_string(c.th) + ", " + std::to_string(c.mask) + ", " +
             std::to_string(c.cols) + ", " + std::to_string(c.rows) +
             "\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n" + ":idle\nWait 1\nJump \"idle\"\n";
        testkit::Game g;
        g.source(s);
        const testkit::GameRun r = g.play({.frames = 3, .frame = true});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(r.frame);
        const std::vector<uint32_t> want = expected(c.x, c.y, c.tw, c.th, c.mask, c.cols, c.rows);
        int32_t differ = 0, firstX = -1, firstY = -1;
        for (int32_t py = 0; py < 600; ++py)
            for (int32_t px = 0; px < 800; ++px)
                if (r.pixel(px, py) != want[size_t(py * 800 + px)] && differ++ == 0) firstX = px, firstY = py;
        EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY;
    }
}

}  // namespace
