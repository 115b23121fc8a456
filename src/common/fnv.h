#pragma once
// FNV-1a, 32 and 128 bits: the fingerprints and checksums that saves keep.
#include <cstddef>
#include <cstdint>

namespace gsx {

inline constexpr uint32_t kFnv32Basis = 2166136261u;

// h carried on over n bytes.
inline uint32_t fnv1a32(uint32_t h, const void* data, size_t n) {
    for (const auto* b = static_cast<const uint8_t*>(data); n > 0; --n, ++b) h = (h ^ *b) * 16777619u;
    return h;
}

// 128 bits, for what must tell apart any two inputs ever met (a module image a save was made
// with): no two are found alike short of some 2^64 tries.
struct Fnv128 {
    uint64_t lo, hi;
    bool operator==(const Fnv128&) const = default;
};
inline constexpr Fnv128 kFnv128Basis{0x62B821756295C58Dull, 0x6C62272E07BB0142ull};

inline Fnv128 fnv1a128(Fnv128 h, const void* data, size_t n) {
    __extension__ using u128 = unsigned __int128;
    u128 x = u128(h.hi) << 64 | h.lo;
    // The prime is 2^88 + 0x13B.
    for (const auto* b = static_cast<const uint8_t*>(data); n > 0; --n, ++b) {
        x ^= *b;
        x = x * 0x13Bu + (x << 88);
    }
    return {uint64_t(x), uint64_t(x >> 64)};
}

}  // namespace gsx
