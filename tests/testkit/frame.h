#pragma once
// A picture the runtime dumped (or a golden one), decoded into plain pixels for the tests to
// look at.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct Frame {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row

    explicit operator bool() const { return !pixels.empty(); }
    // The pixel at (x, y) as 0xAARRGGBB; 0 outside the picture.
    uint32_t argb(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
    // Its colour alone, 0xRRGGBB.
    uint32_t pixel(int32_t x, int32_t y) const { return argb(x, y) & 0xFFFFFF; }
    // Pixels of exactly this colour (0xRRGGBB) in the rectangle [x0, x1) x [y0, y1).
    int32_t count(uint32_t rgb, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return countIf([rgb](uint32_t c) { return c == rgb; }, x0, y0, x1, y1);
    }
    // Pixels in the rectangle whose colour (0xRRGGBB) passes the test.
    template <class Test>
    int32_t countIf(Test test, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += test(pixel(x, y)) ? 1 : 0;
        return n;
    }
    // Pixels whose colour differs from the other frame's (alpha aside), the first of them
    // (row by row) in firstX, firstY; -1 when the sizes differ or either frame is empty.
    int32_t differences(const Frame& other, int32_t* firstX = nullptr, int32_t* firstY = nullptr) const;
};

// Decodes PNG bytes (the host's reader); an empty frame when they do not decode.
Frame decodeFrame(const std::string& bytes);
// The same from a file; an empty frame when it is missing.
Frame readFrame(const std::filesystem::path& p);

}  // namespace testkit
