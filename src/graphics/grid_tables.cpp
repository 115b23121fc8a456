/*
 * Script commands that build, fill and read displacement grids and raster tables held in numbered
 * slots. A handler unpacks its arguments and passes them to one TBL function; the set and get
 * functions below then look the slot up and check the position against the block's size before
 * touching a byte. A grid's width and height are stored in its block at allocation and read back
 * on each node access, so header and size must stay in step.
 */
#include "graphics/grid_tables.h"

#include <cmath>
#include <cstring>

#include "graphics/table_math.h"
#include "script/data_table_pool.h"
#include "script/variables.h"
#include "platform/system/random.h"
#include "script/args.h"
#include "script/command_table.h"

namespace {

constexpr int64_t kMaxTableBytes = int64_t(1) << 28;

using tbl::put16;
// Formed in 64 bits so that large radii do not wrap.
int64_t mul16(int32_t a, int32_t b) { return tbl::mulShr(a, b, 16); }

// The byte offset of node row x width + col in the grid's block, or -1 when that lies outside
// the grid's nodes or the block. A column past the width is not refused: it names a node of
// a later row, for PDiv16Set and PDiv16Get alike.
int64_t nodeAt(const DataTableSlot* s, int32_t col, int32_t row) {
    if (!s || !s->data() || s->size < 4) return -1;
    const int64_t w = tbl::getU16(s->data()), h = tbl::getU16(s->data() + 2);
    // With a width of 4, column 5 of row 0 gives index 5, the node also named by column 1 of row
    // 1, at byte 4 + 5 * 4 = 24.
    const int64_t index = int64_t(row) * w + col;
    // The header's node count is not enough by itself: the block's own size is tested too, so a
    // header larger than its block cannot lead past the end.
    if (col < 0 || row < 0 || index >= w * h || 4 + (index + 1) * 4 > int64_t(s->size)) return -1;
    return 4 + index * 4;
}

void CmdPDiv16Alloc(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), w = SCRargInt(c), h = SCRargInt(c);
    TBLallocPDiv16(t, w, h);
}

void CmdPDiv16Set(ArgCursor& c) {
    // Arguments are taken into locals one by one because each read moves the cursor; inside a
    // call's argument list C++ would leave their order open.
    const int32_t t = SCRargInt(c, -1), col = SCRargInt(c), row = SCRargInt(c), mode = SCRargInt(c);
    const int32_t x = SCRargInt(c), y = SCRargInt(c), angle = SCRargInt(c), radius = SCRargInt(c);
    TBLsetPDiv16Node(t, col, row, mode, x, y, angle, radius);
}

void CmdPDiv16Get(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), col = SCRargInt(c, -1), row = SCRargInt(c, -1);
    const int32_t vx = SCRargInt(c, -1), vy = SCRargInt(c, -1);
    int32_t x = 0, y = 0;
    // Outside the grid the command ends here and both variables keep their values. A negative
    // variable number skips just that output.
    if (!TBLgetPDiv16Node(t, col, row, x, y)) return;
    if (vx >= 0) SCRsetVar(vx, x);
    if (vy >= 0) SCRsetVar(vy, y);
}

void CmdPDiv16Auto(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), mode = SCRargInt(c);
    int32_t p[12] = {};
    for (int32_t& v : p) v = SCRargInt(c);
    TBLautoPDiv16(t, mode, p);
}

void CmdRstExGet(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), index = SCRargInt(c, -1);
    // A braced list is evaluated left to right, so the three variable numbers are read in script
    // order.
    const int32_t v[3] = {SCRargInt(c, -1), SCRargInt(c, -1), SCRargInt(c, -1)};
    int32_t f[3] = {};
    if (!TBLgetRstEx(t, index, f)) return;
    for (int i = 0; i < 3; ++i)
        if (v[i] >= 0) SCRsetVar(v[i], f[i]);
}

void CmdRstExAuto(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), mode = SCRargInt(c), start = SCRargInt(c), end = SCRargInt(c);
    int32_t p[6] = {};
    for (int32_t& v : p) v = SCRargInt(c);
    TBLautoRstEx(t, mode, start, end, p);
}

// Here, and in the parameter map command, the mode comes before the table number, the reverse of
// the other handlers.
void CmdAxisMapCtrl(ArgCursor& c) {
    const int32_t mode = SCRargInt(c), t = SCRargInt(c, -1);
    const int32_t a = SCRargInt(c), b = SCRargInt(c), cc = SCRargInt(c), d = SCRargInt(c);
    TBLaxisMapCtrl(mode, t, a, b, cc, d);
}

void CmdPrmMapCtrl(ArgCursor& c) {
    const int32_t mode = SCRargInt(c), t = SCRargInt(c, -1);
    const int32_t a = SCRargInt(c), b = SCRargInt(c), cc = SCRargInt(c), e = SCRargInt(c);
    TBLprmMapCtrl(mode, t, a, b, cc, e);
}

void CmdRstExAlloc(ArgCursor& c) {
    // Clear defaults to 1, so a script that leaves it out gets a new table even when the size
    // already matches.
    const int32_t t = SCRargInt(c, -1), count = SCRargInt(c), clear = SCRargInt(c, 1);
    TBLallocRstEx(t, count, clear);
}

