// The host's PNG reader: every colour type and depth a PNG may have, written here through
// libpng, reads as the pixels it holds; its own writer's files read back as they were written;
// damaged or oversized files read as nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/png_read.h"
#include "host/png_write.h"

namespace {

// Builds PNG files in memory through libpng and checks that the host's reader returns the right
// pixels. For each Case, encode() writes samples from sample() and expected() works out the same
// pixels independently as 8-bit B, G, R, A, so the two must agree on the sample, palette and alpha
// formulas. Colours for a display are compared with libpng's simplified reader instead, and files
// from the host's own writer with the pixels given to it. The last test feeds in broken files and
// a pixel limit.
struct Case {
    const char* name;
    int colourType, depth;
    bool interlaced, transparent;  // tRNS: a palette's alpha, or the grey or RGB value 1 see-through
};

// libpng calls this for each piece of output; the io pointer is the vector given to
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Has nothing to do for a vector, but must be given: without one libpng uses its own, which takes
// the io pointer for a FILE*.
void flush(png_structp) {}

// Samples per pixel; grey and palette pictures both have one.
int channels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}
// Sample c of pixel (x, y), at the file's depth.
uint32_t sample(const Case& k, int32_t x, int32_t y, int c) {
    // The mask keeps the low bits of the depth: at depth 2, pixel (5, 3) gives 35 + 39 + 15 = 89,
    // and 89 & 3 = 1. At 16 bits values pass 255, so the high byte is used too.
    return uint32_t(x * 7 + y * 13 + c * 29 + x * y) & ((1u << k.depth) - 1);
}
// The casts wrap: entry 24 has blue 264, stored as 8.
png_color paletteColour(uint32_t i) { return {uint8_t(i * 3 + 1), uint8_t(255 - i), uint8_t(i * 11)}; }

// A W x H picture of the case's kind, its samples from sample(), of the given gamma (none when 0).
std::vector<uint8_t> encode(const Case& k, int32_t w, int32_t h, png_fixed_point gamma = 0) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here; the empty result is what the tests'
    // ASSERT_FALSE catches.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &append, &flush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), k.depth, k.colourType,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    std::vector<png_byte> alpha;
    // The palette has an entry for each value the depth can hold, so no sample points outside it.
    // Alpha wraps like the colours: entry 7 gets 259, stored as 3.
    if (k.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (uint32_t i = 0; i < (1u << k.depth); ++i)
            pal.push_back(paletteColour(i)), alpha.push_back(uint8_t(i * 37));
        png_set_PLTE(png, info, pal.data(), int(pal.size()));
        if (k.transparent) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    } else if (k.transparent) {
        // The see-through value is given at the file's own depth, for red, green, blue and grey
        // alike; the leading 0 is the palette index, which is not used here.
        png_color_16 see{0, 1, 1, 1, 1};
        png_set_tRNS(png, info, nullptr, 0, &see);
    }
    // Has to be set before png_write_info, which writes the chunks that come ahead of the pixels.
    if (gamma) png_set_gAMA_fixed(png, info, gamma);
    png_write_info(png, info);
    const int ch = channels(k.colourType), bytesPer = k.depth == 16 ? 2 : 1;
    // Two bytes a sample are room enough for any depth. The zeros matter: samples under 8 bits are
    // ORed in.
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(w) * size_t(ch) * 2 + 8, 0));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                const uint32_t s = sample(k, x, y, c);
                const size_t i = size_t(x) * size_t(ch) + size_t(c);
                if (k.depth >= 8) {
                    if (bytesPer == 2)
                        rows[size_t(y)][i * 2] = uint8_t(s >> 8), rows[size_t(y)][i * 2 + 1] = uint8_t(s);
                    else rows[size_t(y)][i] = uint8_t(s);
                } else {
                    // Small samples are packed from the high bits down. At depth 2, sample 5
                    // starts at bit 10, which is byte 1, and is shifted left by 8 - 2 - 2 = 4.
                    const size_t bit = i * size_t(k.depth);
                    rows[size_t(y)][bit / 8] |= uint8_t(s << (8 - k.depth - int(bit % 8)));
                }
            }
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    // Takes the whole picture at once, so that libpng can make the interlace passes itself.
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What pixel (x, y) of the case's picture is, as B G R A.
std::array<uint8_t, 4> expected(const Case& k, int32_t x, int32_t y) {
    // 16 bits keep their high byte; smaller depths stretch to the full range, so 1 at depth 2
    // becomes 85. The division is exact, as 1, 3, 15 and 255 all divide 255.
    auto eight = [&](uint32_t s) { return k.depth == 16 ? uint8_t(s >> 8) : uint8_t(s * 255 / ((1u << k.depth) - 1)); };
    if (k.colourType == PNG_COLOR_TYPE_PALETTE) {
        const uint32_t i = sample(k, x, y, 0);
        const png_color p = paletteColour(i);
        return {p.blue, p.green, p.red, k.transparent ? uint8_t(i * 37) : uint8_t(255)};
    }
    const int ch = channels(k.colourType);
    const bool grey = ch <= 2;
    const uint32_t r = sample(k, x, y, 0), g = grey ? r : sample(k, x, y, 1), b = grey ? r : sample(k, x, y, 2);
    uint8_t a = 255;
    if (ch == 2 || ch == 4) a = eight(sample(k, x, y, ch - 1));
    // Compared at the file's depth, before scaling: at depth 4 the see-through grey 1 is already
    // 17 in the result.
    if (k.transparent && r == 1 && g == 1 && b == 1) a = 0;
    return {eight(b), eight(g), eight(r), a};
}

