#pragma once
// A source surface's pixels given as one bit each: a set bit is the plane's colour, a clear
// one the call's colour key. Text drawn in one colour onto a keyed surface is all such a
// surface holds, and the half-size effect reads it from the bits, a thirty-second of the bytes.
#include <cstdint>

struct InkPlane {
    // Row y at words + y * stride; column x at bit x % 64 of word x / 64.
    const uint64_t* words = nullptr;
    // Words a row: at least one more than the width needs, so that 64 bits can be read from
    // any column of a row.
    int64_t stride = 0;
    int32_t width = 0, height = 0;
    uint32_t colour = 0;
};

// Words a row of a plane of this width takes.
constexpr int64_t inkPlaneStride(int32_t width) { return width > 0 ? (int64_t(width) + 63) / 64 + 1 : 1; }
