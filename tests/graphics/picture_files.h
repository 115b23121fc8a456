#pragma once
// Small picture files written by the tests themselves.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testpics {

// A bottom-up 24-bit BMP whose pixel (x, y) has blue x, green y and red `red`.
inline std::string bmp24(int32_t w, int32_t h, uint8_t red) {
    const int32_t row = (3 * w + 3) / 4 * 4;
    std::string f(size_t(54 + row * h), '\0');
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    for (int32_t y = 0; y < h; ++y) {
        const size_t at = size_t(54 + (h - 1 - y) * row);
        for (int32_t x = 0; x < w; ++x) {
            f[at + size_t(x) * 3] = char(x);
            f[at + size_t(x) * 3 + 1] = char(y);
            f[at + size_t(x) * 3 + 2] = char(red);
        }
    }
    return f;
}

// A bottom-up BMP of 1, 2 or 4 bits per pixel with a grey palette, every pixel index 1.
inline std::string bmpIndexed(int32_t w, int32_t h, int bits) {
    const int32_t colours = 1 << bits, row = (w * bits + 31) / 32 * 4;
    const int32_t offset = 54 + 4 * colours;
    std::string f(size_t(offset + row * h), '\0');
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, uint32_t(offset));
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = char(bits);
    put32(46, uint32_t(colours));
    for (int32_t i = 0; i < colours; ++i) put32(size_t(54 + 4 * i), uint32_t(i * 255 / (colours - 1)) * 0x010101u);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t bit = x * bits;
            f[size_t(offset + y * row + bit / 8)] |= char(1 << (8 - bits - bit % 8));
        }
    return f;
}

// A 24-bit PNG of w x h pixels, (x, y) of colour rgb(x, y) as 0xRRGGBB.
template <class Colour>
std::string png24(int32_t w, int32_t h, Colour rgb) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// An 800 x 600 PNG of busy pixels, slow to decode as a photograph is.
inline std::string busyPng800x600() {
    auto byte = [](size_t i) { return uint32_t(uint8_t((i * 2654435761u) >> 13)); };
    return png24(800, 600, [&](int32_t x, int32_t y) {
        const size_t i = (size_t(y) * 800 + size_t(x)) * 3;
        return byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    });
}

inline uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG with its header's size replaced (and the header's checksum made good again).
template <class Bytes>
Bytes withDeclaredSize(Bytes png, uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[size_t(16 + i)] = char(w >> (24 - 8 * i));
        png[size_t(20 + i)] = char(h >> (24 - 8 * i));
    }
    const uint32_t crc = crc32Of(reinterpret_cast<const uint8_t*>(png.data()) + 12, 17);
    for (int i = 0; i < 4; ++i) png[size_t(29 + i)] = char(crc >> (24 - 8 * i));
    return png;
}

}  // namespace testpics