const Case kCases[] = {
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey 2 interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
    {"grey 4 with a see-through value", PNG_COLOR_TYPE_GRAY, 4, false, true},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {"palette 2 with alpha", PNG_COLOR_TYPE_PALETTE, 2, false, true},
    {"palette 4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, false},
    {"palette 8 with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"RGB 8 interlaced with a see-through value", PNG_COLOR_TYPE_RGB, 8, true, true},
    {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
    {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"RGBA 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
};

TEST(PngRead, EveryColourTypeAndDepthReadsAsItsPixels) {
    // 37 pixels do not fill whole bytes at the small depths (at 1 bit, 5 bytes with 3 bits spare),
    // and neither side is a multiple of the 8 x 8 interlace block.
    constexpr int32_t W = 37, H = 11;
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> png = encode(k, W, H);
        ASSERT_FALSE(png.empty());
        std::vector<uint8_t> px;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(host::decodePixelsPng(png, px, w, h));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
        ASSERT_EQ(px.size(), size_t(W) * H * 4);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const auto want = expected(k, x, y);
                ASSERT_EQ(0, std::memcmp(&px[(size_t(y) * W + size_t(x)) * 4], want.data(), 4)) << x << "," << y;
            }
    }
}

TEST(PngRead, ColoursForADisplayAreThoseOfLibpngsSimplifiedReader) {
    // The file's gamma (none, sRGB's, linear, another) taken to sRGB; 16 bits without a gamma
    // are linear. Each picture is also read into rows wider than it, which stay as they were.
    constexpr int32_t W = 37, H = 11, kPitch = W * 4 + 12;
    // Gamma in libpng's fixed point, where 100000 is 1.0; 0 makes encode() leave the chunk out.
    for (const png_fixed_point gamma : {0, 45455, 100000, 70000}) {
        for (const Case& k : kCases) {
            SCOPED_TRACE(std::string(k.name) + ", gamma " + std::to_string(gamma));
            const std::vector<uint8_t> png = encode(k, W, H, gamma);
            ASSERT_FALSE(png.empty());
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size()));
            // Set after the begin call, which fills in the file's own format, and before the size
            // is worked out from it.
            img.format = PNG_FORMAT_BGRA;
            std::vector<uint8_t> want(PNG_IMAGE_SIZE(img), 0);
            ASSERT_TRUE(png_image_finish_read(&img, nullptr, want.data(), 0, nullptr));
            int32_t w = 0, h = 0;
            ASSERT_TRUE(host::readPngSize(png, w, h));
            ASSERT_EQ(w, W);
            ASSERT_EQ(h, H);
            // Each row is 148 bytes of pixels and 12 of padding; the fill shows whether the reader
            // writes into the padding.
            std::vector<uint8_t> rows(size_t(kPitch) * H, 0xA5);
            ASSERT_TRUE(host::decodePngRows(png, rows.data(), kPitch, W, H, host::PngColours::kForDisplay));
            for (int32_t y = 0; y < H; ++y) {
                const uint8_t* row = rows.data() + size_t(y) * kPitch;
                ASSERT_EQ(0, std::memcmp(row, want.data() + size_t(y) * W * 4, size_t(W) * 4)) << "row " << y;
                ASSERT_EQ(std::count(row + W * 4, row + kPitch, uint8_t(0xA5)), kPitch - W * 4) << "row " << y;
            }
        }
    }
}

