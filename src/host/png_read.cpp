#include "host/png_read.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace host {

namespace {

struct Reader {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

void readBytes(png_structp png, png_bytep dst, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (n > r->data.size() - r->pos) png_error(png, "read past the end");
    std::memcpy(dst, r->data.data() + r->pos, n);
    r->pos += n;
}
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

}  // namespace

bool decodePixelsPng(std::span<const uint8_t> bytes, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                     int64_t mostPixels) {
    pixels.clear();
    width = height = 0;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // What the error path sees lives behind one pointer taken before the jump point.
    struct State {
        Reader reader;
        std::vector<uint8_t> out;
        std::vector<png_bytep> rows;
    };
    auto st = std::make_unique<State>();
    st->reader = Reader{bytes, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &st->reader, &readBytes);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    if (w == 0 || h == 0 || int64_t(w) * int64_t(h) > mostPixels) png_error(png, "size");
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (depth == 16) png_set_strip_16(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "row size");
    st->out.resize(size_t(w) * size_t(h) * 4);
    st->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = st->out.data() + size_t(y) * size_t(w) * 4;
    png_read_image(png, st->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    pixels = std::move(st->out);
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

}  // namespace host
