// The script surface commands, picture names and cell-table definitions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/path.h"
#include "graphics/cmd_util.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_cache.h"
#include "graphics/image_load.h"
#include "graphics/paste.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "platform/files/resolver.h"
#include "platform/system/random.h"
#include "platform/system/work_meter.h"
#include "script/command_table.h"
#include "script/handlers.h"

using namespace gcmd;


namespace {

// The pages and other special surfaces have numbers above this range.
constexpr int32_t kScriptSurfaces = 1000;
// Bounds the cells gathered by CellI; the closing zero cell is added on top of it.
constexpr int32_t kMaxPendingCells = 4096;
constexpr int32_t kScreenW = 800, kScreenH = 600;

bool isScriptSurface(int32_t n) { return n >= 0 && n < kScriptSurfaces; }

// Keeps the loader away from a slot while it is freed or made again: the slot's queued
// request is dropped first.
struct LoaderHold {
    // The destructor lets the loader go on at scope exit, early returns included. Declare the hold
    // before the first DXGLdropQueued, so that the drop and the free happen under one pause.
    LoaderHold() { DXGLpauseLoader(1); }
    ~LoaderHold() { DXGLpauseLoader(0); }
};

// The callers hold a LoaderHold across this, so no request can start between the two steps.
void freeScriptSurface(int32_t n) {
    DXGLdropQueued(n);
    DXGLfreeSurf(n);
}

// Writes a name into bytes [at, at + size) of a surface's entry, cut to size - 1 bytes.
void recordName(int32_t n, size_t at, size_t size, std::string_view name) {
    // A slot outside the script range or a piece that overruns the entry is ignored without a
    // word, so commands can pass their number unchecked.
    if (!isScriptSurface(n) || at + size > size_t(kSurfNameLen)) return;
    char* e = gGraphics.surfNameTable[n] + at;
    // Cleared first, so a shorter name leaves no tail of the previous one.
    std::memset(e, 0, size);
    gsx::copyText(e, size, name);
}

void clearName(int32_t n) {
    if (isScriptSurface(n)) std::memset(gGraphics.surfNameTable[n], 0, kSurfNameLen);
}

// The sub-slot a pasted picture's name goes into: the layer count less one when listed.
void recordLayerName(int32_t n, const std::string& file) {
    // An unlisted surface uses sub-slot 0. A listed one with three layers gives k = 2, bytes 32 to
    // 47; with no layers k is -1 and nothing is recorded.
    int32_t k = 0;
    const int32_t li = DXGLfindListing(n);
    if (li >= 0) k = gGraphics.surfLayerCount[size_t(li)] - 1;
    if (k < 0 || k >= kSurfNameLen / 16) return;
    recordName(n, size_t(k) * 16, 16, gsx::fileNamePart(file));
}

// The separator routine edits a char buffer in place, hence the added terminator. Going back
// through c_str() drops it, and cuts the name at the first null.
std::string normalised(std::string s) {
    s.push_back('\0');
    STRpathSeparators(s.data());
    return std::string(s.c_str());
}

void CmdSInit(ArgCursor&) {
    if (inert()) return;
    LoaderHold hold;
    // Slots 994 to 999 keep their surfaces here, although the names of all slots are cleared
    // below; SErase with a negative number frees those six too.
    for (int32_t n = 0; n < 994; ++n) freeScriptSurface(n);
    work::chargeCopy(int64_t(sizeof gGraphics.surfNameTable));
    std::memset(gGraphics.surfNameTable, 0, sizeof gGraphics.surfNameTable);
}

// Whether slot n exists and is not a queued load still in progress.
bool surfaceReady(int32_t n) {
    // The special surfaces up to 1007 can be asked about as well, not just the script ones.
    if (n < 0 || n > 1007) return false;
    // Called before the slot is looked up, so the flags tested below are the ones it leaves.
    DXGLloaderCollect();
    const SurfRec* r = DXGLsurf(n);
    if (!r) return false;
    // A queued load that failed counts as ready: it is no longer in progress.
    return !((r->flags & kSurfAsync) && !(r->flags & (kSurfLoaded | kSurfLoadFailed)));
}

void CmdSChk(ArgCursor& c) {
    // Handlers with this check return before reading any argument. SMode, CellTSet, CellI and
    // SCashCtrl have none and run regardless.
    if (inert()) return;
    const int32_t var = SCRargInt(c, -1), n = SCRargInt(c, -1);
    const bool withFile = SCRhasArg(c);
    const std::string file = withFile ? normalised(SCRargStr(c, 1024)) : std::string();
    if (var < 0) return;
    int32_t result = surfaceReady(n) ? 1 : 0;
    if (result && withFile) {
        // The surface holds that file when both names resolve to the same file: the recorded
        // name is already resolved, so only where the file lies (archive, scrambled) counts of
        // the flags, not how the name was found.
        constexpr uint32_t kWhere = kResolvedInArchive | kResolvedScrambled;
        std::string a, b;
        uint32_t fa = 0, fb = 0;
        // The surface pointer cannot be null here, because surfaceReady has just found the slot
        // filled.
        const int32_t ra = FPKresolvePath(a, &fa, DXGLsurf(n)->name, "Graph");
        const int32_t rb = FPKresolvePath(b, &fb, file, "Graph");
        result = ra && rb && (fa & kWhere) == (fb & kWhere) && gsx::equalsNoCase(a, b) ? 1 : 0;
    }
    SCRsetVar(var, result);
}

void CmdSMake(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), w = SCRargInt(c, 0), h = SCRargInt(c, 0), kind = SCRargInt(c, 0);
    if (!isScriptSurface(n)) return;
    // Kinds 1 and 2 share one flag value, and anything above or below 0 to 2 is taken as the raw
    // flags: kind 0x40 gives flags 0x40.
    const uint32_t flags = kind == 0 ? 0u : (kind == 1 || kind == 2) ? 0x800u : uint32_t(kind);
    LoaderHold hold;
    // Only the queued request needs dropping, since DXGLcreateSurf frees the old surface itself.
    // That happens before the new one is made, so the name is cleared even if creation fails.
    DXGLdropQueued(n);
    DXGLcreateSurf(n, w, h, flags);
    clearName(n);
}

