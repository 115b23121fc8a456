#pragma once
// The compositing kernels, of one signature. The draw-mode table that holds them
// (graphics/draw_mode_table.h) is indexed by a draw's settings (entries 0-7 the plain kernel,
// 8-15 the scaled kernel); an extended draw uses entry 32 + its effect number.
#include <cstdint>

#include "common/char_record.h"
#include "compositor/blt_call.h"
#include "compositor/rect.h"

constexpr int32_t kDrawModeEntries = 80;
constexpr int32_t kFxEntryBase = 32;
constexpr int32_t kFxCount = 48;
// The settings of the plain rectangle copies: pixels copied unchanged, the colour key aside.
CharRec BLTplainCopyChar();

int32_t BLTdraw(const BltCall& call);
int32_t BLTdrawScaled(const BltCall& call);

// Effect kernels built here: 17 half size, 23 blur, 29 number display.
int32_t BLTfxHalf(const BltCall& call);
int32_t BLTfxBlur(const BltCall& call);
int32_t BLTfxNumber(const BltCall& call);
// Effects 0 colour fill, 1 sine wave, 2 mask, 3 rotation, 34 mask band, 35 offset mask.
int32_t BLTfxFill(const BltCall& call);
int32_t BLTfxWave(const BltCall& call);
int32_t BLTfxMask(const BltCall& call);
int32_t BLTfxRotate(const BltCall& call);
int32_t BLTfxMaskBand(const BltCall& call);
int32_t BLTfxMaskOffset(const BltCall& call);
// 6 line, 20 mosaic.
int32_t BLTfxLine(const BltCall& call);
int32_t BLTfxMosaic(const BltCall& call);
// The effects that read a data table, with the table's bytes in the call: 7 polyline,
// 15 instances, 18 parameter map, 19 palette, 21 grid warp, 22 raster table. The table's
// entries of these effects (graphics/draw_mode_table.h) look the table up and call them.
int32_t BLTfxPolylineWith(const BltCall& call);
int32_t BLTfxMultiWith(const BltCall& call);
int32_t BLTfxPrmMapWith(const BltCall& call);
int32_t BLTfxPaletteWith(const BltCall& call);
int32_t BLTfxPDiv16With(const BltCall& call);
int32_t BLTfxRasterWith(const BltCall& call);

// One pixel of the half-size effect: the 2x2 block (alpha forced to 255, key pixels left out)
// averaged with the destination pixel standing in for the left-out ones.
uint32_t BLThalfPixel(const uint32_t block[4], uint32_t dst, uint32_t colourKey);

// 16.16 fixed-point stepper of the scaled, rotation and line kernels.
struct BltStep {
    int32_t sign, whole, frac, acc;
};
void BLTmakeStep(BltStep* step, int32_t a, int32_t b);

// The plain draw's table index from a character's settings (0-15).
int32_t BLTplainIndex(const CharRec& c);

// Per-pixel pieces of the effects above, shared with their tests.
uint32_t BLTpalettePixel(uint32_t c, uint32_t d, const int32_t fs[4], const int32_t fd[4], const int32_t add[4]);
uint32_t BLTpaletteIndex(uint32_t s, uint32_t mask, uint32_t shift, int32_t bias, int32_t count);
int32_t BLTlineCoverage(int64_t s, int64_t t, int64_t w16, int64_t tl16);
uint32_t BLTlinePixel(uint32_t colour, uint32_t d, int32_t c, int64_t k, int64_t dFactor, const int32_t add[4]);
