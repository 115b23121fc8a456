#pragma once
// The blur's passes and its composition without tone in packed lanes: SSE2, or AVX2 when the
// processor has it (blt::currentIsa), bit for bit the scalar passes and composition. A work
// row holds four 32-bit lanes (B, G, R, A) per pixel.
#include <cstdint>

namespace fx {

// The filter passes over one row of w pixels (p2 left to right, p3 right to left, both when
// both are positive), with the both-ways pre-runs n and m; at least one of p2, p3 positive.
void blurSmoothSse2(const uint8_t* s, int64_t w, int32_t p2, int32_t p3, int64_t n, int64_t m, int32_t* ltr,
                    int32_t* rtl);
void blurSmoothAvx2(const uint8_t* s, int64_t w, int32_t p2, int32_t p3, int64_t n, int64_t m, int32_t* ltr,
                    int32_t* rtl);
// One row's composition without tone: mode 1 left to right, 2 right to left, 3 both; blend m
// (0-3) at alpha (0-255); opaque takes the alpha lane as 255.
void blurComposeSse2(int mode, int m, bool opaque, int32_t alpha, const int32_t* ltr, const int32_t* rtl, uint32_t* d,
                     int64_t w);
void blurComposeAvx2(int mode, int m, bool opaque, int32_t alpha, const int32_t* ltr, const int32_t* rtl, uint32_t* d,
                     int64_t w);

}  // namespace fx
