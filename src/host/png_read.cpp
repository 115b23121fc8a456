#include "host/png_read.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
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
// A libpng error ends the read through its jump buffer; warnings are dropped.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

png_structp newReader() {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return nullptr;
    // No side is too long by itself: a picture is bounded by its memory, which the caller
    // checks before it makes room for the rows (and the data must be able to fill them).
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Text and colour-profile chunks are never used; skipping them keeps a hostile file from
    // making the reader inflate megabytes of them. Other chunks stay small.
    static const png_byte kSkipped[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X', 't', 0,   'i', 'T', 'X',
                                        't', 0,   'i', 'C', 'C', 'P', 0,   's', 'P', 'L', 'T', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
    png_set_chunk_malloc_max(png, 1 << 20);
    return png;
}

void expand2Bit(png_structp, png_row_infop info, png_bytep row) {
    PngRowShape shape{info->width, info->rowbytes, info->bit_depth, info->pixel_depth};
    widenPng2BitRow(shape, row);
    info->rowbytes = shape.rowbytes;
    info->bit_depth = shape.bit_depth;
    info->pixel_depth = shape.pixel_depth;
}

// The stored samples, widened to whole 32-bit pixels.
void asStored(png_structp png, int depth, int colourType, bool hasTrns) {
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Grey below 8 bits is widened to 8 bits and then, like all grey, to RGB.
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (depth == 16) png_set_strip_16(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Colours for a display are those of libpng's simplified reader, which takes the file's gamma
// to sRGB; the pixels go straight into the rows.
bool decodeForDisplay(std::span<const uint8_t> bytes, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    if (int64_t(img.width) != width || int64_t(img.height) != height || pitch < int64_t(width) * 4) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_BGRA;
    // The image is freed by the finish, whatever it returns.
    return png_image_finish_read(&img, nullptr, pixels, pitch, nullptr) != 0;
}

}  // namespace

bool isPngSignature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool readPngSize(std::span<const uint8_t> bytes, int32_t& width, int32_t& height) {
    width = height = 0;
    if (!isPngSignature(bytes)) return false;
    png_structp png = newReader();
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    Reader reader{bytes, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, &readBytes);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

void widenPng2BitRow(PngRowShape& shape, uint8_t* row) {
    // Two 2-bit samples per nibble become two 4-bit samples of the same values, one byte.
    static constexpr uint8_t kWiden[16] = {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13,
                                           0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33};
    if (shape.bit_depth != 2) return;
    const size_t b = (size_t(shape.width) + 1) / 2;
    for (size_t j = b; j-- > 0;) {
        const uint8_t src = row[j / 2];
        row[j] = kWiden[(j & 1) ? (src & 0x0F) : (src >> 4)];
    }
    shape.rowbytes = b;
    shape.bit_depth = 4;
    shape.pixel_depth = 4;
}

bool decodePngRows(std::span<const uint8_t> bytes, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                   PngColours colours) {
    if (!pixels || pitch <= 0 || !isPngSignature(bytes)) return false;
    if (colours == PngColours::kForDisplay) return decodeForDisplay(bytes, pixels, pitch, width, height);
    png_structp png = newReader();
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    // Everything the error path may see lives behind one pointer taken before the jump point.
    struct State {
        Reader reader;
        std::vector<png_bytep> rows;
        png_color palette[256] = {};
        uint8_t paletteAlpha[256];
    };
    auto st = std::make_unique<State>();
    st->reader = Reader{bytes, 0};
    std::memset(st->paletteAlpha, 255, sizeof st->paletteAlpha);
    auto& rows = st->rows;
    auto& palette = st->palette;
    auto& paletteAlpha = st->paletteAlpha;
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return false;
    }
    png_set_read_fn(png, &st->reader, &readBytes);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    if (int64_t(w) != width || int64_t(h) != height || pitch < int64_t(w) * 4) png_error(png, "size");
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A 2-bit palette picture takes the system's own row transform to 4-bit indices, which
    // are then looked up here; libpng would run that transform only after its own expansion.
    const bool indexed2 = colourType == PNG_COLOR_TYPE_PALETTE && depth == 2;
    if (indexed2) {
        png_colorp pal = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &pal, &count) && pal)
            std::memcpy(palette, pal, sizeof(png_color) * size_t(std::min(count, 256)));
        png_bytep trans = nullptr;
        int transCount = 0;
        if (hasTrns && png_get_tRNS(png, info, &trans, &transCount, nullptr) && trans)
            std::memcpy(paletteAlpha, trans, size_t(std::min(transCount, 256)));
        png_set_read_user_transform_fn(png, &expand2Bit);
        png_set_user_transform_info(png, nullptr, 4, 1);
    } else {
        asStored(png, depth, colourType, hasTrns);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > size_t(pitch)) png_error(png, "row size");
    rows.resize(h);
    for (png_uint_32 i = 0; i < h; ++i) rows[i] = pixels + size_t(i) * size_t(pitch);
    png_read_image(png, rows.data());
    png_read_end(png, endInfo);
    png_destroy_read_struct(&png, &info, &endInfo);
    if (indexed2) {
        // Each row holds w 4-bit indices; widen it in place from its end.
        for (png_uint_32 y = 0; y < h; ++y) {
            uint8_t* row = rows[y];
            for (png_uint_32 x = w; x-- > 0;) {
                const uint8_t idx = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
                const png_color c = palette[idx];
                uint8_t* out = row + size_t(x) * 4;
                out[0] = c.blue;
                out[1] = c.green;
                out[2] = c.red;
                out[3] = paletteAlpha[idx];
            }
        }
    }
    return true;
}

bool decodePixelsPng(std::span<const uint8_t> bytes, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                     int64_t mostPixels) {
    pixels.clear();
    width = height = 0;
    int32_t w = 0, h = 0;
    if (!readPngSize(bytes, w, h) || w <= 0 || h <= 0) return false;
    if (int64_t(w) * int64_t(h) > mostPixels || int64_t(w) * 4 > INT32_MAX) return false;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    if (!decodePngRows(bytes, out.data(), w * 4, w, h)) return false;
    pixels = std::move(out);
    width = w;
    height = h;
    return true;
}

}  // namespace host
