// The draw-mode table, and the entries of the effects that read a data table.
#include "graphics/draw_mode_table.h"

#include <cpuid.h>

#include "compositor/blt_fast.h"
#include "compositor/ext_prm.h"
#include "script/char_table.h"
#include "script/data_table_pool.h"

// Blocks are claimed under the same numbers as characters, so changing one count without the other
// has to stop the build.
static_assert(kExtPrmOwners == kCharCount, "blocks are claimed by character number");

namespace {

// The call with the bytes of the table that p1 names.
BltCall withTable(const BltCall& call) {
    // The incoming call is const, so the table goes into a copy. The span views the slot's bytes
    // without copying them, and null parameters or a slot that isn't found give an empty span,
    // with which the kernel still runs.
    BltCall told = call;
    const DataTableSlot* t = call.fxParams ? TBLslot(call.fxParams[0]) : nullptr;
    told.table = t ? std::span<const uint8_t>(t->data(), t->size) : std::span<const uint8_t>{};
    return told;
}

constexpr std::array<BltKernel, kDrawModeEntries> makeTable() {
    std::array<BltKernel, kDrawModeEntries> t{};
    // Filling the whole array first leaves no null entry to call. Entries 8 to 15 are then
    // replaced by the scaled kernel, and effect numbers with no line below, such as 4 and 5, keep
    // what these loops put there.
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
// The pointer is valid from the start, so kernels can be reached through it before BLTinit runs or
// when the processor check gives 0.
const BltKernel* gDrawModeTablePtr = gDrawModeTable.data();

int32_t BLThasMmx() {
    // Leaf 1's EDX bit 23; no leaf 1 (or no CPUID) means no packed-integer instructions.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return (edx >> 23) & 1u ? 1 : 0;
}

int32_t BLTinit() {
    const int32_t has = BLThasMmx();
    if (has) gDrawModeTablePtr = gDrawModeTable.data();
    // Runs whatever the check gave; the result only goes back to the caller.
    blt::announceIsa();
    return has;
}

int32_t BLTfxPolyline(const BltCall& call) { return BLTfxPolylineWith(withTable(call)); }
int32_t BLTfxMulti(const BltCall& call) { return BLTfxMultiWith(withTable(call)); }
int32_t BLTfxPrmMap(const BltCall& call) { return BLTfxPrmMapWith(withTable(call)); }
int32_t BLTfxPalette(const BltCall& call) { return BLTfxPaletteWith(withTable(call)); }
int32_t BLTfxPDiv16(const BltCall& call) { return BLTfxPDiv16With(withTable(call)); }
int32_t BLTfxRaster(const BltCall& call) { return BLTfxRasterWith(withTable(call)); }
