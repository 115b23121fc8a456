/*
 * Composes pictures onto existing surfaces and manages the cell tables from which characters take
 * their source rectangle. A paste loads its picture into a separate record, blends it pixel by
 * pixel with clipping, and then logs the layer in the surface's listing, so that the result can be
 * described as a sequence of files. While displayRebuild is set, nothing is logged. The cell
 * functions keep the table pointer, its ownership bit and its separately stored length in step,
 * and DXGLselectCell relies on that length.
 */
#include "graphics/paste.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/files/file_asks.h"
#include "script/char_table.h"
#include "graphics/image_load.h"
#include "graphics/rebuild_log.h"
#include "graphics/graphics_state.h"
#include "script/script_state.h"

namespace {

// The length of each surface's cell table, which the record does not keep.
std::vector<int32_t>& cellCounts() {
    // Indexed by surface number and built on first use. DXGLsetCellTable and DXGLclearCellTable
    // must update it together with the record's cells pointer.
    static std::vector<int32_t> counts(kSurfCount, 0);
    return counts;
}

// A pasted part is loaded as a 32-bit picture into a record of its own, through the image
// cache: pasting borrows no slot, so the loader thread and the screen never see a half-built
// scratch surface.
constexpr uint32_t kPartFlags = 0x800;

// The paste entry at the listing's count position: appended when the picture has a key,
// else cleared without being counted.
void logLayer(int32_t listing, int32_t key, const SurfLayerRec& rec) {
    const int32_t count = gGraphics.surfLayerCount[size_t(listing)];
    // A listing that already has kSurfLayers entries takes no more; the paste itself still stands.
    if (count < 0 || count >= kSurfLayers) return;
    // All listings share flat arrays, each owning kSurfLayers consecutive places; keys and records
    // use the same index.
    const size_t at = size_t(listing) * kSurfLayers + size_t(count);
    if (key != 0) {
        gGraphics.surfLayerKeys[at] = key;
        gGraphics.surfRebuildLog[at] = rec;
        ++gGraphics.surfLayerCount[size_t(listing)];
    } else {
        // As the count does not move, the next paste into this listing writes to the same place.
        gGraphics.surfLayerKeys[at] = 0;
        gGraphics.surfRebuildLog[at] = kEmptySurfLayer;
    }
}

// Position in the low 16 bits, size in the high 16: packed(-3, 100) is 0x0064FFFD. Masking keeps a
// negative position from disturbing the size, and unsigned arithmetic avoids signed overflow.
int32_t packed(int32_t v, int32_t size) { return int32_t((uint32_t(v) & 0xFFFF) + uint32_t(size) * 65536u); }

}  // namespace

uint32_t DXGLoverPixel(uint32_t s, uint32_t d) {
    const uint32_t as = s >> 24, ad = d >> 24;
    // The combined alpha. For as = 128 over ad = 255 it is 255, with weights wd = 127 and ws =
    // 128, so channels 100 and 200 mix to (12700 + 25600) / 255 = 150.
    const uint32_t ao = 255 - (255 - as) * (255 - ad) / 255;
    // Happens only when both pixels are fully transparent, and prevents a division by zero below.
    if (ao == 0) return d;
    // Dividing by ao keeps the colour unmultiplied: over an empty pixel wd is 0 and ws 255, so the
    // source colour is stored as it is.
    const uint32_t wd = (255 - as) * ad / ao, ws = as * 255 / ao;
    uint32_t out = ao << 24;
    for (int i = 0; i < 3; ++i) {
        const uint32_t dc = (d >> (8 * i)) & 0xFF, sc = (s >> (8 * i)) & 0xFF;
        out |= std::min<uint32_t>((dc * wd + sc * ws) / 255, 255) << (8 * i);
    }
    return out;
}

