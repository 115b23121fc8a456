#pragma once
// FBX: the system's LZ77 container. A 16-byte header ("FBX", version 1, the packed file's
// three-letter extension, 5 reserved bytes, u32 unpacked size), then blocks of operations
// steered by tag bytes of four 2-bit codes. Decoding keeps its state in the call, so both
// threads may unpack at once; it never reads past the image nor writes past the output.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr size_t kFbxHeaderSize = 16;

// The header's unpacked size when the image starts with "FBX" and version 1, else 0.
uint32_t FPKfbxSize(std::span<const uint8_t> image);
// Unpacks the whole image into out, which must hold at least FPKfbxSize bytes. 1 on success;
// 0 when the header is not FBX version 1 or the stream is corrupt (it would read past the
// image, write past the unpacked size, refer before the output's start, or ends early).
int32_t FPKfbxDecode(std::span<uint8_t> out, std::span<const uint8_t> image);

// The authoring side (the packer and tests): packs data into an FBX image whose header
// carries ext (its first three bytes). blockSize cuts the body into blocks of at most that
// many output bytes; back references reach across blocks.
std::vector<uint8_t> FBXencode(std::span<const uint8_t> data, std::string_view ext = "BIN", size_t blockSize = 65536);
