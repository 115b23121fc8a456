#pragma once
// The draw-mode table: the 80 kernels of one signature that the layer pass and the copies
// call. The effects that read a data table have their entries here: each looks up the table
// its first parameter names and tells the compositor's kernel of it.
#include <array>
#include <cstdint>

#include "compositor/blt.h"

extern const std::array<BltKernel, kDrawModeEntries> gDrawModeTable;
extern const BltKernel* gDrawModeTablePtr;

// 1 when the processor has the packed-integer (MMX) instructions, else 0. BLTinit stores the
// table's address when it says 1; the table is used whatever it says.
int32_t BLThasMmx();
int32_t BLTinit();

// 7 polyline, 15 instances, 18 parameter map, 19 palette, 21 grid warp, 22 raster table.
int32_t BLTfxPolyline(const BltCall& call);
int32_t BLTfxMulti(const BltCall& call);
int32_t BLTfxPrmMap(const BltCall& call);
int32_t BLTfxPalette(const BltCall& call);
int32_t BLTfxPDiv16(const BltCall& call);
int32_t BLTfxRaster(const BltCall& call);
