#pragma once
// 16-pixel displacement grids and raster tables in the data-table pool.
//
// A grid is a u16 width and a u16 height, then width x height nodes row by row, each a
// signed 16-bit dx and dy. A raster table is entries of three signed 16-bit fields (the
// raster effect's dx, dy and key).
#include <cstdint>

// A zero-filled grid of w x h nodes (each 0 to 65535); the slot is left empty otherwise.
uint8_t* TBLallocPDiv16(int32_t n, int32_t w, int32_t h);
// PDiv16Set: mode 16 sets the node to the polar point (angle, radius), mode 32 first adds
// (x, y)'s length to the radius and its angle to the angle; any other mode sets (x, y).
// Nodes outside the grid are not touched.
void TBLsetPDiv16Node(int32_t n, int32_t col, int32_t row, int32_t mode, int32_t x, int32_t y, int32_t angle,
                      int32_t radius);
// A zero-filled raster table of count entries; with clear 0 a table of exactly count
// entries is kept as it is.
uint8_t* TBLallocRstEx(int32_t n, int32_t count, int32_t clear);
// The entry's fields become the low 16 bits of the three values; nothing outside the table.
void TBLsetRstEx(int32_t n, int32_t index, int32_t f0, int32_t f1, int32_t f2);

// Binds the grid and raster-table commands built so far.
void TBLbindGridCommands();
