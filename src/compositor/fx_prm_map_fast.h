#pragma once
// The parameter map's lookups eight pixels at a time with AVX2: for each pixel its target,
// its toned source and its weight, bit for bit the scalar steps; the caller composes the
// targets in scan order. With AVX-512 whole rows sixteen pixels at a time, targets composed
// together where they differ.
#include <cstdint>

namespace fx {

// One call's settings, in the ranges the packed lanes need (the caller checks them).
struct PrmLanes {
    const uint8_t* table;
    int32_t entries;               // at most INT32_MAX
    int32_t shiftR[3], shiftL[3];  // 8 - bits, and where each lane's bits go
    int32_t offs[3];
    int32_t cl, ct, cr, cb;
    uint32_t key;
    bool keyed, constWeight, tone;
    int32_t a1;  // alpha + 1
    int16_t f[4], add[4];
    // For the sixteen-lane rows: the destination and its pitch in pixels, every target's
    // place in it (row * stride + column) within int32.
    uint8_t* dst;
    int32_t stride;
    // When set, each entry as one word: move x in bits 0-11 and y in 12-23 (both signed),
    // alpha in 24-31.
    const uint32_t* packed;
    // When set besides, each entry as its target's offset from its source's place in bits
    // 0-23 (signed) and alpha in 24-31, for targets at most reach away from their sources.
    const uint32_t* placed;
    int32_t reach;
    // When set besides, each entry as a 16-bit word for moves of at most 7: dx + 8 in bits 0-3,
    // dy + 8 in 4-7 and alpha in 8-15; 64 << wordPairs of them (0-3), the rest zero.
    const uint16_t* words;
    int32_t wordPairs;
};

// Eight pixels: target column and row, toned source, q = (w + 1) >> 1; bit k of live set
// when pixel k draws.
struct PrmBlock {
    alignas(32) int32_t tx[8];
    alignas(32) int32_t ty[8];
    alignas(32) int32_t q[8];
    alignas(32) uint32_t s[8];
    uint32_t live;
};

// Map and source pixels at m and s; tx0 the first pixel's column before its move, ty0 its row.
void prmBlockAvx2(const PrmLanes& l, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0, PrmBlock& out);

// Pixels [0, n) of one row with AVX-512 (F, BW, CD), composed in blend mode 0-3: map and
// source pixels at m and s, tx0 the first pixel's column before its move, ty0 its row.
// Targets met twice in a block are composed in scan order; bit for bit the scalar steps.
void prmRowAvx512(const PrmLanes& l, int32_t mode, const uint8_t* m, const uint8_t* s, int32_t tx0, int32_t ty0,
                  int32_t n);

}  // namespace fx
