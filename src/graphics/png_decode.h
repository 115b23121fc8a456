#pragma once
// PNG pictures from a byte buffer into 32-bit B, G, R, A rows, as the host's reader decodes
// them.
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
