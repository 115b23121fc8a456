/*
 * Turns BMP bytes into rows of 16-, 24- or 32-bit pixels in two steps. DXGLbmpInfo checks the
 * headers and fills a BmpInfo; DXGLbmpConvert relies on it without checking bounds again, so it
 * needs the same data and a true result first. It picks a row converter by source and destination
 * depth and hands it the last stored row with a negative step, which turns bottom-up storage into
 * top-down output. Converters that change the pixel layout pass a per-pixel function to a shared
 * loop; those that keep it copy whole rows.
 */
#include "graphics/bmp.h"

#include <algorithm>
#include <cstring>

namespace {

// Joins four bytes, lowest first, so neither alignment nor the host's byte order matters: 36 00 00
// 00 gives 54. Nothing is checked here; the caller must know that four bytes exist at this offset.
uint32_t rd32(std::span<const uint8_t> d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void wr16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// A 5-bit channel widened to 8 bits: c * 8 + 7, and 0 stays 0.
uint8_t widen5(uint32_t c) { return c ? uint8_t(c * 8 + 7) : 0; }
uint8_t widen6(uint32_t c) { return c ? uint8_t(c * 4 + 3) : 0; }

// Gives f the first byte of each source and destination pixel. Steps are signed 64-bit byte
// counts, so src may be the last row with a negative step; padding at the row ends is skipped.
template <class PerPixel>
void rows(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int64_t step, int64_t pitch, int inBytes,
          int outBytes, PerPixel f) {
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + y * step;
        uint8_t* d = dst + y * pitch;
        for (int32_t x = 0; x < w; ++x) f(s + ptrdiff_t(x) * inBytes, d + ptrdiff_t(x) * outBytes);
    }
}

// Keeps the top five bits of each channel, blue lowest, and leaves bit 15 at 0: b 255, g 128, r 8
// give 31 + 512 + 1024 = 0x061F.
uint16_t to15(uint8_t b, uint8_t g, uint8_t r) { return uint16_t(b >> 3 | (g >> 3) << 5 | (r >> 3) << 10); }

}  // namespace

void DXGLconvRow8To15(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t* pal) {
    rows(s, w, h, d, st, p, 1, 2, [pal](const uint8_t* i, uint8_t* o) {
        const uint32_t e = pal[*i];
        // Takes the top five bits of each palette channel in place: 0x00FF8008 becomes 0x7C00 +
        // 0x0200 + 1 = 0x7E01.
        wr16(o, uint16_t((e >> 3 & 0x1F) | (e >> 11 & 0x1F) << 5 | (e >> 19 & 0x1F) << 10));
    });
}
void DXGLconvRow16To16(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(d + y * p, s + y * st, size_t(w) * 2);
}
void DXGLconvRow24To15(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 3, 2, [](const uint8_t* i, uint8_t* o) { wr16(o, to15(i[0], i[1], i[2])); });
}
void DXGLconvRow32To15(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 4, 2, [](const uint8_t* i, uint8_t* o) { wr16(o, to15(i[0], i[1], i[2])); });
}
void DXGLconvRow8To24(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t* pal) {
    rows(s, w, h, d, st, p, 1, 3, [pal](const uint8_t* i, uint8_t* o) {
        const uint32_t e = pal[*i];
        o[0] = uint8_t(e);
        o[1] = uint8_t(e >> 8);
        o[2] = uint8_t(e >> 16);
    });
}
void DXGLconvRow15To24(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 2, 3, [](const uint8_t* i, uint8_t* o) {
        const uint16_t v = rd16(i);
        o[0] = widen5(v & 0x1F);
        o[1] = widen5(v >> 5 & 0x1F);
        o[2] = widen5(v >> 10 & 0x1F);
    });
}
void DXGLconvRow24To24(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(d + y * p, s + y * st, size_t(w) * 3);
}
void DXGLconvRow32To24(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 4, 3, [](const uint8_t* i, uint8_t* o) { std::memcpy(o, i, 3); });
}
void DXGLconvRow8To32(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t* pal) {
    rows(s, w, h, d, st, p, 1, 4, [pal](const uint8_t* i, uint8_t* o) {
        const uint32_t e = pal[*i];
        o[0] = uint8_t(e);
        o[1] = uint8_t(e >> 8);
        o[2] = uint8_t(e >> 16);
        // The palette's reserved byte is carried into the fourth byte here, while the 16- and
        // 24-bit sources write 0 there.
        o[3] = uint8_t(e >> 24);
    });
}
void DXGLconvRow15To32(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 2, 4, [](const uint8_t* i, uint8_t* o) {
        const uint16_t v = rd16(i);
        o[0] = widen5(v & 0x1F);
        o[1] = widen5(v >> 5 & 0x1F);
        o[2] = widen5(v >> 10 & 0x1F);
        o[3] = 0;
    });
}
void DXGLconvRow24To32(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 3, 4, [](const uint8_t* i, uint8_t* o) {
        o[0] = i[0];
        o[1] = i[1];
        o[2] = i[2];
        o[3] = 0;
    });
}
void DXGLconvRow32To32(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(d + y * p, s + y * st, size_t(w) * 4);
}
// 5-6-5 bit fields: green has six bits, widened as the 5-bit channels are.
void DXGLconvRow565To24(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 2, 3, [](const uint8_t* i, uint8_t* o) {
        const uint16_t v = rd16(i);
        o[0] = widen5(v & 0x1F);
        o[1] = widen6(v >> 5 & 0x3F);
        o[2] = widen5(v >> 11 & 0x1F);
    });
}
void DXGLconvRow565To32(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 2, 4, [](const uint8_t* i, uint8_t* o) {
        const uint16_t v = rd16(i);
        o[0] = widen5(v & 0x1F);
        o[1] = widen6(v >> 5 & 0x3F);
        o[2] = widen5(v >> 11 & 0x1F);
        o[3] = 0;
    });
}
void DXGLconvRow565To15(const uint8_t* s, int32_t w, int32_t h, uint8_t* d, int64_t st, int64_t p, const uint32_t*) {
    rows(s, w, h, d, st, p, 2, 2, [](const uint8_t* i, uint8_t* o) {
        const uint16_t v = rd16(i);
        // Shifting by 6 drops the lowest of green's six bits: 0x07E0 becomes 31 << 5 = 0x03E0. Red
        // moves down from bit 11 to bit 10.
        wr16(o, uint16_t((v & 0x1F) | (v >> 6 & 0x1F) << 5 | (v >> 11 & 0x1F) << 10));
    });
}

