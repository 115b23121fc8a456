// Unpacks arbitrary bytes as an FBX image into a buffer of exactly the unpacked size.
#include <cstdint>
#include <vector>

#include "platform/files/fbx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    const uint32_t u = FPKfbxSize(image);
    if (u > (1u << 20)) return 0;  // larger claims only cost time: they are refused the same way
    std::vector<uint8_t> out(u);
    FPKfbxDecode(out, image);
    return 0;
}
