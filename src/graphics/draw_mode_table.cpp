// The draw-mode table, and the entries of the effects that read a data table.
#include "graphics/draw_mode_table.h"

#include "compositor/blt_fast.h"
#include "compositor/ext_prm.h"
#include "compositor/fx_context.h"
#include "script/char_table.h"
#include "script/data_table_pool.h"

static_assert(kExtPrmOwners == kCharCount, "blocks are claimed by character number");

namespace {

// The table that p1 names, as the kernels are told it.
BltFxContext contextOf(const int32_t* fxParams) {
    const DataTableSlot* t = fxParams ? TBLslot(fxParams[0]) : nullptr;
    if (!t) return {};
    return {std::span<const uint8_t>(t->data(), t->size)};
}

constexpr std::array<BltKernel, kDrawModeEntries> makeTable() {
    std::array<BltKernel, kDrawModeEntries> t{};
    for (auto& e : t) e = &BLTdraw;
    for (int i = 8; i < 16; ++i) t[size_t(i)] = &BLTdrawScaled;
    t[kFxEntryBase + 0] = &BLTfxFill;
    t[kFxEntryBase + 1] = &BLTfxWave;
    t[kFxEntryBase + 2] = &BLTfxMask;
    t[kFxEntryBase + 3] = &BLTfxRotate;
    t[kFxEntryBase + 34] = &BLTfxMaskBand;
    t[kFxEntryBase + 35] = &BLTfxMaskOffset;
    t[kFxEntryBase + 6] = &BLTfxLine;
    t[kFxEntryBase + 7] = &BLTfxPolyline;
    t[kFxEntryBase + 15] = &BLTfxMulti;
    t[kFxEntryBase + 17] = &BLTfxHalf;
    t[kFxEntryBase + 18] = &BLTfxPrmMap;
    t[kFxEntryBase + 19] = &BLTfxPalette;
    t[kFxEntryBase + 20] = &BLTfxMosaic;
    t[kFxEntryBase + 21] = &BLTfxPDiv16;
    t[kFxEntryBase + 22] = &BLTfxRaster;
    t[kFxEntryBase + 23] = &BLTfxBlur;
    t[kFxEntryBase + 29] = &BLTfxNumber;
    return t;
}
}  // namespace

const std::array<BltKernel, kDrawModeEntries> gDrawModeTable = makeTable();
const BltKernel* gDrawModeTablePtr = gDrawModeTable.data();

int32_t BLThasMmx() {
    // Every processor this runs on has the packed-integer instructions.
    return 1;
}

int32_t BLTinit() {
    const int32_t has = BLThasMmx();
    if (has) gDrawModeTablePtr = gDrawModeTable.data();
    blt::announceIsa();
    return has;
}

#define GSX_BLT_PASS                                                                                              \
    dstSurf, dstRect, dstClip, dstFactors, srcSurf, srcRect, srcBounds, srcFactors, fxSurf, reserved1, reserved2, \
        fxParams, toneAdd, reserved3, colourKey

int32_t BLTfxPolyline(GSX_BLT_ARGS) { return BLTfxPolylineWith(contextOf(fxParams), GSX_BLT_PASS); }
int32_t BLTfxMulti(GSX_BLT_ARGS) { return BLTfxMultiWith(contextOf(fxParams), GSX_BLT_PASS); }
int32_t BLTfxPrmMap(GSX_BLT_ARGS) { return BLTfxPrmMapWith(contextOf(fxParams), GSX_BLT_PASS); }
int32_t BLTfxPalette(GSX_BLT_ARGS) { return BLTfxPaletteWith(contextOf(fxParams), GSX_BLT_PASS); }
int32_t BLTfxPDiv16(GSX_BLT_ARGS) { return BLTfxPDiv16With(contextOf(fxParams), GSX_BLT_PASS); }
int32_t BLTfxRaster(GSX_BLT_ARGS) { return BLTfxRasterWith(contextOf(fxParams), GSX_BLT_PASS); }
