// Pictures made by ImageMagick in every PNG colour type and bit depth and every BMP depth
// decode to the pixels that the conversions give from ImageMagick's own decode of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/bmp.h"
#include "graphics/graphics_state.h"
#include "graphics/image_load.h"
#include "graphics/png_decode.h"
#include "graphics/surface.h"
#include "host/png_read.h"
#include "picture_files.h"
#include "testkit/testkit.h"

namespace {

constexpr int kW = 13, kH = 7;  // odd width: every row of a 16-bit BMP carries padding

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A record of w x h pixels, every byte 0.
void expectBlank(const std::unique_ptr<SurfRec>& rec, int32_t w, int32_t h) {
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->width, w);
    EXPECT_EQ(rec->height, h);
    const uint8_t* px = DXGLlockRec(rec.get(), 1);
    ASSERT_TRUE(px);
    EXPECT_EQ(std::count(px, px + rec->byteSize, uint8_t(0)), int64_t(w) * h * 4);
}

// Random RGBA, or pixels drawn from a palette of k colours (alpha 0, 128 or 255 when asked).
std::string rawImage(uint32_t seed, int k, bool alpha) {
    std::mt19937 g(seed);
    std::vector<uint32_t> pal(size_t(k > 0 ? k : 0));
    for (size_t i = 0; i < pal.size(); ++i) {
        const uint32_t a = !alpha ? 255u : i == 0 ? 0u : i == 1 ? 255u : (g() % 3 == 0 ? 128u : 255u);
        pal[i] = (g() & 0xFFFFFF) | a << 24;
    }
    std::string raw;
    for (int i = 0; i < kW * kH; ++i) {
        const uint32_t v = k > 0 ? pal[g() % pal.size()] : g();
        for (int b = 0; b < 4; ++b) raw += char(v >> (8 * b));  // R, G, B, A in file order
    }
    return raw;
}

// ImageMagick's decode: W x H pixels of R, G, B, A at 16 bits, little-endian.
std::vector<uint16_t> magickDecode(const testkit::TempDir& dir, const std::string& file) {
    const auto out = dir / "decoded.rgba";
    const auto r =
        testkit::run("convert '" + (dir / file).string() + "' -depth 16 -endian LSB rgba:'" + out.string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string s = testkit::readFile(out);
    std::vector<uint16_t> v(s.size() / 2);
    std::memcpy(v.data(), s.data(), v.size() * 2);
    return v;
}

enum class Rule { Png, Bmp8, Bmp555, Bmp565, Bmp24, Bmp32 };

// The pixel the conversions give, as bytes B, G, R, A, from one decoded RGBA sample.
uint32_t expected(Rule rule, const uint16_t* rgba) {
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = rgba[i] >> 8;  // 16-bit samples keep their high byte
    auto w5 = [](uint32_t v) { return (v >> 3) ? (v >> 3) * 8 + 7 : 0; };
    auto w6 = [](uint32_t v) { return (v >> 2) ? (v >> 2) * 4 + 3 : 0; };
    uint32_t r = c[0], g = c[1], b = c[2], a = c[3];
    switch (rule) {
        case Rule::Png: break;
        case Rule::Bmp8:
        case Rule::Bmp24: a = 0; break;
        case Rule::Bmp555: r = w5(r), g = w5(g), b = w5(b), a = 0; break;
        case Rule::Bmp565: r = w5(r), g = w6(g), b = w5(b), a = 0; break;
        case Rule::Bmp32: break;
    }
    return b | g << 8 | r << 16 | a << 24;
}

struct PictureCase {
    const char* file;
    int paletteColours;  // 0: random RGBA
    bool alpha;
    const char* options;
    Rule rule;
    int depth, colourType;  // what the PNG header must say; BMP: bits per pixel
};

class PictureDecode : public ::testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override { DXGLresetState(); }
    void TearDown() override { DXGLresetState(); }
};

