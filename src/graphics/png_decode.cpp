#include "graphics/png_decode.h"

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <cstring>
#include <vector>

namespace {

struct MemReader {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

// A libpng error ends the probe or the decode through its jump buffer; warnings are dropped.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

png_structp newReader() {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return nullptr;
    // No side is too long by itself: a picture is bounded by its memory, which the loader
    // checks before it makes a surface (and the data must be able to fill it).
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Text and colour-profile chunks are never used; skipping them keeps a hostile file from
    // making the reader inflate megabytes of them. Other chunks stay small.
    static const png_byte kSkipped[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X', 't', 0,   'i', 'T', 'X',
                                        't', 0,   'i', 'C', 'C', 'P', 0,   's', 'P', 'L', 'T', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
    png_set_chunk_malloc_max(png, 1 << 20);
    return png;
}

}  // namespace

void DXGLpngMemRead(png_structp png, png_bytep dst, size_t length) {
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    if (length > r->data.size() - r->pos) png_error(png, "read past the end");
    std::memcpy(dst, r->data.data() + r->pos, length);
    r->pos += length;
}

void DXGLpngExpand2Bit(png_structp, png_row_infop info, png_bytep row) {
    // Two 2-bit samples per nibble become two 4-bit samples of the same values, one byte.
    static constexpr uint8_t kWiden[16] = {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13,
                                           0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33};
    if (info->bit_depth != 2) return;
    const size_t w = info->width;
    const size_t b = (w + 1) / 2;
    for (size_t j = b; j-- > 0;) {
        const uint8_t src = row[j / 2];
        row[j] = kWiden[(j & 1) ? (src & 0x0F) : (src >> 4)];
    }
    info->rowbytes = b;
    info->bit_depth = 4;
    info->pixel_depth = 4;
}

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
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return 0;
    png_structp png = newReader();
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    MemReader reader{data, 0};
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return 0;
    }
    png_set_read_fn(png, &reader, DXGLpngMemRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    png_destroy_read_struct(&png, &info, &endInfo);
    if (bits) *bits = 32;
    if (width) *width = int32_t(w);
    if (height) *height = int32_t(h);
    return 1;
}

int32_t DXGLpngDecode(uint8_t* pixels, int32_t bytesPerPixel, int32_t pitch, std::span<const uint8_t> data,
                      int32_t width, int32_t height) {
    if (!pixels || data.empty() || bytesPerPixel != 4 || pitch <= 0) return 0;
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return 0;
    png_structp png = newReader();
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    // Everything the error path may see lives behind one pointer taken before the jump point.
    struct State {
        MemReader reader;
        std::vector<png_bytep> rows;
        png_color palette[256] = {};
        uint8_t paletteAlpha[256];
    };
    auto st = std::make_unique<State>();
    st->reader = MemReader{data, 0};
    std::memset(st->paletteAlpha, 255, sizeof st->paletteAlpha);
    auto& rows = st->rows;
    auto& palette = st->palette;
    auto& paletteAlpha = st->paletteAlpha;
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return 0;
    }
    png_set_read_fn(png, &st->reader, DXGLpngMemRead);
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
        png_set_read_user_transform_fn(png, DXGLpngExpand2Bit);
        png_set_user_transform_info(png, nullptr, 4, 1);
    } else {
        if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
        if (hasTrns) png_set_tRNS_to_alpha(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            // Grey below 8 bits is widened to 8 bits and then, like all grey, to RGB, so
            // that every row holds whole 32-bit pixels.
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        if (depth == 16) png_set_strip_16(png);
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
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
    return 1;
}
