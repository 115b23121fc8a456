#pragma once
// The samples of n pixels of a grid-warp cell whose corners, and so all its samples, lie in the
// readable source, from the cell's corner pixel and its column differences dX and dY. After i
// steps a GridStep has moved its value by exactly d * i / 16 rounded toward zero, which one
// running sum per axis gives directly: u = i * d * 4096 (plus 65,535 for a negative d, so that
// the shift rounds toward zero), the offset u >> 16. i0 is the cell's first pixel drawn.
#include <cstdint>
#include <cstring>

inline void GRIDgatherLoads(uint32_t* to, int64_t n, int64_t i0, const uint8_t* corner, int64_t dX, int64_t dY,
                            int64_t pitch) {
    int64_t ux = (dX < 0 ? 65535 : 0) + i0 * dX * 4096, uy = (dY < 0 ? 65535 : 0) + i0 * dY * 4096;
    const int64_t fx = dX * 4096, fy = dY * 4096;
    for (int64_t i = 0; i < n; ++i) {
        std::memcpy(&to[i], corner + (ux >> 16) * 4 + (uy >> 16) * pitch, 4);
        ux += fx;
        uy += fy;
    }
}

// Whether GRIDgatherAvx2 takes a cell: every sum and byte offset fits 32-bit lanes.
inline bool GRIDgatherFits(int64_t dX, int64_t dY, int64_t pitch) {
    const int64_t ax = dX < 0 ? -dX : dX, ay = dY < 0 ? -dY : dY;
    return ax < 16384 && ay < 16384 && ax * 4 + ay * (pitch < 0 ? -pitch : pitch) < (int64_t(1) << 30);
}

// The same samples, their offsets worked out eight at a time in AVX2 lanes, read with packed
// gathers or with one plain load each: AVX2 only, and only for a cell GRIDgatherFits takes.
void GRIDgatherAvx2(uint32_t* to, int64_t n, int64_t i0, const uint8_t* corner, int64_t dX, int64_t dY, int64_t pitch);
void GRIDloadsAvx2(uint32_t* to, int64_t n, int64_t i0, const uint8_t* corner, int64_t dX, int64_t dY, int64_t pitch);
