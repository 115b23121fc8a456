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

// One step of the value v; returns how far v moved.
inline int64_t GRIDadvance(GridStep& st, int64_t& v) {
    int64_t moved = st.whole;
    st.acc += st.frac;
    if (st.acc >= 65536) {
        moved += st.sign;
        st.acc -= 65536;
    }
    v += moved;
    return moved;
}
