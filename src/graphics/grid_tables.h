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

// The node's dx and dy; false (outputs untouched) outside the grid.
bool TBLgetPDiv16Node(int32_t n, int32_t col, int32_t row, int32_t& x, int32_t& y);
// PDiv16Auto: fills every node by generator mode with parameters p[0..11] (p1 to p12).
void TBLautoPDiv16(int32_t n, int32_t mode, const int32_t p[12]);
// The entry's three fields; false outside the table.
bool TBLgetRstEx(int32_t n, int32_t index, int32_t f[3]);
// RstExAuto: one operation per field (mode bits 0-7, 8-15, 16-23) over entries start to
// end - 1, parameters p[0..5] (p3 to p8).
void TBLautoRstEx(int32_t n, int32_t mode, int32_t start, int32_t end, const int32_t p[6]);

// Axis maps: a u16 w, h, c and e, then three u32 byte offsets from the block's start to the
// w x h points, the c entries of the first array and the e entries of the second, each
// entry two signed 16-bit values.
void TBLaxisMapCtrl(int32_t mode, int32_t n, int32_t a, int32_t b, int32_t c, int32_t d);
// Parameter maps: 2^(a+b+c) entries of 8 bytes (three zero bytes, alpha, signed 16-bit dx
// and dy). Mode 0 builds one, 255 frees the table.
void TBLprmMapCtrl(int32_t mode, int32_t n, int32_t a, int32_t b, int32_t c, int32_t e);

// Binds the grid and raster-table commands built so far.
void TBLbindGridCommands();
