#pragma once
// Arithmetic shared by the table generators: 64-bit products (never wrapping on script
// values), the one division rule, saturating float conversion and signed 16-bit stores.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tbl {

// A product shifted right arithmetically by n, formed in 64 bits.
inline int64_t mulShr(int64_t a, int64_t b, int n) { return (a * b) >> n; }
// Division truncating toward zero; by zero gives 0, as every division of the engine.
inline int64_t div(int64_t a, int64_t b) {
    if (b == 0) return 0;
    if (b == -1) return int64_t(uint64_t(0) - uint64_t(a));
    return a / b;
}
inline int64_t rem(int64_t a, int64_t b) { return b == 0 || b == -1 ? 0 : a % b; }
// Truncated and saturated to [lo, hi]; NaN gives 0.
inline int64_t sat(double v, int64_t lo = std::numeric_limits<int32_t>::min(),
                   int64_t hi = std::numeric_limits<int32_t>::max()) {
    if (std::isnan(v)) return 0;
    if (v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return int64_t(std::trunc(v));
}
inline void put16(uint8_t* at, int64_t v) {
    const int16_t s = int16_t(uint16_t(uint64_t(v)));
    std::memcpy(at, &s, 2);
}
inline int32_t get16(const uint8_t* at) {
    int16_t s;
    std::memcpy(&s, at, 2);
    return s;
}
inline uint32_t getU16(const uint8_t* at) {
    uint16_t s;
    std::memcpy(&s, at, 2);
    return s;
}

}  // namespace tbl
