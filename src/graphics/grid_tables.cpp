#include "graphics/grid_tables.h"

#include <cmath>
#include <cstring>

#include "script/data_table_pool.h"
#include "platform/random.h"
#include "script/args.h"
#include "script/command_table.h"

namespace {

constexpr int64_t kMaxTableBytes = int64_t(1) << 28;

void put16(uint8_t* at, int32_t v) {
    const int16_t s = int16_t(uint16_t(uint32_t(v)));
    std::memcpy(at, &s, 2);
}
// A 32-bit product shifted right arithmetically by 16, wrapping as the script's arithmetic does.
int32_t mul16(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)) >> 16; }

void CmdPDiv16Alloc(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), w = SCRargInt(c), h = SCRargInt(c);
    TBLallocPDiv16(t, w, h);
}

void CmdPDiv16Set(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), col = SCRargInt(c), row = SCRargInt(c), mode = SCRargInt(c);
    const int32_t x = SCRargInt(c), y = SCRargInt(c), angle = SCRargInt(c), radius = SCRargInt(c);
    TBLsetPDiv16Node(t, col, row, mode, x, y, angle, radius);
}

void CmdRstExAlloc(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), count = SCRargInt(c), clear = SCRargInt(c, 1);
    TBLallocRstEx(t, count, clear);
}

void CmdRstExSet(ArgCursor& c) {
    const int32_t t = SCRargInt(c, -1), index = SCRargInt(c, -1);
    const int32_t f0 = SCRargInt(c), f1 = SCRargInt(c), f2 = SCRargInt(c);
    TBLsetRstEx(t, index, f0, f1, f2);
}

}  // namespace

uint8_t* TBLallocPDiv16(int32_t n, int32_t w, int32_t h) {
    if (!TBLslot(n)) return nullptr;
    const int64_t bytes = 4 + int64_t(w) * h * 4;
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
    if (!s || !s->data() || s->size < 4) return;
    uint16_t hdr[2];
    std::memcpy(hdr, s->data(), 4);
    const int64_t index = int64_t(row) * hdr[0] + col;
    if (col < 0 || row < 0 || index >= int64_t(hdr[0]) * hdr[1] || 4 + (index + 1) * 4 > int64_t(s->size)) return;
    if (mode == 32) {
        radius = int32_t(uint32_t(radius) + uint32_t(int64_t(std::trunc(std::sqrt(double(x) * x + double(y) * y)))));
        angle = int32_t(uint32_t(angle) + uint32_t(int32_t(std::trunc(std::atan2(double(y), double(x)) * 10430.378))));
    }
    if (mode == 16 || mode == 32) x = mul16(SYScos16(angle), radius), y = mul16(SYSsin16(angle), radius);
    uint8_t* at = s->data() + 4 + index * 4;
    put16(at, x);
    put16(at + 2, y);
}

uint8_t* TBLallocRstEx(int32_t n, int32_t count, int32_t clear) {
    DataTableSlot* s = TBLslot(n);
    if (!s) return nullptr;
    const int64_t bytes = int64_t(count) * 6;
    if (clear == 0 && s->data() && count > 0 && int64_t(s->size) == bytes) return s->data();
    if (count <= 0 || bytes > kMaxTableBytes) {
        CmdDataFree(n);
        return nullptr;
    }
    return TBLreplace(n, uint32_t(bytes));
}

void TBLsetRstEx(int32_t n, int32_t index, int32_t f0, int32_t f1, int32_t f2) {
    const DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || index < 0 || (int64_t(index) + 1) * 6 > int64_t(s->size)) return;
    uint8_t* at = s->data() + int64_t(index) * 6;
    put16(at, f0);
    put16(at + 2, f1);
    put16(at + 4, f2);
}

void TBLbindGridCommands() {
    SCRbindHandler("PDiv16Alloc", CmdPDiv16Alloc);
    SCRbindHandler("PDiv16Set", CmdPDiv16Set);
    SCRbindHandler("RstExAlloc", CmdRstExAlloc);
    SCRbindHandler("RstExSet", CmdRstExSet);
}
