#pragma once
// Script arithmetic: 32-bit, wrapping, and never trapping. Every division site of the
// engine (operators, register commands, the shared operation codes) uses these.
#include <cstdint>

namespace gsx {

inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t wrapNeg(int32_t a) { return int32_t(0u - uint32_t(a)); }

// The one rule: a division or remainder by zero gives 0; INT_MIN / -1 wraps to INT_MIN and
// INT_MIN % -1 is 0. Otherwise C++ semantics (quotient truncated towards zero).
inline int32_t safeDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return wrapNeg(a);
    return a / b;
}
inline int32_t safeRem(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}
inline uint32_t safeUDiv(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }
inline uint32_t safeURem(uint32_t a, uint32_t b) { return b == 0 ? 0 : a % b; }

// Shifts by (b & 31), as 32-bit x86 shifts do.
inline int32_t shl32(int32_t a, int32_t b) { return int32_t(uint32_t(a) << (uint32_t(b) & 31)); }
inline int32_t sar32(int32_t a, int32_t b) { return a >> (uint32_t(b) & 31); }
inline int32_t shr32(int32_t a, int32_t b) { return int32_t(uint32_t(a) >> (uint32_t(b) & 31)); }

}  // namespace gsx