void CmdLoadPic(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    const std::string file = normalised(SCRargStr(c, 1024));
    const int32_t flags = SCRargInt(c, 0), step = SCRargInt(c, 256);
    // The result is not looked at: the file name is recorded whether or not the load succeeds.
    DXGLloadSurf(n, file.c_str(), uint32_t(flags), step);
    recordName(n, 0, kSurfNameLen, gsx::fileNamePart(file));
}

void CmdSAsyncCtrl(ArgCursor& c) {
    if (inert()) return;
    const int32_t mode = SCRargInt(c, 0);
    if (mode == 1) {
        const int32_t allowance = SCRargInt(c, 0);
        // A negative allowance stands for as many loads as are pending at this moment; requests
        // queued later do not raise it.
        DXGLsetLoaderAllowance(allowance < 0 ? gLoaderPending.load() : allowance);
    } else if (mode == 2) {
        const int32_t var = SCRargInt(c, -1), n = SCRargInt(c, -1);
        // A number outside the script range answers 0, the same as a load that is not done.
        if (var >= 0 && var < kVarCount) SCRsetVar(var, isScriptSurface(n) && DXGLisAsyncDone(n) ? 1 : 0);
    }
}

void CmdSSize(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), wv = SCRargInt(c, -1), hv = SCRargInt(c, -1);
    // The number is used as given, without DXGLmapPage. An empty slot reports a size of 0 by 0,
    // and a negative variable number skips that half of the answer.
    const SurfRec* r = DXGLsurf(n);
    if (wv >= 0) SCRsetVar(wv, r ? r->width : 0);
    if (hv >= 0) SCRsetVar(hv, r ? r->height : 0);
}

