#pragma once
// PNG pictures through libpng, decoded from a byte buffer into 32-bit B, G, R, A rows.
#include <png.h>

#include <cstdint>
#include <span>

// 1 when data starts with the PNG signature and its header reads; writes 32 bits and the size
// through the pointers that are not null.
int32_t DXGLpngInfo(std::span<const uint8_t> data, int32_t* bits, int32_t* width, int32_t* height);
// Whether data is long enough for the picture its header declares: the rows, filtered at the
// file's own depth, cannot come from less than a 1/1032 share of it (deflate's best ratio).
bool DXGLpngFitsData(std::span<const uint8_t> data);
// Decodes into rows of 32-bit pixels, row i at pixels + i * pitch. The picture must be
// width x height (the size of the surface the rows belong to). 0 on any error.
int32_t DXGLpngDecode(uint8_t* pixels, int32_t bytesPerPixel, int32_t pitch, std::span<const uint8_t> data,
                      int32_t width, int32_t height);

// The memory reader and the row transform for 2-bit pictures (libpng callbacks).
void DXGLpngMemRead(png_structp png, png_bytep dst, size_t length);
void DXGLpngExpand2Bit(png_structp png, png_row_infop info, png_bytep row);
