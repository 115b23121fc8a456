#pragma once
// Cursor files made in memory for the tests: cursor directories with 32-bit or 1-bit
// bitmaps or a PNG, and animated cursors around them; and a file put in the game's folder.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "testkit/testkit.h"

namespace cursorbytes {

inline void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A directory of one image (type 2 cursor with a hot spot, type 1 icon).
inline std::string directory(const std::string& image, int w, int h, int hotX, int hotY, int type = 2) {
    std::string s;
    put16(s, 0);
    put16(s, uint32_t(type));
    put16(s, 1);
    s += char(w & 0xFF);
    s += char(h & 0xFF);
    s += char(0);
    s += char(0);
    put16(s, uint32_t(hotX));
    put16(s, uint32_t(hotY));
    put32(s, uint32_t(image.size()));
    put32(s, 22);
    return s + image;
}

inline std::string dibHeader(int w, int h, int bpp, int colours) {
    std::string s;
    put32(s, 40);
    put32(s, uint32_t(w));
    put32(s, uint32_t(2 * h));
    put16(s, 1);
    put16(s, uint32_t(bpp));
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    put32(s, uint32_t(colours));
    put32(s, 0);
    return s;
}

// A 32-bit cursor of one colour (B G R A) with an all-opaque alpha, and a 1-bit mask.
inline std::string cur32(int w, int h, int hotX, int hotY, uint32_t bgra) {
    std::string img = dibHeader(w, h, 32, 0);
    for (int i = 0; i < w * h; ++i) put32(img, bgra);
    const int maskStride = ((w + 31) / 32) * 4;
    img.append(size_t(maskStride * h), '\0');
    return directory(img, w, h, hotX, hotY);
}

// A monochrome 32 x 32 cursor: the top half black (mask 0), the bottom half transparent
// (mask 1, colour 0), except its last row, which inverts (mask 1, colour 1).
inline std::string cur1() {
    const int w = 32, h = 32;
    std::string img = dibHeader(w, h, 1, 2);
    put32(img, 0x000000);
    put32(img, 0xFFFFFF);
    // Rows bottom-up: colour, then mask.
    for (int y = h - 1; y >= 0; --y) put32(img, y == h - 1 ? 0xFFFFFFFF : 0);
    for (int y = h - 1; y >= 0; --y) put32(img, y >= h / 2 ? 0xFFFFFFFF : 0);
    return directory(img, w, h, 0, 0);
}

inline std::string png(int w, int h, uint32_t bgra) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> px(size_t(w * h), bgra);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

inline std::string chunk(const char* id, const std::string& body) {
    std::string s(id, 4);
    put32(s, uint32_t(body.size()));
    s += body;
    if (body.size() & 1) s += '\0';
    return s;
}

// An animated cursor of the given frames; rates per step (jiffies) and an optional sequence.
inline std::string ani(const std::vector<std::string>& frames, int rate, const std::vector<int>& rates = {},
                       const std::vector<int>& seq = {}) {
    const size_t steps = seq.empty() ? frames.size() : seq.size();
    std::string anih;
    put32(anih, 36);
    put32(anih, uint32_t(frames.size()));
    put32(anih, uint32_t(steps));
    for (int i = 0; i < 4; ++i) put32(anih, 0);
    put32(anih, uint32_t(rate));
    put32(anih, seq.empty() ? 1 : 3);
    std::string body = "ACON" + chunk("anih", anih);
    if (!rates.empty()) {
        std::string r;
        for (int v : rates) put32(r, uint32_t(v));
        body += chunk("rate", r);
    }
    if (!seq.empty()) {
        std::string q;
        for (int v : seq) put32(q, uint32_t(v));
        body += chunk("seq ", q);
    }
    std::string list = "fram";
    for (const std::string& f : frames) list += chunk("icon", f);
    body += chunk("LIST", list);
    std::string s = "RIFF";
    put32(s, uint32_t(body.size()));
    return s + body;
}

// Writes the file at name under the game's folder, which the file layer then reads afresh.
inline void putGameFile(const std::filesystem::path& game, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((game / name).parent_path());
    testkit::writeFile(game / name, bytes);
    FPKresetFileCache();
}

}  // namespace cursorbytes
