#pragma once
// The draw-mode table: the 80 kernels of one signature that the layer pass and the copies
// call. The effects that read a data table have their entries here: each looks up the table
// its first parameter names and tells the compositor's kernel of it.
#include <array>
#include <cstdint>

#include "compositor/blt.h"

extern const std::array<BltKernel, kDrawModeEntries> gDrawModeTable;
extern const BltKernel* gDrawModeTablePtr;

int32_t BLThasMmx();
int32_t BLTinit();

// 7 polyline, 15 instances, 18 parameter map, 19 palette, 21 grid warp, 22 raster table.
int32_t BLTfxPolyline(GSX_BLT_ARGS);
int32_t BLTfxMulti(GSX_BLT_ARGS);
int32_t BLTfxPrmMap(GSX_BLT_ARGS);
int32_t BLTfxPalette(GSX_BLT_ARGS);
int32_t BLTfxPDiv16(GSX_BLT_ARGS);
int32_t BLTfxRaster(GSX_BLT_ARGS);
