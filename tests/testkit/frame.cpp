/*
 * Turns PNG bytes into 32-bit pixels and compares two such pictures. A file's bytes go through the
 * same decoder as bytes already in memory, and a failure at either step gives an empty frame,
 * which the comparison answers with -1.
 */
#include "testkit/frame.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "host/png_read.h"

namespace testkit {

int32_t Frame::differences(const Frame& other, int32_t* firstX, int32_t* firstY) const {
    if (firstX) *firstX = -1;
    if (firstY) *firstY = -1;
    if (!*this || !other || width != other.width || height != other.height) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The mask drops the alpha byte, so 0xFF102030 and 0x00102030 count as equal.
        if (((pixels[i] ^ other.pixels[i]) & 0xFFFFFF) == 0) continue;
        if (n++ == 0) {
            // In a frame 800 wide, index 1605 gives x = 5 and y = 2.
            if (firstX) *firstX = int32_t(i % size_t(width));
            if (firstY) *firstY = int32_t(i / size_t(width));
        }
    }
    return n;
}

Frame decodeFrame(const std::string& bytes) {
    Frame f;
    std::vector<uint8_t> px;
    if (!host::decodePixelsPng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, px, f.width, f.height))
        return {};
    f.pixels.resize(size_t(f.width) * size_t(f.height));
    std::memcpy(f.pixels.data(), px.data(), px.size());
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
