#pragma once
// Ogg Vorbis files held whole in memory, read by vorbisfile through callbacks.
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <span>
#include <vector>

// The data source of the callbacks: the image and the read position in it.
struct OggMemorySource {
    std::span<const uint8_t> image;
    uint32_t readPos = 0;
};

// read copies what is left after the read position; seek refuses a whence other than
// 0, 1, 2 and any position before the start or past the end of the image.
ov_callbacks OGGmemoryCallbacks();

// Decodes a whole image to 16-bit little-endian PCM; false when it does not open as Ogg
// Vorbis. Stops at a hard decoding error, keeping what came before.
bool OGGdecodeImage(std::span<const uint8_t> image, int32_t& channels, int32_t& rate, std::vector<uint8_t>& pcm);