TEST(PngRead, TheHostsOwnPicturesReadBackAsWritten) {
    // A fixed seed, so each run tests the same pictures.
    std::mt19937 rng(11);
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 200}, std::pair{257, 9}}) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4), png, back;
        // Alpha is held at 255, so this test covers opaque pictures only.
        for (size_t i = 0; i < px.size(); ++i) px[i] = i % 4 == 3 ? 255 : uint8_t(rng());
        ASSERT_TRUE(host::encodePixelsPng(px, w, h, png));
        int32_t bw = 0, bh = 0;
        ASSERT_TRUE(host::decodePixelsPng(png, back, bw, bh));
        EXPECT_EQ(bw, w);
        EXPECT_EQ(bh, h);
        EXPECT_EQ(back, px) << w << "x" << h;
    }
}

TEST(PngRead, DamagedOrOversizedFilesReadAsNothing) {
    std::vector<uint8_t> px(64 * 64 * 4, 0x80), png;
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    ASSERT_TRUE(host::encodePixelsPng(px, 64, 64, png));
    // The signature is 8 bytes and the header chunk 25, which makes 33. The end chunk takes the
    // last 12 bytes, so cutting 20 also takes 8 from the chunk before it.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad = {
        {"empty", {}},
        {"the signature alone", {png.begin(), png.begin() + 8}},
        {"the header alone", {png.begin(), png.begin() + 33}},
        {"cut in its pixels", {png.begin(), png.end() - 20}},
    };
    std::vector<uint8_t> notPng = png;
    notPng[1] = 'Q';
    bad.push_back({"not a PNG", notPng});
    std::vector<uint8_t> damaged = png;
    // Flipping all bits changes the byte whatever it was. The work is done on a copy, as png is
    // read again below.
    damaged[damaged.size() / 2] ^= 0xFF;
    bad.push_back({"damaged pixels", damaged});
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        // Starts with leftovers in the outputs, to show that a failed read clears them and does
        // not just leave them alone.
        std::vector<uint8_t> out(5, 1);
        int32_t w = 7, h = 7;
        EXPECT_FALSE(host::decodePixelsPng(bytes, out, w, h));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // A picture of more pixels than the reader is told to take is refused; one of as many reads.
    std::vector<uint8_t> out;
    int32_t w = 0, h = 0;
    // The last argument is the most pixels allowed, itself included: 4,095 refuses this picture of
    // 4,096 and 4,096 takes it.
    EXPECT_FALSE(host::decodePixelsPng(png, out, w, h, 64 * 64 - 1));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(host::decodePixelsPng(png, out, w, h, 64 * 64));
    EXPECT_EQ(out, px);
}

}  // namespace
