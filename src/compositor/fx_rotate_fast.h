#pragma once
// A turned row's samples eight at a time with AVX2, the same samples as stepping one by one.
#include <cstdint>

namespace fx {

// The start of a run and its two steppers (Step::advance in closed form: k steps move u by
// k * whole plus sign for each 65,536 that acc + k * frac passes), all in 32-bit ranges.
struct RotWalk {
    int32_t u, v;
    int32_t uWhole, uSign, uFrac, uAcc;
    int32_t vWhole, vSign, vFrac, vAcc;
    int32_t sl, st, sr, sb;  // the readable source
    int32_t pitch;
};

// Samples 0, 1, ... of the run into out, whole groups of eight while every sample of the
// group lies in the source; returns how many (a multiple of eight, at most n).
int64_t rotGatherAvx2(const uint8_t* src, const RotWalk& w, uint32_t* out, int64_t n);

}  // namespace fx
