#pragma once
// Unaligned pixel access and lanes for the effect kernels.
#include <cstdint>
#include <cstring>

namespace fx {

inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline int32_t lane(uint32_t p, int32_t i) { return int32_t((p >> (8 * i)) & 0xFF); }

// A float as an int32, truncated toward zero; false when it is not finite or does not fit.
inline bool truncFits(double v, int32_t& out) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = int32_t(v);
    return true;
}
// The same conversion saturating, NaN giving 0.
inline int32_t truncSat(double v) {
    if (v != v) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

}  // namespace fx
