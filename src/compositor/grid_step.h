#pragma once
// The grid warp's fixed-point stepper: a signed difference of whole pixels cut into 16 equal
// parts, carried in 1/65,536 so that after i steps the value has moved by exactly d * i / 16
// rounded toward zero, and after 16 steps by exactly d.
#include <cstdint>

struct GridStep {
    int64_t sign = 0;   // -1, 0 or +1: the sign of d
    int64_t whole = 0;  // pixels per part, with the sign of d
    int64_t frac = 0;   // (|d| mod 16) * 4096: the rest in 1/65,536
    int64_t acc = 0;
};

inline GridStep GRIDmakeStep(int64_t d) {
    const int64_t m = d < 0 ? -d : d;
    const int64_t s = d < 0 ? -1 : (d > 0 ? 1 : 0);
    return GridStep{s, s * (m >> 4), (m & 15) * 4096, 0};
}

// One step of the value v: whole, and sign more when the accumulator reaches 65,536 (which is
// then taken off). The accumulator stays below 2 * 65,536, so its bit 16 is the carry.
inline void GRIDadvance(GridStep& st, int64_t& v) {
    st.acc += st.frac;
    const int64_t carry = st.acc >> 16;
    st.acc &= 0xFFFF;
    v += st.whole + (st.sign & -carry);
}
