// BMP pictures from outside: header checks and every row converter into 16, 24 and 32 bits,
// at any size the file can hold.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/bmp.h"
#include "graphics/image_load.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::unique_ptr<SurfRec> rec;
    DXGLdecodePicture(bytes, 0, rec);
    BmpInfo info;
    // Accepted headers promise rows that fit the data, so the outputs stay a few times its size.
    if (!DXGLbmpInfo(bytes, info)) return 0;
    for (int32_t bits : {16, 24, 32}) {
        const int64_t pitch = (int64_t(info.width) * (bits / 8) + 3) / 4 * 4;
        if (pitch > INT32_MAX) continue;
        std::vector<uint8_t> out(size_t(pitch * info.height));
        DXGLbmpConvert(info, bytes, out.data(), bits, int32_t(pitch));
    }
    return 0;
}
