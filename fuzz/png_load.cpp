// PNG pictures from outside: the probe, the decode into a surface, and the loader's
// classification of the same bytes.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/image_load.h"
#include "graphics/png_decode.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    int32_t w = 0, h = 0, bits = 0;
    if (!DXGLpngInfo(bytes, &bits, &w, &h)) return 0;
    // Pictures above a few megapixels only measure the allocator.
    if (w <= 0 || h <= 0 || int64_t(w) * h > (1 << 22)) return 0;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    DXGLpngDecode(pixels.data(), 4, w * 4, bytes, w, h);
    std::unique_ptr<SurfRec> rec;
    DXGLdecodePicture(bytes, 0, rec);
    return 0;
}
