#pragma once
// Building a surface from several pictures, and the cell tables that cut a surface into
// animation frames.
#include <cstdint>

#include "graphics/surface.h"

// Over composition of one 32-bit pixel (bytes B, G, R, A) onto another.
uint32_t DXGLoverPixel(uint32_t src, uint32_t dst);

int32_t DXGLpasteSurf(int32_t n, int32_t x, int32_t y, const char* name, uint32_t flags, int32_t reserved,
                      int32_t cacheIncrement);
int32_t DXGLpasteMasked(int32_t n, int32_t mask, int32_t x, int32_t y, const char* name, const char* maskName,
                        uint32_t flags, int32_t cacheIncrement);

// A table ends at its first entry whose srcW or srcH is 0.
int32_t DXGLsetCellTable(int32_t n, const SurfCell* cells, int32_t copy);
int32_t DXGLclearCellTable(int32_t n);
// The number of cells of surface n's table (0 when it has none).
int32_t DXGLcellCount(int32_t n);
int32_t DXGLselectCell(int32_t character, int32_t index, int32_t surface);