bool DXGLbmpInfo(std::span<const uint8_t> data, BmpInfo& out) {
    // Cleared first so nothing from an earlier picture survives; a later false return may still
    // leave some fields filled.
    out = BmpInfo{};
    if (data.size() < 30) return false;
    out.dataOffset = rd32(data, 10);
    out.width = int32_t(rd32(data, 18));
    out.height = int32_t(rd32(data, 22));
    out.bits = data[28] | data[29] << 8;
    // A negative height, which BMP uses for top-down rows, is refused as well. Past this line the
    // height can be divided by.
    if (out.width <= 0 || out.height <= 0) return false;
    const uint32_t headerSize = data.size() >= 18 ? rd32(data, 14) : 0;
    const uint32_t compression = data.size() >= 34 ? rd32(data, 30) : 0;
    // Run-length data is not rows of pixels: reading it as such would show noise.
    if (compression == 1 || compression == 2) return false;
    switch (out.bits) {
        case 8: out.rowSize = (int64_t(out.width) + 3) / 4 * 4; break;
        case 16: out.rowSize = (2 * int64_t(out.width) + 3) / 4 * 4; break;
        // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 18 / 4 * 4
        // = 16.
        case 24: out.rowSize = (3 * int64_t(out.width) + 3) / 4 * 4; break;
        case 32: out.rowSize = 4 * int64_t(out.width); break;
        // No converter: the picture loads blank, but its rows (of at least one bit a pixel)
        // must still be in the file, so that a few bytes never make a huge surface.
        default: out.rowSize = (int64_t(out.width) * std::max<int64_t>(out.bits, 1) + 31) / 32 * 4; break;
    }
    // Compared by division: rows times height of absurd sizes is past any 64-bit product.
    if (out.dataOffset > data.size()) return false;
    // The offset check above keeps this subtraction from wrapping. With rows of 16 bytes and
    // height 3, 50 bytes left pass (50 / 3 = 16) and 47 do not (15).
    if (out.rowSize > int64_t(data.size() - out.dataOffset) / out.height) return false;
    // Needs the three masks in bytes 54 to 65; other masks leave rgb565 false, and the pixels are
    // then read as 5-5-5.
    if (out.bits == 16 && compression == 3 && data.size() >= 66)
        out.rgb565 = rd32(data, 54) == 0xF800 && rd32(data, 58) == 0x07E0 && rd32(data, 62) == 0x001F;
    if (out.bits == 8) {
        // The palette follows the info header (offset 54 for the common 40-byte one).
        const size_t at = (headerSize >= 40 && headerSize <= 124) ? 14 + headerSize : 54;
        // A palette cut off by the end of the data is not an error: the remaining entries keep the
        // 0 from the reset.
        for (size_t i = 0; i < 256 && at + i * 4 + 4 <= data.size(); ++i) out.palette[i] = rd32(data, at + i * 4);
    }
    return true;
}

void DXGLbmpConvert(const BmpInfo& info, std::span<const uint8_t> data, uint8_t* dst, int32_t dstBits, int32_t pitch) {
    if (info.rowSize == 0 || !dst) return;
    BmpRowConv conv = nullptr;
    // The column in the tables below, whose entries must stay in this order: 5-5-5, 24-bit,
    // 32-bit.
    const int di = dstBits == 16 ? 0 : dstBits == 24 ? 1 : dstBits == 32 ? 2 : -1;
    if (di < 0) return;
    static constexpr BmpRowConv k8[] = {DXGLconvRow8To15, DXGLconvRow8To24, DXGLconvRow8To32};
    static constexpr BmpRowConv k16[] = {DXGLconvRow16To16, DXGLconvRow15To24, DXGLconvRow15To32};
    static constexpr BmpRowConv k565[] = {DXGLconvRow565To15, DXGLconvRow565To24, DXGLconvRow565To32};
    static constexpr BmpRowConv k24[] = {DXGLconvRow24To15, DXGLconvRow24To24, DXGLconvRow24To32};
    static constexpr BmpRowConv k32[] = {DXGLconvRow32To15, DXGLconvRow32To24, DXGLconvRow32To32};
    switch (info.bits) {
        case 8: conv = k8[di]; break;
        case 16: conv = info.rgb565 ? k565[di] : k16[di]; break;
        case 24: conv = k24[di]; break;
        case 32: conv = k32[di]; break;
        default: return;
    }
    // The last stored row is the top of the picture. With offset 54, rows of 16 bytes and height
    // 3, the rows are read from 86, 70 and 54.
    const uint8_t* bottom = data.data() + info.dataOffset + info.rowSize * (info.height - 1);
    conv(bottom, info.width, info.height, dst, -info.rowSize, pitch, info.palette);
}