void CmdLoadPicAdd(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    const std::string file = normalised(SCRargStr(c, 1024));
    // The argument must still be taken from the cursor, or flags and step would each be read one
    // place too early.
    SCRargInt(c, 0xFFFFFF);  // read and not used
    const int32_t flags = SCRargInt(c, 0), step = SCRargInt(c, 256);
    // The paste goes first, because recordLayerName picks the sub-slot from the layer count as it
    // stands afterwards.
    DXGLpasteSurf(n, x, y, file.c_str(), uint32_t(flags), 0, step);
    recordLayerName(n, file);
}

void CmdLoadPicAddA(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), n2 = SCRargInt(c, -1), x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    const std::string file = normalised(SCRargStr(c, 1024)), file2 = normalised(SCRargStr(c, 1024));
    const int32_t flags = SCRargInt(c, 0), step = SCRargInt(c, 256);
    // Each surface gets its own name entry: the picture's file goes to n and the second file to
    // n2, each at that surface's current layer.
    DXGLpasteMasked(n, n2, x, y, file.c_str(), file2.c_str(), uint32_t(flags), step);
    recordLayerName(n, file);
    recordLayerName(n2, file2);
}

void CmdSMode(ArgCursor& c) {
    const int32_t n = SCRargInt(c, -1), bits = SCRargInt(c, 0), op = SCRargInt(c, 1);
    SurfRec* r = DXGLsurf(n);
    if (!r) return;
    // With modeWord 6 and bits 3, op 0 leaves 4, op 2 leaves 5 and the default op 1 leaves 7. For
    // op -1, bits is not a mask but the number of the variable that receives the word.
    switch (op) {
        case 0: r->modeWord &= ~uint32_t(bits); break;
        case 2: r->modeWord ^= uint32_t(bits); break;
        case -1: SCRsetVar(bits, int32_t(r->modeWord)); break;
        default: r->modeWord |= uint32_t(bits); break;
    }
}

void CmdSErase(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1);
    LoaderHold hold;
    // A missing argument reads as -1, so the bare command erases every script surface. Numbers
    // from 1000 up fall through both branches and do nothing.
    if (n < 0) {
        for (int32_t k = 0; k < kScriptSurfaces; ++k) freeScriptSurface(k);
        std::memset(gGraphics.surfNameTable, 0, sizeof gGraphics.surfNameTable);
    } else if (isScriptSurface(n)) {
        freeScriptSurface(n);
        clearName(n);
    }
}

void CmdSFillR(ArgCursor& c) {
    if (inert()) return;
    const int32_t n = SCRargInt(c, -1), x = SCRargInt(c, 0), y = SCRargInt(c, 0);
    int32_t w = SCRargInt(c, 0), h = SCRargInt(c, 0);
    const int32_t colour = SCRargInt(c, 0);
    // The size is read from the number as given; the fill itself maps the page names.
    if (w < 0 || h < 0) {
        const SurfRec* r = DXGLsurf(n);
        if (!r) return;
        // A negative size means up to the far edge: on an 800 wide surface, x 100 and w -1 give
        // 700. Wrapping arithmetic keeps extreme script values defined, and DXGLfillRect clips the
        // result.
        if (w < 0) w = gsx::wrapSub(r->width, x);
        if (h < 0) h = gsx::wrapSub(r->height, y);
    }
    const RECT rc{x, y, gsx::wrapAdd(x, w), gsx::wrapAdd(y, h)};
    DXGLfillRect(n, &rc, uint32_t(colour));
}

void CmdSCopy(ArgCursor& c) {
    if (inert()) return;
    const int32_t dst = SCRargInt(c, -1), src = SCRargInt(c, -1);
    const SurfRec* d = DXGLsurf(dst);
    const SurfRec* s = DXGLsurf(src);
    if (!d || !s) return;
    // The common size of both surfaces, anchored at the top left, because DXGLcopyRectEx passes no
    // bounds to the kernel. The key 0xFFFFFF selects the copy without a colour key.
    const RECT rc{0, 0, std::min(d->width, s->width), std::min(d->height, s->height)};
    DXGLcopyRectEx(src, &rc, dst, &rc, 0xFFFFFF);
}

