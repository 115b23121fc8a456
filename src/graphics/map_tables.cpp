// Axis maps and parameter maps: AxisMapCtrl and PrmMapCtrl.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/grid_tables.h"
#include "graphics/table_math.h"
#include "platform/system/random.h"
#include "platform/system/work_meter.h"
#include "script/data_table_pool.h"

namespace {

constexpr int64_t kMaxTableBytes = int64_t(1) << 28;
constexpr int64_t kAxisHeader = 20;

// Only the low 32 bits of the angle are kept, so a sum that has outgrown int32 wraps around
// instead of overflowing.
int64_t cos16(int64_t a) { return SYScos16(int32_t(uint32_t(uint64_t(a)))); }
int64_t sin16(int64_t a) { return SYSsin16(int32_t(uint32_t(uint64_t(a)))); }
void put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
uint32_t get32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// trunc(atan2(y, x) * 32768 / pi) AND 0xFFFF.
int64_t angle16(int64_t x, int64_t y) {
    // The mask folds negative angles into the upper half of the turn: x = 0, y = -1 gives -16384,
    // which becomes 49152.
    return tbl::sat(std::atan2(double(y), double(x)) * 32768.0 / std::numbers::pi) & 0xFFFF;
}
int64_t length(int64_t x, int64_t y) { return tbl::sat(std::sqrt(double(x) * double(x) + double(y) * double(y))); }

// A new zero-filled map with its header, or null (the table then left empty).
uint8_t* newAxisMap(int32_t n, int64_t w, int64_t h, int64_t c, int64_t e) {
    if (!TBLslot(n)) return nullptr;
    // The size is formed only from sizes that fit their 16-bit header fields.
    const bool fits = w >= 0 && h >= 0 && c >= 0 && e >= 0 && w <= 0xFFFF && h <= 0xFFFF && c <= 0xFFFF && e <= 0xFFFF;
    // With every size at most 65535 the sum stays far inside 64 bits. A 256 by 256 map with 256
    // entries in both arrays takes 20 + (65536 + 512) * 4 = 264212 bytes.
    const int64_t bytes = fits ? kAxisHeader + (w * h + c + e) * 4 : 0;
    if (!fits || bytes > kMaxTableBytes) {
        CmdDataFree(n);
        return nullptr;
    }
    uint8_t* m = TBLreplace(n, uint32_t(bytes));
    if (!m) return nullptr;
    // The header is four 16-bit sizes followed by three 32-bit byte offsets: the pairs at 8, the
    // first value array at 12 and the second at 16. axisArray reads these same positions back.
    const uint16_t hdr[4] = {uint16_t(w), uint16_t(h), uint16_t(c), uint16_t(e)};
    std::memcpy(m, hdr, 8);
    put32(m + 8, uint32_t(kAxisHeader));
    put32(m + 12, uint32_t(kAxisHeader + w * h * 4));
    put32(m + 16, uint32_t(kAxisHeader + (w * h + c) * 4));
    return m;
}

// One value array of an existing map: its first value, entry count, or null when the
// offset and count do not lie inside the block.
uint8_t* axisArray(int32_t n, int which, int64_t& count) {
    const DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || s->size < kAxisHeader) return nullptr;
    count = tbl::getU16(s->data() + (which == 0 ? 4 : 6));
    const int64_t off = get32(s->data() + (which == 0 ? 12 : 16));
    // The slot may hold some other kind of table, so the offset read from it is checked against
    // the real block size before use.
    if (off < kAxisHeader || off + count * 4 > int64_t(s->size)) return nullptr;
    return s->data() + off;
}

// Writes one pair of 16-bit values per map cell, row by row, so pt moves on 4 bytes per cell and
// ends after a * b pairs. Negative or oversized arguments never reach the loops, because
// newAxisMap returns null for them.
void buildAxisMap(int32_t mode, int32_t n, int32_t a, int32_t b, int32_t c, int32_t d) {
    uint8_t* m = newAxisMap(n, a, b, c, d);
    if (!m) return;
    uint8_t* pt = m + kAxisHeader;
    for (int64_t row = 0; row < b; ++row)
        for (int64_t col = 0; col < a; ++col, pt += 4) {
            const int64_t x = col - a / 2, y = row - b / 2;
            int64_t v0, v1;
            if (mode == 0) {
                // Distance from the centre, capped at c - 1, paired with the angle scaled to d
                // steps. With a = b = 256 and d = 256, the cell 64 rows below the centre has angle
                // 16384, so v1 = 16384 * 256 >> 16 = 64.
                v0 = std::min<int64_t>(length(x, y), int64_t(c) - 1);
                v1 = (angle16(x, y) * d) >> 16;
            } else if (mode == 1) {
                // Each row is one direction and col the distance along it, starting from (c / 2, d
                // / 2). The b rows share 65536 angle steps: row 64 of 256 gives 16384.
                const int64_t dir = tbl::div(row << 16, b);
                v0 = c / 2 + ((col * cos16(dir)) >> 16);
                v1 = d / 2 + ((col * sin16(dir)) >> 16);
            } else {
                v0 = (angle16(x, y) * c) >> 16;
                // The value is d at the centre and falls with distance, capped at c - 1. For d =
                // 200 and length 400 it is 16000000 / 160000 = 100. The divisor cannot drop below
                // 80000, as d and the length are not negative.
                v1 = std::min<int64_t>(tbl::div(int64_t(d) * 80000, int64_t(d) * length(x, y) + 80000), int64_t(c) - 1);
            }
            tbl::put16(pt, v0);
            tbl::put16(pt + 2, v1);
        }
}

