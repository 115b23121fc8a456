#include "testkit/frame.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "graphics/image_load.h"
#include "graphics/surface.h"

namespace testkit {

int32_t Frame::differences(const Frame& other, int32_t* firstX, int32_t* firstY) const {
    if (firstX) *firstX = -1;
    if (firstY) *firstY = -1;
    if (!*this || !other || width != other.width || height != other.height) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (((pixels[i] ^ other.pixels[i]) & 0xFFFFFF) == 0) continue;
        if (n++ == 0) {
            if (firstX) *firstX = int32_t(i % size_t(width));
            if (firstY) *firstY = int32_t(i / size_t(width));
        }
    }
    return n;
}

Frame decodeFrame(const std::string& bytes) {
    Frame f;
    std::unique_ptr<SurfRec> rec;
    if (bytes.empty() ||
        DXGLdecodePicture({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0, rec) != 1 || !rec)
        return f;
    const uint8_t* px = DXGLlockRec(rec.get(), 1);
    if (!px || rec->width <= 0 || rec->height <= 0) return f;
    f.width = rec->width;
    f.height = rec->height;
    f.pixels.resize(size_t(f.width) * size_t(f.height));
    for (int32_t y = 0; y < f.height; ++y)
        std::memcpy(f.pixels.data() + size_t(y) * size_t(f.width), px + int64_t(y) * rec->pitch, size_t(f.width) * 4);
    return f;
}

Frame readFrame(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return decodeFrame(ss.str());
}

}  // namespace testkit