int32_t DXGLpasteSurf(int32_t n, int32_t x, int32_t y, const char* name, uint32_t flags, int32_t,
                      int32_t cacheIncrement) {
    if (!DXGLinRange(n)) return 0;  // any slot; a valid one is composed onto
    // During a rebuild the listing is -1, which both skips the empty-listing test below and keeps
    // the replayed paste from being logged again.
    const int32_t listing = gGraphics.displayRebuild ? -1 : DXGLfindListing(n);
    // With no surface yet, or a listing without layers, there is nothing to compose onto, so this
    // picture is loaded as the surface itself and that result is returned.
    if (!DXGLisSurfValid(n) || (listing >= 0 && gGraphics.surfLayerCount[size_t(listing)] == 0))
        return DXGLloadSurf(n, name, flags, cacheIncrement);
    std::string resolved;
    auto pic = DXGLloadPicture(name, kPartFlags, cacheIncrement, resolved);
    if (!pic) return 0;
    SurfRec* dst = DXGLsurf(n);
    uint8_t* dp = DXGLlockRec(dst, 1);
    const uint8_t* sp = DXGLlockRec(pic.get(), 1);
    if (dp && sp && dst->bytesPerPixel == 4) {
        for (int32_t r = 0; r < pic->height; ++r) {
            // The 64-bit sum cannot overflow for extreme positions. Rows outside the surface are
            // skipped: y = -2 starts drawing at picture row 2.
            const int64_t dy = int64_t(y) + r;
            if (dy < 0 || dy >= dst->height) continue;
            for (int32_t c = 0; c < pic->width; ++c) {
                const int64_t dx = int64_t(x) + c;
                if (dx < 0 || dx >= dst->width) continue;
                uint32_t s, d;
                std::memcpy(&s, sp + int64_t(r) * pic->pitch + int64_t(c) * 4, 4);
                uint8_t* q = dp + dy * dst->pitch + dx * 4;
                std::memcpy(&d, q, 4);
                d = DXGLoverPixel(s, d);
                std::memcpy(q, &d, 4);
            }
        }
    }
    if (dst->isDisplayKind()) DXGLlockRec(dst, 0);
    // The surface is now a mix, so it no longer stands for one named picture.
    DXGLsetSurfName(n, nullptr);
    // The key is taken from the resolved name, and the original position is logged unclipped, so
    // the same paste can be repeated from the entry.
    if (listing >= 0)
        logLayer(listing, DXGLinfoFileKey(resolved.c_str()),
                 SurfLayerRec{.xWidth = packed(x, pic->width),
                              .yHeight = packed(y, pic->height),
                              .flags = int32_t(flags),
                              .param = 0xFFFFFF,
                              .maskListing = 0,
                              .maskKey = 0});
    return 1;
}

int32_t DXGLpasteMasked(int32_t n, int32_t mask, int32_t x, int32_t y, const char* name, const char* maskName,
                        uint32_t flags, int32_t cacheIncrement) {
    if (n < 0 || n >= 1000 || mask < 0 || mask >= 1000) return 0;
    // Both pictures are the game's to hold, whether or not the surfaces are there to take them.
    FPKasked(FileAsk::Picture, name ? name : "");
    FPKasked(FileAsk::Picture, maskName ? maskName : "");
    // Unlike DXGLpasteSurf, this never falls back to loading: both surfaces must already exist.
    if (!DXGLisSurfValid(n) || !DXGLisSurfValid(mask)) return 0;
    std::string resolved, maskResolved;
    auto pic = DXGLloadPicture(name, kPartFlags, cacheIncrement, resolved);
    if (!pic) return 0;
    // Both pictures are loaded before any pixel is touched, so a missing mask leaves the two
    // surfaces unchanged.
    auto mpic = DXGLloadPicture(maskName, kPartFlags, cacheIncrement, maskResolved);
    if (!mpic) return 0;
    SurfRec* dst = DXGLsurf(n);
    SurfRec* msk = DXGLsurf(mask);
    uint8_t* dp = DXGLlockRec(dst, 1);
    uint8_t* mp = DXGLlockRec(msk, 1);
    const uint8_t* sp = DXGLlockRec(pic.get(), 1);
    const uint8_t* ap = DXGLlockRec(mpic.get(), 1);
    if (dp && mp && sp && ap && (pic->bytesPerPixel == 3 || pic->bytesPerPixel == 4)) {
        const int32_t sb = pic->bytesPerPixel, db = dst->bytesPerPixel, mb = msk->bytesPerPixel,
                      ab = mpic->bytesPerPixel;
        for (int32_t r = 0; r < pic->height; ++r) {
            const int64_t dy = int64_t(y) + r;
            // The mask picture and the mask surface may be smaller than the colour picture:
            // what lies outside either is left alone.
            if (dy < 0 || dy >= dst->height || dy >= msk->height || r >= mpic->height) continue;
            for (int32_t c = 0; c < pic->width; ++c) {
                const int64_t dx = int64_t(x) + c;
                if (dx < 0 || dx >= dst->width || dx >= msk->width || c >= mpic->width) continue;
                uint8_t* mq = mp + dy * msk->pitch + dx * mb;
                // Opacity is kept in the mask surface rather than in the colour pixel: its first
                // byte is the old alpha, and the mask picture's first byte is the alpha of the new
                // layer.
                const uint32_t ad = mq[0];
                const uint32_t as = ap[int64_t(r) * mpic->pitch + int64_t(c) * ab];
                const uint32_t ao = 255 - (255 - as) * (255 - ad) / 255;
                // The three bytes are written alike so the mask stays grey. ad was read
                // beforehand, so the weights below still use the old value.
                if (ao != ad) mq[0] = mq[1] = mq[2] = uint8_t(ao);
                // Both alphas are 0 here; skipping leaves the colour alone and avoids dividing by
                // zero.
                if (ao == 0) continue;
                // For as = 64 over ad = 255, ao is 255 and the weights are wd = 191 and ws = 64.
                const uint32_t wd = (255 - as) * ad / ao, ws = as * 255 / ao;
                const uint8_t* sq = sp + int64_t(r) * pic->pitch + int64_t(c) * sb;
                uint8_t* dq = dp + dy * dst->pitch + dx * db;
                // At most three bytes are blended, fewer if the destination pixel is smaller, so a
                // fourth byte keeps its value.
                for (int i = 0; i < 3 && i < db; ++i)
                    dq[i] = uint8_t(std::min<uint32_t>((dq[i] * wd + sq[i] * ws) / 255, 255));
            }
        }
    }
    if (dst->isDisplayKind()) DXGLlockRec(dst, 0);
    if (msk->isDisplayKind()) DXGLlockRec(msk, 0);
    DXGLsetSurfName(n, nullptr);
    if (!gGraphics.displayRebuild) {
        const int32_t li = DXGLfindListing(n), lm = DXGLfindListing(mask);
        if (li >= 0 && lm >= 0) {
            const int32_t k1 = DXGLinfoFileKey(resolved.c_str()), k2 = DXGLinfoFileKey(maskResolved.c_str());
            // A masked layer needs both files to be repeated. If either key is 0, logLayer gets 0
            // and clears the place instead of counting it.
            const bool both = k1 != 0 && k2 != 0;
            logLayer(li, both ? k1 : 0,
                     SurfLayerRec{.xWidth = packed(x, pic->width),
                                  .yHeight = packed(y, pic->height),
                                  .flags = int32_t(flags),
                                  .param = 0xFFFFFF,
                                  .maskListing = lm,
                                  .maskKey = k2});
        }
    }
    return 1;
}

