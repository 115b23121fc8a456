#pragma once
// Small picture files written by the tests themselves.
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
