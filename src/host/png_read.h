#pragma once
// The one PNG reader: pictures the host made (captures, frame dumps, golden frames) and
// pictures from outside (the game's pictures and cursors), into B G R A rows.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

// Whether the bytes start with the PNG signature.
bool isPngSignature(std::span<const uint8_t> bytes);
// The size a PNG's header gives; false when the bytes are not a PNG whose header reads.
bool readPngSize(std::span<const uint8_t> png, int32_t& width, int32_t& height);

enum class PngColours : uint8_t {
    // The samples as stored: no gamma, 16 bits cut to their high byte, a 2-bit palette
    // picture's indices widened through 4 bits and looked up in its palette.
    kAsStored,
    // As a display shows them: sRGB by the file's own gamma (16 bits without one are linear),
    // 16 bits scaled to 8, as libpng's simplified reader gives them.
    kForDisplay,
};
// Decodes into rows of B G R A pixels (alpha 255 where the file has none), row i at
// pixels + i * pitch; the picture must be width x height. False on any error (rows decoded
// before it stay written).
bool decodePngRows(std::span<const uint8_t> png, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                   PngColours colours = PngColours::kAsStored);

// A row of 2-bit samples as its transform sees it: widened in place to 4-bit samples of the
// same values, rowbytes and depths then those of the widened row.
struct PngRowShape {
    uint32_t width = 0;
    size_t rowbytes = 0;
    uint8_t bit_depth = 0, pixel_depth = 0;
};
void widenPng2BitRow(PngRowShape& shape, uint8_t* row);

// Decodes PNG bytes of any colour type and depth into B G R A pixels, top row first, as
// stored. False, and nothing in pixels, when the bytes are not a whole PNG picture or it has
// more than mostPixels pixels.
inline constexpr int64_t kMostPngPixels = int64_t(1) << 26;
bool decodePixelsPng(std::span<const uint8_t> png, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                     int64_t mostPixels = kMostPngPixels);

}  // namespace host
