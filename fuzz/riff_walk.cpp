// Walks arbitrary bytes as a WAV image and reads every byte of the sound data it finds.
#include <cstdint>
#include <span>

#include "sound/wave_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    WaveImage w;
    if (!DSLparseWave(image, w)) return 0;
    (void)DSLformatPlayable(w.format);
    uint32_t sum = 0;
    for (uint8_t b : image.subspan(w.dataOffset, w.dataLength)) sum += b;
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
