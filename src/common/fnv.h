#pragma once
// FNV-1a, 32 bits: the fingerprints and checksums that saves keep.
#include <cstddef>
#include <cstdint>

namespace gsx {

inline constexpr uint32_t kFnv32Basis = 2166136261u;

// h carried on over n bytes.
inline uint32_t fnv1a32(uint32_t h, const void* data, size_t n) {
    for (const auto* b = static_cast<const uint8_t*>(data); n > 0; --n, ++b) h = (h ^ *b) * 16777619u;
    return h;
}

}  // namespace gsx