TEST_P(PictureDecode, MatchesImageMagick) {
    const PictureCase& c = GetParam();
    testkit::TempDir dir;
    testkit::writeFile(dir / "src.rgba",
                       rawImage(uint32_t(std::hash<std::string>{}(c.file)), c.paletteColours, c.alpha));
    // Options ending in a format prefix ("BMP3:") stick to the output name.
    std::string opts = c.options;
    std::string prefix;
    if (!opts.empty() && opts.back() == ':') {
        const size_t sp = opts.rfind(' ');
        prefix = opts.substr(sp + 1);
        opts.resize(sp);
    }
    const auto r =
        testkit::run("convert -size " + std::to_string(kW) + "x" + std::to_string(kH) + " -depth 8 rgba:'" +
                     (dir / "src.rgba").string() + "' " + opts + " " + prefix + "'" + (dir / c.file).string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto file = bytesOf(testkit::readFile(dir / c.file));
    ASSERT_GT(file.size(), 30u);
    if (c.rule == Rule::Png) {
        ASSERT_EQ(file[24], c.depth) << "ImageMagick wrote another bit depth";
        ASSERT_EQ(file[25], c.colourType) << "ImageMagick wrote another colour type";
    } else {
        ASSERT_EQ(file[28], c.depth) << "ImageMagick wrote another depth";
    }
    const auto want = magickDecode(dir, c.file);
    ASSERT_EQ(want.size(), size_t(kW * kH * 4));

    std::unique_ptr<SurfRec> rec;
    ASSERT_EQ(DXGLdecodePicture(file, 0, rec), 1);
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->width, kW);
    ASSERT_EQ(rec->height, kH);
    const uint8_t* px = DXGLlockRec(rec.get(), 1);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint32_t got;
            std::memcpy(&got, px + y * rec->pitch + x * 4, 4);
            ASSERT_EQ(got, expected(c.rule, &want[size_t(y * kW + x) * 4])) << c.file << " at " << x << "," << y;
        }
    }
}

const PictureCase kCases[] = {
    {"grey1.png", 0, false, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=1", Rule::Png,
     1, 0},
    {"grey2.png", 0, false, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=2", Rule::Png,
     2, 0},
    {"grey4.png", 0, false, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=4", Rule::Png,
     4, 0},
    {"grey8.png", 0, false, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=8", Rule::Png,
     8, 0},
    {"grey16.png", 0, false, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=16", Rule::Png,
     16, 0},
    {"greyalpha8.png", 0, false, "-colorspace gray -define png:color-type=4 -define png:bit-depth=8", Rule::Png, 8, 4},
    {"greyalpha16.png", 0, false, "-colorspace gray -define png:color-type=4 -define png:bit-depth=16", Rule::Png, 16,
     4},
    {"rgb8.png", 0, false, "-alpha off -define png:color-type=2 -define png:bit-depth=8", Rule::Png, 8, 2},
    {"rgb16.png", 0, false, "-alpha off -define png:color-type=2 -define png:bit-depth=16", Rule::Png, 16, 2},
    {"rgba8.png", 0, false, "-define png:color-type=6 -define png:bit-depth=8", Rule::Png, 8, 6},
    {"rgba16.png", 0, false, "-define png:color-type=6 -define png:bit-depth=16", Rule::Png, 16, 6},
    {"rgba8i.png", 0, false, "-interlace PNG -define png:color-type=6 -define png:bit-depth=8", Rule::Png, 8, 6},
    {"pal1.png", 2, false, "-alpha off -define png:format=png8 -define png:bit-depth=1", Rule::Png, 1, 3},
    {"pal2.png", 4, false, "-alpha off -define png:format=png8 -define png:bit-depth=2", Rule::Png, 2, 3},
    {"pal2trns.png", 4, true, "-define png:format=png8 -define png:bit-depth=2", Rule::Png, 2, 3},
    {"pal2i.png", 4, true, "-interlace PNG -define png:format=png8 -define png:bit-depth=2", Rule::Png, 2, 3},
    {"pal4.png", 16, false, "-alpha off -define png:format=png8 -define png:bit-depth=4", Rule::Png, 4, 3},
    {"pal4trns.png", 16, true, "-define png:format=png8 -define png:bit-depth=4", Rule::Png, 4, 3},
    {"pal8.png", 40, false, "-alpha off -define png:format=png8", Rule::Png, 8, 3},
    {"pal8trns.png", 40, true, "-define png:format=png8", Rule::Png, 8, 3},
    {"p8.bmp", 40, false, "-alpha off -type palette -compress none BMP3:", Rule::Bmp8, 8, 0},
    {"p555.bmp", 0, false, "-alpha off -define bmp:subtype=RGB555 BMP:", Rule::Bmp555, 16, 0},
    {"p565.bmp", 0, false, "-alpha off -define bmp:subtype=RGB565 BMP:", Rule::Bmp565, 16, 0},
    {"p24.bmp", 0, false, "-alpha off -type truecolor BMP3:", Rule::Bmp24, 24, 0},
    {"p32.bmp", 0, false, "-type truecoloralpha BMP:", Rule::Bmp32, 32, 0},
};

INSTANTIATE_TEST_SUITE_P(Magick, PictureDecode, ::testing::ValuesIn(kCases), [](const auto& p) {
    std::string n = p.param.file;
    for (char& ch : n)
        if (ch == '.') ch = '_';
    return n;
});

