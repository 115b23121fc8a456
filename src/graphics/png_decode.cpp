#include "graphics/png_decode.h"

#include "host/png_read.h"

bool DXGLpngFitsData(std::span<const uint8_t> data) {
    // The header chunk comes first: width, height, depth and colour type at fixed places.
    if (data.size() < 33) return false;
    auto be32 = [&](size_t at) {
        return uint64_t(data[at]) << 24 | uint64_t(data[at + 1]) << 16 | uint64_t(data[at + 2]) << 8 | data[at + 3];
    };
    const uint64_t w = be32(16), h = be32(20), depth = data[24];
    uint64_t channels = 0;
    switch (data[25]) {
        case 0:
        case 3: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return false;
    }
    if (w == 0 || h == 0) return false;
    // w is 32-bit and depth times channels at most 64, so the row fits; the rows are compared
    // by division, since height times row can pass 64 bits.
    const uint64_t rowBytes = (w * depth * channels + 7) / 8;
    constexpr uint64_t kDeflateRatio = 1032, kSlack = 1024;
    const uint64_t most = uint64_t(data.size()) * kDeflateRatio + kSlack;
    return 1 + rowBytes <= most / h;
}

int32_t DXGLpngInfo(std::span<const uint8_t> data, int32_t* bits, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    if (!host::readPngSize(data, w, h)) return 0;
    if (bits) *bits = 32;
    if (width) *width = w;
    if (height) *height = h;
    return 1;
}

int32_t DXGLpngDecode(uint8_t* pixels, int32_t bytesPerPixel, int32_t pitch, std::span<const uint8_t> data,
                      int32_t width, int32_t height) {
    if (bytesPerPixel != 4) return 0;
    return host::decodePngRows(data, pixels, pitch, width, height) ? 1 : 0;
}