void CmdSCopyR(ArgCursor& c) {
    if (inert()) return;
    const int32_t dst = SCRargInt(c, -1), dx = SCRargInt(c, 0), dy = SCRargInt(c, 0), src = SCRargInt(c, -1);
    const int32_t sx = SCRargInt(c, 0), sy = SCRargInt(c, 0), w = SCRargInt(c, 0), h = SCRargInt(c, 0);
    // Checked through the page mapping, as DXGLcopyRect will map the same numbers. That call also
    // clips to both surfaces, so these rectangles may reach outside.
    if (!DXGLsurf(DXGLmapPage(dst)) || !DXGLsurf(DXGLmapPage(src))) return;
    const RECT sr{sx, sy, gsx::wrapAdd(sx, w), gsx::wrapAdd(sy, h)};
    const RECT dr{dx, dy, gsx::wrapAdd(dx, w), gsx::wrapAdd(dy, h)};
    DXGLcopyRect(src, &sr, dst, &dr, 0xFFFFFF);
}

void CmdSCopyRL(ArgCursor& c) {
    if (inert()) return;
    const int32_t dst = SCRargInt(c, -1), dlane = SCRargInt(c, 0), dx = SCRargInt(c, 0), dy = SCRargInt(c, 0);
    const int32_t src = SCRargInt(c, -1), slane = SCRargInt(c, 0), sx = SCRargInt(c, 0), sy = SCRargInt(c, 0),
                  w = SCRargInt(c, 0), h = SCRargInt(c, 0);
    SurfRec* d = DXGLsurf(dst);
    SurfRec* s = DXGLsurf(src);
    // A lane is a byte position inside a pixel, so it must be below the pixel size of its own
    // surface; this test keeps the byte offsets below inside the pixel.
    if (!d || !s || dlane < 0 || dlane >= d->bytesPerPixel || slane < 0 || slane >= s->bytesPerPixel) return;
    // The destination rectangle keeps to the screen's area, whatever the destination's size,
    // and to both surfaces; the source rectangle moves with it.
    int64_t x0 = dx, y0 = dy, x1 = int64_t(dx) + w, y1 = int64_t(dy) + h;
    // The offset leads from a destination pixel to its source pixel. With dx 0 and sx -5, offX is
    // -5 and x0 becomes 5, so the first pixel read is source column 0. The upper limits work the
    // same way, and 64 bits keep the sums from overflowing.
    int64_t offX = int64_t(sx) - dx, offY = int64_t(sy) - dy;
    x0 = std::max({x0, int64_t(0), -offX});
    y0 = std::max({y0, int64_t(0), -offY});
    x1 = std::min({x1, int64_t(kScreenW), int64_t(d->width), int64_t(s->width) - offX});
    y1 = std::min({y1, int64_t(kScreenH), int64_t(d->height), int64_t(s->height) - offY});
    if (x0 >= x1 || y0 >= y1) return;
    uint8_t* dp = DXGLlockRec(d, 1);
    uint8_t* sp = DXGLlockRec(s, 1);
    if (dp && sp) {
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x)
                dp[y * d->pitch + x * d->bytesPerPixel + dlane] =
                    sp[(y + offY) * s->pitch + (x + offX) * s->bytesPerPixel + slane];
    }
    // Display kinds are left unlocked, as after DXGLfillRect, even when a lock gave no pixels and
    // nothing was copied.
    if (d->isDisplayKind()) DXGLlockRec(d, 0);
    if (s->isDisplayKind()) DXGLlockRec(s, 0);
}

// The cells gathered between CellTSet and the CellI that ends the list. There is one such store,
// so a new CellTSet discards an unfinished list.
struct PendingCells {
    int32_t surface = -1;
    std::vector<SurfCell> cells;
};
PendingCells gPending;