void fillAxisArray(int32_t mode, int32_t n, int32_t a, int32_t b, int32_t c, int32_t d) {
    int64_t count = 0;
    // Bit 1 of the mode picks the array and bit 0 the 16-bit half of each 4-byte entry, so a fill
    // leaves the other half as it was. Mode 0x113 writes the upper halves of the second array.
    uint8_t* arr = axisArray(n, (mode >> 1) & 1, count);
    if (!arr) return;
    uint8_t* v = arr + (mode & 1) * 2;
    const int32_t kind = mode & 0xFF0;
    for (int64_t k = 0; k < count; ++k, v += 4) {
        int64_t out;
        if (kind == 0x100) {
            out = a;
        } else if (kind == 0x110) {
            // A ramp from b at entry a to d at entry c, flat on both sides. With a = 0, b = 0, c =
            // 10, d = 100, entry 5 gets 500 / 10 = 50.
            out = k < a ? b : k > c ? d : tbl::div((c - k) * b + (k - a) * d, int64_t(c) - a);
        } else {
            int64_t amp = a;
            // The amplitude fades linearly to 0 at entry d: a = 100 and d = 10 give 50 at entry 5.
            // When d is 0 or less, no k is below it and the division is skipped.
            if (kind == 0x130) amp = k < d ? tbl::div((d - k) * a, d) : 0;
            // The whole array spans b waves, shifted by the phase c; with b = 1 and 256 entries,
            // entry 64 is at angle 16384.
            out = tbl::mulShr(sin16(tbl::div(k * 65536 * b, count) + c), amp, 16);
        }
        tbl::put16(v, out);
    }
}

}  // namespace

void TBLaxisMapCtrl(int32_t mode, int32_t n, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (mode == 0 || mode == 1 || mode == 16) buildAxisMap(mode, n, a, b, c, d);
    else if (mode >= 0x100 && mode <= 0x133 && (mode & 0xC) == 0 && (mode & 0xF0) <= 0x30)
        fillAxisArray(mode, n, a, b, c, d);
    else return;
    // A build or a fill goes over at most the whole map.
    if (const DataTableSlot* s = TBLslot(n)) work::charge(work::kTableByte * int64_t(s->size));
}

void TBLprmMapCtrl(int32_t mode, int32_t n, int32_t a, int32_t b, int32_t c, int32_t e) {
    if (mode == 255) {
        CmdDataFree(n);
        return;
    }
    if (mode != 0 || !TBLslot(n)) return;
    if (a < 0 || b < 0 || c < 0 || int64_t(a) + b + c > 24) {
        CmdDataFree(n);
        return;
    }
    // The arguments are exponents, so their sum is the exponent of the entry count. The limit of
    // 24 keeps the table within 2^27 bytes, which fits the 32-bit size.
    const int64_t I = int64_t(1) << a, J = int64_t(1) << b, H = int64_t(1) << c;
    uint8_t* m = TBLreplace(n, uint32_t(I * J * H * 8));
    if (!m) return;
    work::charge(work::kTableByte * I * J * H * 8);
    for (int64_t i = 0; i < I; ++i)
        for (int64_t j = 0; j < J; ++j) {
            // The directions of j spread over a full turn; with one direction it is 0.
            const double theta = J > 1 ? double(j) * 6.2831855 / double(J - 1) : 0.0;
            // Dividing by J - 1 makes the last direction repeat the first: J = 4 gives 0, 120, 240
            // and 360 degrees.
            const double ct = std::cos(theta), st = std::sin(theta);
            for (int64_t k = 0; k < H; ++k) {
                uint8_t* at = m + ((i * J + j) * H + k) * 8;
                // Falls with the square of k, from 255 at k = 0 to 0 at k = H - 1. For H = 16 and
                // k = 5: (57375 - 6375) / 15 = 3400, then 3400 / 15 = 226.
                const int64_t alpha = tbl::div(tbl::div((H * 255 - 255) * (H - 1) - k * k * 255, H - 1), H - 1);
                at[3] = uint8_t(std::clamp<int64_t>(alpha, 0, 255));
                // The offset grows with both i and k and shrinks as e grows; e = 0 means no offset
                // and avoids the division.
                const double dx = e == 0 ? 0.0 : double(i) * double(k) * ct / e;
                const double dy = e == 0 ? 0.0 : double(k) * double(i) * st / e;
                tbl::put16(at + 4, tbl::sat(dx, -32768, 32767));
                tbl::put16(at + 6, tbl::sat(dy, -32768, 32767));
            }
        }
}
