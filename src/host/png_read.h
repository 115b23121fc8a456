#pragma once
// A PNG file's pixels, as png_write.h writes them: the one reader for pictures the host itself
// made (captures, frame dumps, golden frames).
#include <cstdint>
#include <span>
#include <vector>

namespace host {

// Decodes PNG bytes of any colour type and depth into B G R A pixels, top row first (alpha 255
// where the file has none); no gamma is applied. False, and nothing in pixels, when the bytes
// are not a whole PNG picture or it has more than mostPixels pixels.
inline constexpr int64_t kMostPngPixels = int64_t(1) << 26;
bool decodePixelsPng(std::span<const uint8_t> png, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                     int64_t mostPixels = kMostPngPixels);

}  // namespace host
