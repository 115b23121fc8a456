#pragma once
// What one headless run of a game left behind: its exit status and output, the variables and
// the dumped frame.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"

struct Played {
    int status = -1;
    std::string output;
    std::vector<int32_t> vars;
    std::unique_ptr<SurfRec> frame;
    uint32_t pixel(int32_t x, int32_t y) const {
        uint32_t v = 0;
        if (frame) std::memcpy(&v, DXGLlockRec(frame.get(), 1) + int64_t(y) * frame->pitch + int64_t(x) * 4, 4);
        return v & 0xFFFFFF;
    }
    // Pixels of exactly this colour inside a rectangle.
    int32_t count(uint32_t rgb, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += pixel(x, y) == rgb;
        return n;
    }
};
