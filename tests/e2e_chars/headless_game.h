#pragma once
// A game folder run by the runtime binary on the headless host, with scripted input; the
// exit status, the output, the last frame (PNG bytes) and the 5,000 variables.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image_load.h"
#include "graphics/surface.h"
#include "testkit/testkit.h"

namespace e2e {

struct Game {
    testkit::TempDir dir;
    struct Result {
        int status = -1;
        std::string output, frame;
        std::vector<int32_t> vars;
    };
    Result run(int frames, const std::string& input = "") {
        const auto vars = dir / "vars.bin", shot = dir / "frame.png", in = dir / "input.txt";
        testkit::writeFile(in, input);
        Result r;
        const auto p = testkit::run("'" + testkit::builtProgram("gsx").string() + "' '" + dir.path().string() +
                                        "' --headless --frames " + std::to_string(frames) + " --input '" + in.string() +
                                        "' --dump-vars '" + vars.string() + "' --dump-frame '" + shot.string() + "'",
                                    60);
        r.status = p.status;
        r.output = p.output;
        r.frame = testkit::readFile(shot);
        const std::string b = testkit::readFile(vars);
        r.vars.assign(5000, 0);
        for (size_t i = 0; i < 5000 && i * 4 + 3 < b.size(); ++i)
            r.vars[i] = int32_t(uint32_t(uint8_t(b[4 * i])) | uint32_t(uint8_t(b[4 * i + 1])) << 8 |
                                uint32_t(uint8_t(b[4 * i + 2])) << 16 | uint32_t(uint8_t(b[4 * i + 3])) << 24);
        return r;
    }
};

// The frame's pixels as 0xAARRGGBB, row by row; empty when it does not decode.
inline std::vector<uint32_t> framePixels(const std::string& png) {
    std::unique_ptr<SurfRec> rec;
    if (DXGLdecodePicture({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, 0, rec) != 1 || !rec) return {};
    std::vector<uint32_t> v(size_t(rec->width) * size_t(rec->height));
    for (int32_t y = 0; y < rec->height; ++y)
        std::memcpy(v.data() + size_t(y) * size_t(rec->width), rec->pixels + int64_t(y) * rec->pitch,
                    size_t(rec->width) * 4);
    return v;
}

// The frame's pixel (x, y) as 0xAARRGGBB.
inline uint32_t framePixel(const std::string& png, int32_t x, int32_t y) {
    std::unique_ptr<SurfRec> rec;
    if (DXGLdecodePicture({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, 0, rec) != 1 || !rec) return 0;
    uint32_t v = 0;
    std::memcpy(&v, rec->pixels + int64_t(y) * rec->pitch + int64_t(x) * 4, 4);
    return v;
}

}  // namespace e2e
