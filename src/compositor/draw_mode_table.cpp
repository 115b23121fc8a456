// The draw-mode table and the kernel call's shared state.
#include "compositor/blt.h"

// Each thread has its own current character, null at first, while gPlainCopyChar below is one
// object shared by all threads.
thread_local CharRec* gCurDrawChar = nullptr;
CharRec gPlainCopyChar;

namespace {
constexpr std::array<BltKernel, kDrawModeEntries> makeTable() {
    std::array<BltKernel, kDrawModeEntries> t{};
    // Filling the whole table first means an index with no kernel of its own still calls BLTdraw,
    // never a null pointer.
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
// Already points at the table before BLTinit runs; BLTinit only sets it to the same address again.
const BltKernel* gDrawModeTablePtr = gDrawModeTable.data();

int32_t BLThasMmx() {
    // Every processor this runs on has the packed-integer instructions.
    return 1;
}

int32_t BLTinit() {
    const int32_t has = BLThasMmx();
    if (has) gDrawModeTablePtr = gDrawModeTable.data();
    return has;
}

int32_t BLTplainIndex(const CharRec& c) {
    const bool scaled = c.scaleX != 1.0f || c.scaleY != 1.0f;
    int32_t idx = scaled ? 8 : 0;
    // Mode 1 at alpha 255 counts as unblended unless scaled. Adding 6 already sets bit 2, so tone
    // changes nothing for a blended character: scaled, mode 2, tone 128 and a key give 8 + 6 + 1 =
    // 15.
    if ((c.alphaMode == 1 && (c.alpha < 255 || scaled)) || c.alphaMode == 2 || c.alphaMode == 3) idx += 6;
    if (c.tone != 255) idx |= 4;
    if (c.colourKey != 0xFFFFFF) idx |= 1;
    return idx;
}