int32_t DXGLclearCellTable(int32_t n) {
    SurfRec* r = DXGLsurf(n);
    if (!r) return 0;
    // The top bit of cellFlags marks a table copied by DXGLsetCellTable. Only such a copy is
    // deleted; a borrowed array remains its owner's.
    if ((r->cellFlags & 0x80000000u) && r->cells) delete[] r->cells;
    r->cellFlags &= ~0x80000000u;
    r->cells = nullptr;
    cellCounts()[size_t(n)] = 0;
    return 1;
}

int32_t DXGLsetCellTable(int32_t n, const SurfCell* cells, int32_t copy) {
    SurfRec* r = DXGLsurf(n);
    if (!r || !cells) return 0;
    // The closing entry is not counted: 32x32, 32x32, 0x0 gives 2. It is not copied either, so the
    // stored length is the only end mark of an owned table.
    int32_t count = 0;
    while (cells[count].srcW != 0 && cells[count].srcH != 0) ++count;
    // The old table goes before the new one is attached, so a copy that fails or has no cells
    // leaves the surface with none.
    DXGLclearCellTable(n);
    if (copy) {
        if (count == 0) return 0;
        auto* own = new (std::nothrow) SurfCell[size_t(count)];
        if (!own) return 0;
        std::memcpy(own, cells, sizeof(SurfCell) * size_t(count));
        r->cells = own;
        r->cellFlags |= 0x80000000u;
    } else {
        // The surface now points at the caller's array, which must outlive this use. The top bit
        // stays clear, so it will not be deleted here.
        r->cells = const_cast<SurfCell*>(cells);
    }
    cellCounts()[size_t(n)] = count;
    return 1;
}

int32_t DXGLcellCount(int32_t n) {
    const SurfRec* r = DXGLsurf(n);
    return r && r->cells ? cellCounts()[size_t(n)] : 0;
}

int32_t DXGLselectCell(int32_t character, int32_t index, int32_t surface) {
    if (character < 0 || character >= kCharCount || !gScript.charTable[size_t(character)]) return 0;
    CharRec& c = *gScript.charTable[size_t(character)];
    // A negative surface means the one the character already shows from.
    if (surface < 0) surface = c.sourceSurface;
    const SurfRec* r = DXGLsurf(surface);
    if (!r || !r->cells) return 0;
    // The table keeps its length here, so a cell past its end is never read.
    if (index < 0 || index >= DXGLcellCount(surface)) return 0;
    const SurfCell& e = r->cells[index];
    // Selecting the cell already in use succeeds without marking the character as changed, so
    // repeated calls cause no redraw request.
    if (c.srcX == e.srcX && c.srcY == e.srcY && c.srcW == e.srcW && c.srcH == e.srcH && c.hotX == e.hotX &&
        c.hotY == e.hotY)
        return 1;
    c.srcX = e.srcX;
    c.srcY = e.srcY;
    c.srcW = e.srcW;
    c.srcH = e.srcH;
    c.hotX = e.hotX;
    c.hotY = e.hotY;
    // A hidden character takes the new rectangle and hot spot but is not flagged.
    if (c.shown) c.changed = 1;
    return 1;
}
