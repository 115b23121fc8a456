#pragma once
// Save thumbnails: 100x75 pictures of three bytes (blue, green, red) per pixel, rows packed.
#include <array>
#include <cstdint>

inline constexpr int32_t kThumbW = 100, kThumbH = 75, kThumbBytes = kThumbW * kThumbH * 3;

// Box-filters the 800x600 screen area of surface n into outW x outH pixels, sx x sy samples each.
int32_t DXGLmakeThumbnail(uint8_t* buffer, int32_t n, int32_t outW, int32_t outH, int32_t sx, int32_t sy);
int32_t DXGLputThumbnail(int32_t n, int32_t x, int32_t y, const uint8_t* data, int32_t w, int32_t h);
void DXGLresetThumbnails();
