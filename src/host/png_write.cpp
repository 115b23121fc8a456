/*
 * Turns B G R A pixels into an RGB PNG, in memory or in a file, dropping alpha. The screen
 * functions first copy what the display shows and give up when there is none. Writing a file
 * encodes the whole picture before the path is opened, so pixels that fail to encode leave an
 * existing file untouched.
 */
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "host/png_write.h"

namespace host {

bool writeScreenPng(const Display& display, const std::string& path) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    return display.screenCopy(pixels, width, height) && writePixelsPng(pixels, width, height, path);
}

bool encodeScreenPng(const Display& display, std::vector<uint8_t>& png) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    return display.screenCopy(pixels, width, height) && encodePixelsPng(pixels, width, height, png);
}

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// The bytes are in the vector already; a null flush would make libpng use its own, which takes the
// io pointer for a FILE.
void flushNothing(png_structp) {}
}  // namespace

bool encodePixelsPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    out.clear();
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * 4) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Made before the jump point, so an error's jump skips no destructor and the row is freed on
    // return.
    std::vector<uint8_t> row(size_t(width) * 3);
    // libpng errors below land here; the bytes gathered so far are dropped, so no partial picture
    // is handed out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, &appendBytes, &flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = pixels.data() + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            row[size_t(x) * 3 + 0] = s[x * 4 + 2];
            row[size_t(x) * 3 + 1] = s[x * 4 + 1];
            row[size_t(x) * 3 + 2] = s[x * 4 + 0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePixelsPng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!encodePixelsPng(pixels, width, height, bytes)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    // The flush brings out a late write error, such as a full disk, since the result of the
    // closing fclose is lost.
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() && std::fflush(f.get()) == 0;
}

}  // namespace host