void CmdRstExSet(ArgCursor& c) {
    // The fields come from the three variables the arguments name.
    const int32_t t = SCRargInt(c, -1), index = SCRargInt(c, -1);
    const int32_t v0 = SCRargInt(c, -1), v1 = SCRargInt(c, -1), v2 = SCRargInt(c, -1);
    TBLsetRstEx(t, index, SCRgetVar(v0), SCRgetVar(v1), SCRgetVar(v2));
}

}  // namespace

uint8_t* TBLallocPDiv16(int32_t n, int32_t w, int32_t h) {
    if (!TBLslot(n)) return nullptr;
    const int64_t bytes = 4 + int64_t(w) * h * 4;
    // The byte limit bites well before the side limit: 8191 x 8192 nodes pass, 8192 x 8192 go over
    // by the four header bytes. A zero side is accepted and gives a bare header in which nodeAt
    // finds no node.
    if (w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF || bytes > kMaxTableBytes) {
        CmdDataFree(n);
        return nullptr;
    }
    uint8_t* g = TBLreplace(n, uint32_t(bytes));
    if (!g) return nullptr;
    const uint16_t hdr[2] = {uint16_t(w), uint16_t(h)};
    std::memcpy(g, hdr, 4);
    return g;
}

void TBLsetPDiv16Node(int32_t n, int32_t col, int32_t row, int32_t mode, int32_t x, int32_t y, int32_t angle,
                      int32_t radius) {
    const DataTableSlot* s = TBLslot(n);
    const int64_t offset = nodeAt(s, col, row);
    if (offset < 0) return;
    // Mode 32 turns (x, y) into polar form, adds it to the arguments and then shares the polar
    // write below. For (3, 4) with radius 10 and angle 0, the radius becomes 15 and the angle
    // 9672.
    if (mode == 32) {
        // The squares are formed in double so they cannot overflow an int, and the sum is made
        // unsigned so that it wraps instead of being undefined.
        radius = int32_t(uint32_t(radius) + uint32_t(int64_t(std::trunc(std::sqrt(double(x) * x + double(y) * y)))));
        // atan2 stays within plus or minus pi, which the factor scales to about 32768, so the cast
        // to 32 bits holds it.
        angle = int32_t(uint32_t(angle) + uint32_t(int32_t(std::trunc(std::atan2(double(y), double(x)) * 10430.378))));
    }
    uint8_t* at = s->data() + offset;
    if (mode == 16 || mode == 32) {
        put16(at, mul16(SYScos16(angle), radius));
        put16(at + 2, mul16(SYSsin16(angle), radius));
        return;
    }
    put16(at, x);
    put16(at + 2, y);
}

uint8_t* TBLallocRstEx(int32_t n, int32_t count, int32_t clear) {
    DataTableSlot* s = TBLslot(n);
    if (!s) return nullptr;
    const int64_t bytes = int64_t(count) * 6;
    // This test must come before the free and the replace, which would lose the contents. It
    // compares the byte count alone: 100 entries match a block of 600 bytes.
    if (clear == 0 && s->data() && count > 0 && int64_t(s->size) == bytes) return s->data();
    if (count <= 0 || bytes > kMaxTableBytes) {
        CmdDataFree(n);
        return nullptr;
    }
    return TBLreplace(n, uint32_t(bytes));
}

bool TBLgetPDiv16Node(int32_t n, int32_t col, int32_t row, int32_t& x, int32_t& y) {
    const DataTableSlot* s = TBLslot(n);
    const int64_t offset = nodeAt(s, col, row);
    if (offset < 0) return false;
    x = tbl::get16(s->data() + offset);
    y = tbl::get16(s->data() + offset + 2);
    return true;
}

bool TBLgetRstEx(int32_t n, int32_t index, int32_t f[3]) {
    const DataTableSlot* s = TBLslot(n);
    // The whole entry must fit: entry 99 needs 600 bytes. The sum is widened first so that the
    // largest index does not overflow.
    if (!s || !s->data() || index < 0 || (int64_t(index) + 1) * 6 > int64_t(s->size)) return false;
    for (int i = 0; i < 3; ++i) f[i] = tbl::get16(s->data() + int64_t(index) * 6 + 2 * i);
    return true;
}

void TBLsetRstEx(int32_t n, int32_t index, int32_t f0, int32_t f1, int32_t f2) {
    const DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || index < 0 || (int64_t(index) + 1) * 6 > int64_t(s->size)) return;
    uint8_t* at = s->data() + int64_t(index) * 6;
    put16(at, f0);
    put16(at + 2, f1);
    put16(at + 4, f2);
}

// The handlers are private to this file, so a new one stays out of reach until it has a line here.
void TBLbindGridCommands() {
    SCRbindHandler("PDiv16Alloc", CmdPDiv16Alloc);
    SCRbindHandler("PDiv16Set", CmdPDiv16Set);
    SCRbindHandler("PDiv16Get", CmdPDiv16Get);
    SCRbindHandler("PDiv16Auto", CmdPDiv16Auto);
    SCRbindHandler("RstExGet", CmdRstExGet);
    SCRbindHandler("RstExAuto", CmdRstExAuto);
    SCRbindHandler("AxisMapCtrl", CmdAxisMapCtrl);
    SCRbindHandler("PrmMapCtrl", CmdPrmMapCtrl);
    SCRbindHandler("RstExAlloc", CmdRstExAlloc);
    SCRbindHandler("RstExSet", CmdRstExSet);
}