TEST(Expand2Bit, WidensNibblesToBytes) {
    // w = 5: b = 3 bytes out of two source bytes; the last comes from a high nibble alone.
    host::PngRowShape info{};
    info.width = 5;
    info.bit_depth = 2;
    info.pixel_depth = 2;
    uint8_t row[8] = {0x1B, 0xC0, 0, 0, 0, 0, 0, 0};  // samples 0,1,2,3, 3,0,...
    host::widenPng2BitRow(info, row);
    EXPECT_EQ(row[0], 0x01);
    EXPECT_EQ(row[1], 0x23);
    EXPECT_EQ(row[2], 0x30);
    EXPECT_EQ(info.rowbytes, 3u);
    EXPECT_EQ(info.bit_depth, 4);
    EXPECT_EQ(info.pixel_depth, 4);
}

TEST(BmpHeaders, Refusals) {
    // A 2x2 24-bit file, bottom-up.
    std::vector<uint8_t> f(54 + 16, 0);
    f[0] = 'B', f[1] = 'M';
    f[10] = 54;
    f[14] = 40;
    f[18] = 2;
    f[22] = 2;
    f[28] = 24;
    BmpInfo info;
    EXPECT_TRUE(DXGLbmpInfo(f, info));
    EXPECT_EQ(info.rowSize, 8);
    auto cut = f;
    cut.pop_back();  // the last row no longer fits
    EXPECT_FALSE(DXGLbmpInfo(cut, info));
    auto neg = f;
    neg[22] = 0xFE, neg[23] = neg[24] = neg[25] = 0xFF;  // height -2
    EXPECT_FALSE(DXGLbmpInfo(neg, info));
    auto rle = f;
    rle[28] = 8, rle[30] = 1;
    EXPECT_FALSE(DXGLbmpInfo(rle, info));
    // A depth with no converter is refused when its rows cannot be in the file, however large
    // the size it declares; when they can, it makes a blank surface of its size.
    std::unique_ptr<SurfRec> rec;
    for (uint8_t side : {0x02, 0x7F}) {
        auto odd = f;
        odd[28] = 4;
        odd[21] = odd[25] = side;  // 0x02000002 or 0x7F000002 square
        EXPECT_EQ(DXGLdecodePicture(odd, 0, rec), 0);
        EXPECT_FALSE(rec);
    }
    auto odd = f;
    odd[28] = 4;
    odd[60] = odd[66] = 0x12;  // pixel data, which is not read
    EXPECT_EQ(DXGLdecodePicture(odd, 0, rec), 1);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->width, 2);
    EXPECT_EQ(rec->height, 2);
    const uint8_t* px = DXGLlockRec(rec.get(), 1);
    EXPECT_EQ(std::count(px, px + rec->byteSize, uint8_t(0)), 16);
    EXPECT_EQ(DXGLdecodePicture(std::vector<uint8_t>(20, 0), 0, rec), 0);
}

TEST(BmpHeaders, AbsurdSizesAreRefusedWithoutOverflow) {
    // Row size times height of these is past 64 bits; the rows cannot be in a 70-byte file,
    // whether the depth has a converter or would load blank.
    for (int bits : {8, 16, 24, 32, 0, 1, 4, 7}) {
        std::vector<uint8_t> f(54 + 16, 0);
        f[0] = 'B', f[1] = 'M';
        f[10] = 54;
        f[14] = 40;
        f[18] = f[22] = 0xFF, f[19] = f[23] = 0xFF, f[20] = f[24] = 0xFF, f[21] = f[25] = 0x7F;
        f[28] = uint8_t(bits);
        BmpInfo info;
        EXPECT_FALSE(DXGLbmpInfo(f, info)) << bits;
        f[10] = f[11] = f[12] = f[13] = 0xFF;  // pixel data past the end as well
        EXPECT_FALSE(DXGLbmpInfo(f, info)) << bits;
    }
}

TEST(SurfaceRecords, AbsurdSizesAreRefusedWithoutOverflow) {
    struct Case {
        int32_t w, h;
    } cases[] = {{0x7FFFFFFF, 0x7FFFFFFF}, {0x7FFFFFFF, 1}, {1, 0x7FFFFFFF}, {0x40000000, 0x40000000}, {23171, 23171}};
    for (const auto& c : cases) EXPECT_FALSE(DXGLcreateSurfRec(c.w, c.h, 0)) << c.w << "x" << c.h;
    EXPECT_TRUE(DXGLcreateSurfRec(3, 2, 0));
}