void CmdCellTSet(ArgCursor& c) {
    // The surface must be read before CmdCall, which takes the label from the same cursor. The
    // called script lines then supply the cells through CellI.
    gPending.surface = SCRargInt(c, -1);
    gPending.cells.clear();
    CmdCall(c);  // the cursor now holds the label
}

void CmdCellI(ArgCursor& c) {
    SurfCell e{};
    // The comma operators fix the order of the reads, so the script's arguments reach the fields
    // from left to right.
    e.srcX = SCRargInt(c, 0), e.srcY = SCRargInt(c, 0), e.srcW = SCRargInt(c, 0), e.srcH = SCRargInt(c, 0),
    e.hotX = SCRargInt(c, 0), e.hotY = SCRargInt(c, 0);
    // A cell with zero width or height ends the list instead of being stored. Cells past the
    // 4096th are dropped, but the list still ends normally.
    if (e.srcW != 0 && e.srcH != 0) {
        if (int32_t(gPending.cells.size()) < kMaxPendingCells) gPending.cells.push_back(e);
        return;
    }
    // The zero cell closes the table, so even an empty definition hands over one entry.
    gPending.cells.push_back(SurfCell{0, 0, 0, 0, 0, 0});
    DXGLsetCellTable(gPending.surface, gPending.cells.data(), 1);
    gPending.cells.clear();
    gPending.cells.shrink_to_fit();
    // Ends the call that CellTSet made, so the script goes on after that command.
    CmdReturn(c);
}

void CmdCellTReset(ArgCursor& c) {
    if (inert()) return;
    DXGLclearCellTable(SCRargInt(c, -1));
}

void CmdSCashCtrl(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), mode = SCRargInt(c, 0);
    int32_t result = 0;
    if (mode == 0) {
        int32_t s[5];
        // Read in a loop because the order in which call arguments are evaluated is not fixed. A
        // setting the script leaves out keeps its current value.
        for (int i = 0; i < 5; ++i) s[i] = SCRargInt(c, gCacheSettings[size_t(i)]);
        result = DXGLcacheSetBudget(s[0], s[1], s[2], s[3], s[4]);
    } else if (mode == 256) {
        const int32_t k = SCRargInt(c, 0);
        // Indexes 0 to 4 answer with the settings, 256 with the budget and 257 with the bytes
        // held, capped to fit a script variable. Another index is returned as it is.
        result = k >= 0 && k < 5 ? gCacheSettings[size_t(k)]
                 : k == 256      ? gCacheBudget
                 : k == 257      ? int32_t(std::min<int64_t>(gCacheBytes, INT32_MAX))
                                 : k;
    } else if (mode == 0xFFFF) {
        result = DXGLcacheClear();
    } else {
        // An unknown mode leaves the script's variable untouched.
        return;
    }
    if (var >= 0 && var < kVarCount) SCRsetVar(var, result);
}

