// PNG pictures from outside: the probe, the decode into a surface, and the loader's
// classification of the same bytes, at any size the file can hold.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/image_load.h"
#include "graphics/png_decode.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    // The loader's own path first: whatever size a header declares, it must stay within
    // what the data can fill, which libFuzzer's memory limit then watches.
    std::unique_ptr<SurfRec> rec;
    DXGLdecodePicture(bytes, 0, rec);
    int32_t w = 0, h = 0, bits = 0;
    if (!DXGLpngInfo(bytes, &bits, &w, &h) || w <= 0 || h <= 0) return 0;
    // The direct decode needs a buffer of the declared size; only sizes the data can fill
    // and memory may hold are worth one, as the loader does.
    if (!DXGLpngFitsData(bytes) || !DXGLpictureFitsMemory(w, h)) return 0;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    DXGLpngDecode(pixels.data(), 4, w * 4, bytes, w, h);
    return 0;
}