TEST(PngDecode, ASizeTheDataCannotFillIsRefusedBeforeAnySurfaceIsMade) {
    testkit::TempDir dir;
    testkit::writeFile(dir / "src.rgba", rawImage(3, 0, false));
    ASSERT_EQ(testkit::run("convert -size 13x7 -depth 8 rgba:'" + (dir / "src.rgba").string() + "' '" +
                           (dir / "a.png").string() + "'")
                  .status,
              0);
    const auto png = bytesOf(testkit::readFile(dir / "a.png"));
    std::unique_ptr<SurfRec> rec;
    ASSERT_EQ(DXGLdecodePicture(testpics::withDeclaredSize(png, 13, 7), 0, rec), 1);
    ASSERT_TRUE(rec);
    // 23000 square would be 2 GB of surface from a few hundred bytes of data; a few thousand
    // square still cannot come from them; 13x8 can (its last row is simply missing, so its
    // decode fails and leaves a blank surface).
    struct Case {
        uint32_t w, h;
    } refused[] = {{23000, 23000}, {4000, 4000}, {13, 70000}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& c : refused) {
        const auto lying = testpics::withDeclaredSize(png, c.w, c.h);
        EXPECT_FALSE(DXGLpngFitsData(lying)) << c.w << "x" << c.h;
        EXPECT_NE(DXGLdecodePicture(lying, 0, rec), 1) << c.w << "x" << c.h;
        EXPECT_FALSE(rec);
    }
    const auto shortRows = testpics::withDeclaredSize(png, 13, 8);
    EXPECT_TRUE(DXGLpngFitsData(shortRows));
    EXPECT_EQ(DXGLdecodePicture(shortRows, 0, rec), kPictureFailed);  // the data ends before its rows
    expectBlank(rec, 13, 8);
}

TEST(PngDecode, NoSideIsTooLongButMemoryBoundsThePicture) {
    // Long strips are small pictures: each decodes whole, its far end included.
    for (auto [w, h] : {std::pair{40000, 2}, std::pair{2, 40000}, std::pair{1000000, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto strip = bytesOf(testpics::png24(w, h, [](int32_t x, int32_t y) { return uint32_t(x + y) & 0xFF; }));
        std::unique_ptr<SurfRec> rec;
        ASSERT_EQ(DXGLdecodePicture(strip, 0, rec), kPictureMade);
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->width, w);
        EXPECT_EQ(rec->height, h);
        uint32_t last = 0;
        std::memcpy(&last, DXGLlockRec(rec.get(), 1) + int64_t(h - 1) * rec->pitch + int64_t(w - 1) * 4, 4);
        EXPECT_EQ(last, 0xFF000000u | (uint32_t(w + h - 2) & 0xFF));
    }
    // A 1-bit grey picture of 60000 square, its file padded far enough that the data could
    // fill every row, is 14 GB of surface: refused before any memory is taken.
    testkit::TempDir dir;
    ASSERT_EQ(testkit::run("convert -size 13x7 xc:red '" + (dir / "a.png").string() + "'").status, 0);
    auto square = bytesOf(testkit::readFile(dir / "a.png"));
    square[24] = 1;
    square[25] = 0;
    square = testpics::withDeclaredSize(square, 60000, 60000);
    square.resize(square.size() + 450000, 0);
    EXPECT_TRUE(DXGLpngFitsData(square));
    std::unique_ptr<SurfRec> rec;
    EXPECT_EQ(DXGLdecodePicture(square, 0, rec), kPictureRefused);
    EXPECT_FALSE(rec);
    EXPECT_FALSE(DXGLpictureFitsMemory(60000, 60000));
    EXPECT_FALSE(DXGLpictureFitsMemory(0x7FFFFFFF, 0x7FFFFFFF));
    EXPECT_TRUE(DXGLpictureFitsMemory(1000000, 1));
}

TEST(PngDecode, DamagedDataFails) {
    testkit::TempDir dir;
    testkit::writeFile(dir / "src.rgba", rawImage(7, 0, false));
    ASSERT_EQ(testkit::run("convert -size 13x7 -depth 8 rgba:'" + (dir / "src.rgba").string() + "' '" +
                           (dir / "a.png").string() + "'")
                  .status,
              0);
    auto png = bytesOf(testkit::readFile(dir / "a.png"));
    const std::string all(png.begin(), png.end());
    const size_t idat = all.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Cut before its pixel data, the header does not read and nothing is made; cut inside or
    // after it, the decode fails and leaves a blank surface of the picture's size.
    for (size_t cut : {size_t(30), idat - 4, idat + 8, png.size() / 2, png.size() - 13}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> part(png.begin(), png.begin() + int64_t(cut));
        std::unique_ptr<SurfRec> rec;
        const int32_t kind = DXGLdecodePicture(part, 0, rec);
        if (cut < idat) {
            EXPECT_EQ(kind, kPictureUnreadable);
            EXPECT_FALSE(rec);
        } else {
            EXPECT_EQ(kind, kPictureFailed);
            expectBlank(rec, 13, 7);
        }
    }
    auto flipped = png;
    flipped[idat + 6] ^= 0x55;  // inside the pixel data: its checksum no longer holds
    std::unique_ptr<SurfRec> rec;
    EXPECT_EQ(DXGLdecodePicture(flipped, 0, rec), kPictureFailed);
    expectBlank(rec, 13, 7);
    int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(DXGLpngInfo(png, &bits, &w, &h), 1);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
}

}  // namespace