void CmdPartsBuilt(ArgCursor& c) {
    const int32_t dst = SCRargInt(c, -1), x = SCRargInt(c, 0), y = SCRargInt(c, 0), src = SCRargInt(c, -1);
    const int32_t tx = SCRargInt(c, 0), ty = SCRargInt(c, 0), tw = SCRargInt(c, 0), th = SCRargInt(c, 0);
    const uint32_t mask = uint32_t(SCRargInt(c, 0)) & 0xFFFF;
    const int32_t cols = SCRargInt(c, 0), rows = SCRargInt(c, 0);
    if (!DXGLsurf(dst) || !DXGLsurf(src)) return;
    // Tiles of the set bits lie side by side in bit order from 0x8000 down.
    int32_t tileOf[16];
    // Mask 0x9009 has bits 0, 3, 12 and 15 set, counted from the top, and they get tiles 0 to 3.
    // With tw 16, bit 12 is then copied from tx + 32. A clear bit gets -1.
    for (int32_t b = 0, k = 0; b < 16; ++b) tileOf[b] = (mask & (0x8000u >> b)) ? k++ : -1;
    // Each group of four mask bits is one row of the 4x4 pattern.
    const uint32_t rowBits[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
    // Rows and columns beyond the surfaces draw nothing, so the counts are bounded.
    const int32_t maxRepeat = 4096;
    const int32_t nr = std::clamp(rows, 0, maxRepeat), nc = std::clamp(cols, 0, maxRepeat);
    // An empty or inverted tile draws nothing, nor does one wholly outside the destination:
    // they are not copied, so thousands of repeats off the surface cost little.
    if (tw <= 0 || th <= 0) return;
    // Mapped like the copy maps it, so the edges belong to the page that will be drawn on.
    const SurfRec* d = DXGLsurf(DXGLmapPage(dst));
    const int32_t dw = d ? d->width : 0, dh = d ? d->height : 0;
    const auto outside = [d](int32_t at, int32_t size, int32_t edge) {
        return d && (at >= edge || int64_t(at) + size <= 0);
    };
    int32_t cy = y;
    for (int32_t i = 0; i <= nr + 2; ++i) {
        // Pattern rows 0, 1 and 3 are used once and row 2 nr times: nr 3 gives 0, 1, 2, 2, 2, 3
        // and nr 0 gives 0, 1, 3. Columns follow the same scheme with nc. A row with no bits set
        // takes up no height.
        const int32_t pr = i == 0 ? 0 : i == 1 ? 1 : i <= nr + 1 ? 2 : 3;
        if (!(mask & rowBits[pr])) continue;
        int32_t cx = x;
        const bool rowOutside = outside(cy, th, dh);
        // A row off the surface skips its columns, but cy still advances below, so later rows keep
        // their places.
        for (int32_t j = 0; j <= nc + 2 && !rowOutside; ++j) {
            const int32_t pc = j == 0 ? 0 : j == 1 ? 1 : j <= nc + 1 ? 2 : 3;
            const int32_t t = tileOf[pr * 4 + pc];
            // A missing tile takes up no width: the next one in the row closes the gap.
            if (t < 0) continue;
            if (!outside(cx, tw, dw)) {
                const int32_t left = gsx::wrapAdd(tx, gsx::wrapMul(t, tw));
                const RECT sr{left, ty, gsx::wrapAdd(left, tw), gsx::wrapAdd(ty, th)};
                const RECT dr{cx, cy, gsx::wrapAdd(cx, tw), gsx::wrapAdd(cy, th)};
                DXGLcopyRectEx(src, &sr, dst, &dr, 0xFFFFFF);
            }
            cx = gsx::wrapAdd(cx, tw);
        }
        cy = gsx::wrapAdd(cy, th);
    }
}

}  // namespace

// The handlers are local to this unit, so scripts can reach them by name only after this has run.
void DXGLbindSurfaceCommands() {
    SCRbindHandler("SInit", CmdSInit);
    SCRbindHandler("SChk", CmdSChk);
    SCRbindHandler("SMake", CmdSMake);
    SCRbindHandler("LoadPic", CmdLoadPic);
    SCRbindHandler("SAsyncCtrl", CmdSAsyncCtrl);
    SCRbindHandler("SSize", CmdSSize);
    SCRbindHandler("LoadPicAdd", CmdLoadPicAdd);
    SCRbindHandler("LoadPicAddA", CmdLoadPicAddA);
    SCRbindHandler("SMode", CmdSMode);
    SCRbindHandler("SErase", CmdSErase);
    SCRbindHandler("SFillR", CmdSFillR);
    SCRbindHandler("SCopy", CmdSCopy);
    SCRbindHandler("SCopyR", CmdSCopyR);
    SCRbindHandler("SCopyRL", CmdSCopyRL);
    SCRbindHandler("CellTSet", CmdCellTSet);
    SCRbindHandler("CellI", CmdCellI);
    SCRbindHandler("CellTReset", CmdCellTReset);
    SCRbindHandler("SCashCtrl", CmdSCashCtrl);
    SCRbindHandler("PartsBuilt", CmdPartsBuilt);
}
