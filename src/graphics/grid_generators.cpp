// The PDiv16Auto and RstExAuto generators. Products are formed in 64 bits (the ring wave's
// wrap in 32, without trapping) and every division follows the engine's one rule (by zero
// gives 0), so no script value traps.
#include <algorithm>
#include <cmath>

#include "common/arith.h"
#include "graphics/grid_tables.h"
#include "graphics/table_math.h"
#include "platform/system/environment.h"
#include "platform/system/random.h"
#include "platform/system/work_meter.h"
#include "script/data_table_pool.h"

namespace {

// A full turn is 65536 and results are scaled so that 65536 is 1.0. Keeping the low 32 bits of a
// wide angle drops whole turns only, so the wave is unchanged.
int64_t cos16(int64_t a) { return SYScos16(int32_t(uint32_t(uint64_t(a)))); }
int64_t sin16(int64_t a) { return SYSsin16(int32_t(uint32_t(uint64_t(a)))); }
int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

struct Node {
    int64_t dx = 0, dy = 0;
};

// The tilted plane of mode 128, in double precision.
struct Plane {
    double A1, A2, B1, B2, C1, C2, S, p5, p6, p7;
    // p[9] to p[11] are angles, p[7] and p[8] are scales with 65536 as 1.0, p[3] is the viewing
    // distance S, and p[4] to p[6] are the offset. The members p5 to p7 hold p[4] to p[6].
    explicit Plane(const int32_t* p) {
        const auto c = [](int32_t a) { return double(SYScos16(a)) / 65536.0; };
        const auto s = [](int32_t a) { return double(SYSsin16(a)) / 65536.0; };
        S = p[3];
        const double K8 = p[7] / 65536.0, K9 = p[8] / 65536.0;
        const double c10 = c(p[9]), s10 = s(p[9]), c11 = c(p[10]), s11 = s(p[10]), c12 = c(p[11]), s12 = s(p[11]);
        A1 = (s11 * s10 * s12 + c11 * c12) * K8 * S;
        A2 = (s11 * s10 * c12 - c11 * s12) * K9 * S;
        B1 = K8 * c10 * s12 * S;
        B2 = K9 * c10 * c12 * S;
        C1 = (c11 * s10 * s12 - s11 * c12) * K8;
        C2 = (c11 * s10 * c12 + s11 * s12) * K9;
        p5 = p[4], p6 = p[5], p7 = p[6];
    }
    Node at(double x, double y) const {
        // Finds the plane point (u, v) that perspective puts at (x, y). This gives two equations,
        // u * P + v * Q = E and u * U + v * V = F, solved by determinants. A zero determinant
        // means no single answer, so a far value is used.
        const double P = A1 - C1 * x, Q = A2 - C2 * x, U = B1 - C1 * y, V = B2 - C2 * y;
        const double E = (p7 + S) * x - p5 * S, F = (p7 + S) * y - p6 * S;
        const double du = V * P - U * Q, dv = U * Q - V * P;
        double u = du == 0 ? 16384.0 : (V * E - F * Q) / du;
        double v = dv == 0 ? 16384.0 : (U * E - F * P) / dv;
        // A negative depth puts the point behind the viewer, so both coordinates are thrown to the
        // far end of the opposite sign.
        if (u * C1 + v * C2 + p7 + S < 0) {
            u = u >= 0 ? -16384.0 : 16384.0;
            v = v >= 0 ? -16384.0 : 16384.0;
        }
        return Node{tbl::sat(u - x, -16384, 16384), tbl::sat(v - y, -16384, 16384)};
    }
};

Node polar(int64_t angle, int64_t m) {
    return Node{tbl::mulShr(cos16(angle), m, 16), tbl::mulShr(sin16(angle), m, 16)};
}

// Modes 16 on: the node from its position (x, y) relative to the centre, its angle A and
// distance D.
Node centred(int32_t mode, const int32_t* p, int64_t x, int64_t y, int64_t A, int64_t D) {
    switch (mode) {
        case 16: {
            int64_t m = p[3];
            // With 0 < p[5] < p[6] the strength fades along a quarter cosine between the two
            // distances: for 100 and 200, D = 150 gives angle 8192, about 0.71 of p[3]. If p[5] is
            // positive but not below p[6], it cuts off sharply past p[6].
            if (p[5] > 0) {
                if (p[5] < p[6]) {
                    if (D > p[6]) m = 0;
                    else if (D > p[5])
                        m = tbl::mulShr(cos16(tbl::div((D - p[5]) * 16384, int64_t(p[6]) - p[5])), m, 16);
                } else if (D > p[6]) {
                    m = 0;
                }
            }
            // One wave spans p[4] units of distance: with p[4] = 100, D = 25 is a quarter turn,
            // 16384, before the phase p[2] is added.
            const int64_t w = tbl::mulShr(cos16(tbl::div(tbl::rem(D, p[4]) << 16, p[4]) + p[2]), m, 16);
            // A negative p[7] pushes along the line from the centre; otherwise p[7] is one fixed
            // direction for all nodes.
            return polar(p[7] < 0 ? A : p[7], w);
        }
        case 17:
        case 18: {
            // The twist grows from none at the centre to the full p[4] at distance p[3] and stays
            // there beyond it. p[2] turns everything equally.
            int64_t t = D > p[3] ? A + p[4] : A + tbl::mulShr(cos16(tbl::div((p[3] - D) * 16384, p[3])), p[4], 16);
            t += p[2];
            const Node n = polar(t, D);
            // The node stores a displacement, so the starting position is taken off the turned
            // one.
            return Node{n.dx - x, n.dy - y};
        }
        case 19: {
            // These names run one ahead of the indices: p3 is p[2]. The twist is p3 at the centre
            // and falls linearly to zero at radius p4.
            const int64_t p3 = p[2], p4 = p[3], p5 = p[4];
            if (p4 < 1) return {};
            if (p4 < p5) {
                if (D >= p4) return {};
                const int64_t k = tbl::div((p4 - D) * p3, p4);
                const Node n = polar((A - k) & 0xFFFF, D);
                return Node{n.dx - x, n.dy - y};
            }
            const int64_t nn = 2 * p5 - p4;
            if (nn < 1) return Node{-4096, -4096};
            if (D >= p4) return {};
            // Here p5 <= p4, so nn <= p5 and the distance is stretched as well as twisted. With p4
            // = 100 and p5 = 75, nn is 50 and D = 20 becomes r = 30. The twist then follows r, not
            // D.
            const int64_t r = tbl::div(std::min(D, 2 * nn) * p5, nn);
            const int64_t k = tbl::div((p4 - r) * p3, p4);
            const Node n = polar((A - k) & 0xFFFF, std::min<int64_t>(r, 2048));
            return Node{n.dx - x, n.dy - y};
        }
        default: return {};
    }
}

}  // namespace

void TBLautoPDiv16(int32_t n, int32_t mode, const int32_t p[12]) {
    DataTableSlot* s = TBLslot(n);
    if (!s || !s->data() || s->size < 4) return;
    const int64_t w = tbl::getU16(s->data()), h = tbl::getU16(s->data() + 2);
    // The table starts with width and height, two bytes each, then four bytes per node. The stored
    // size also limits the count: a 10 by 10 header in 204 bytes gives 50 nodes, not 100.
    const int64_t nodes = std::min<int64_t>(w * h, (int64_t(s->size) - 4) / 4);
    // An unknown mode leaves the table as it was and charges no work.
    if (!((mode >= 0 && mode <= 1) || (mode >= 16 && mode <= 20) || mode == 128)) return;
    uint8_t* g = s->data() + 4;
    work::charge(work::kTableByte * 4 * std::max<int64_t>(nodes, 0));
    const Plane plane(p);
    // Mode 20's strength, once. The ring wave's products wrap in 32 bits, as games tuned
    // on them expect.
    const int32_t ring = gsx::wrapNeg(gsx::wrapMul(SYSsin16(p[2]), p[4]) >> 8);
    for (int64_t i = 0; i < nodes; ++i) {
        const int64_t row = i / std::max<int64_t>(w, 1), col = i % std::max<int64_t>(w, 1);
        Node node;
        if (mode == 0) {
            const int64_t a = int64_t(p[2]) + row * p[5] + col * p[4];
            const int64_t q = int64_t(p[6]) + row * p[7];
            // The cosine is raised to 0..131072 before scaling, so the strength swings between 0
            // and p[3] and doesn't change sign.
            const int64_t m = tbl::div((cos16(q) + 65536) * p[3], 131072);
            node = polar(a, m);
        } else if (mode == 1) {
            const int64_t t = SYSrandom(65536);
            const int64_t r = SYSrandom(16384);
            node = polar(t, tbl::mulShr(cos16(r), p[3], 16));
        } else {
            // Nodes lie 16 units apart and p[0], p[1] is the centre: column 3 with p[0] = 40 gives
            // x = 8.
            const int32_t x = wrap32(col * 16 - p[0]), y = wrap32(row * 16 - p[1]);
            if (mode == 128) {
                node = plane.at(x, y);
            } else {
                int32_t A = 0, L = 0;
                SYSatan2Dist(&A, &L, x, y);
                const int64_t D = L >> 8;
                if (mode == 20) {
                    // The final shift by 24 removes the cosine's 16 fraction bits and the 8 left
                    // in ring. With p[4] = 10 and a sine of 1.0 for p[2], ring is -2560, and a
                    // peak along x gives -10.
                    const int32_t wv = gsx::wrapMul(int32_t(sin16(tbl::div(D << 15, p[3]))), ring) >> 16;
                    node = Node{gsx::wrapMul(SYScos16(A), wv) >> 24, gsx::wrapMul(SYSsin16(A), wv) >> 24};
                } else {
                    node = centred(mode, p, x, y, A, D);
                }
            }
        }
        tbl::put16(g + i * 4, node.dx);
        tbl::put16(g + i * 4 + 2, node.dy);
    }
}

namespace {

constexpr int64_t kBumpVisits = int64_t(1) << 22;

// The operation op on field f of entries [lo, hi) of the table, which the script named as
// [start, end).
void fieldOp(uint8_t* t, int64_t count, int f, int32_t op, int64_t start, int64_t end, const int32_t* p) {
    // Only the loop bounds are clamped; ramps and phases still count from the script's start. For
    // a range of -10 to 10, entry 0 is already halfway along the ramp.
    const int64_t lo = std::max<int64_t>(start, 0), hi = std::min<int64_t>(end, count);
    // An entry is three 16-bit fields, six bytes in all, so field 1 of entry 2 is at byte 14.
    const auto at = [&](int64_t i) { return t + i * 6 + f * 2; };
    const int64_t p3 = p[0], p4 = p[1], p5 = p[2], p6 = p[3];
    // Masking as unsigned keeps the phase in 0..65535 even when it runs negative: -1 becomes
    // 65535.
    const auto phase = [&](int64_t i) { return int64_t(uint64_t(p4 + (i - start) * p5) & 0xFFFF); };
    const uint32_t span = uint32_t(uint64_t(end - start));
    switch (op) {
        // Adds a ramp from p3 towards p4, which the last entry stops short of because end is
        // exclusive: 0 to 100 over four entries adds 0, 25, 50, 75.
        case 0x10:
            for (int64_t i = lo; i < hi; ++i)
                tbl::put16(at(i), tbl::get16(at(i)) + tbl::div((i - start) * p4 + (end - i) * p3, end - start));
            break;
        case 0x20:
            for (int64_t i = lo; i < hi; ++i) tbl::put16(at(i), tbl::get16(at(i)) + (phase(i) < 0x8000 ? p3 : -p3));
            break;
        case 0x21:
            for (int64_t i = lo; i < hi; ++i) {
                const int64_t ph = phase(i);
                // A triangle wave: up to 16384 at a quarter turn, down to -16384 at three
                // quarters, then back to 0. Phase 0x6000 gives 8192, which adds half of p3.
                const int64_t u = ph < 0x4000 ? ph : ph < 0xC000 ? 0x8000 - ph : ph - 0x10000;
                tbl::put16(at(i), tbl::get16(at(i)) + u * p3 / 16384);
            }
            break;
        case 0x22:
            for (int64_t i = lo; i < hi; ++i) tbl::put16(at(i), tbl::get16(at(i)) + sin16(phase(i)) * p3 / 65536);
            break;
        case 0x23:
            for (int64_t i = lo; i < hi; ++i)
                tbl::put16(at(i), tbl::get16(at(i)) + int64_t(SYSrandom(uint32_t(2 * p3 + 1))) - p3);
            break;
        case 0x30:
            for (int64_t i = lo; i < hi; ++i) {
                // The partner comes from the script's unclamped range, so it may lie outside the
                // table; the entry then stays in place, though a random number was still used.
                const int64_t j = start + SYSrandom(span);
                if (j < 0 || j >= count) continue;
                const int32_t a = tbl::get16(at(i)), b = tbl::get16(at(j));
                tbl::put16(at(i), b);
                tbl::put16(at(j), a);
            }
            break;
        case 0x31: {
            // At most 65,536 bumps, and bumps only until about four million entries were
            // visited: each bump may walk the whole range, and 65,536 of them over a large
            // table would freeze the game for minutes.
            const int64_t bumps = std::clamp<int64_t>(p[4], 0, 65536);
            int64_t visited = 0, b = 0;
            for (; b < bumps && visited < kBumpVisits; ++b) {
                const int64_t k = start + SYSrandom(span);
                const int64_t H = p3 + SYSrandom(uint32_t(uint64_t(p4 - p3)));
                const int64_t W = p5 + SYSrandom(uint32_t(uint64_t(p6 - p5)));
                // The result is dropped, but the call still advances the random sequence; without
                // it the later bumps would differ.
                SYSrandom(2);
                const int64_t h = W / 2;
                const int64_t j0 = std::max(k - h, lo), j1 = std::min(k + h, hi);
                for (int64_t j = j0; j < j1; ++j)
                    tbl::put16(at(j), tbl::get16(at(j)) + sin16(tbl::div((h - k + j) * 65536, W)) * H / 65536);
                // A bump that falls wholly outside the range still counts as one visit.
                visited += std::max<int64_t>(1, j1 - j0);
            }
            if (b < bumps) SYSdebugOut("RstExAuto:%lld bumps cut to %lld\n", (long long)bumps, (long long)b);
            break;
        }
        case 0x32:
            // p3 is a factor with 65536 as 1.0, so 32768 halves each value.
            for (int64_t i = lo; i < hi; ++i) tbl::put16(at(i), tbl::get16(at(i)) * p3 / 65536);
            break;
        case 0xFF:
            for (int64_t i = lo; i < hi; ++i) tbl::put16(at(i), 0);
            break;
        default: break;
    }
}

}  // namespace

// Each of the low three bytes of mode is the operation for one field: 0x2210 ramps field 0, adds a
// sine to field 1 and leaves field 2 alone.
void TBLautoRstEx(int32_t n, int32_t mode, int32_t start, int32_t end, const int32_t p[6]) {
    DataTableSlot* s = TBLslot(n);
    if (!s || !s->data()) return;
    const int64_t count = int64_t(s->size) / 6;
    // The clamped range serves the work charge alone; fieldOp gets the raw start and end because
    // its shapes are measured from them.
    const int64_t from = std::clamp<int64_t>(start, 0, count), to = std::clamp<int64_t>(end, from, count);
    for (int f = 0; f < 3; ++f)
        if ((mode >> (8 * f)) & 0xFF) work::charge(work::kTableByte * 6 * std::max<int64_t>(to - from, 1));
    // The fields share the same parameters and run in order, so random operations on a later field
    // continue the sequence of the earlier one.
    for (int f = 0; f < 3; ++f) fieldOp(s->data(), count, f, (mode >> (8 * f)) & 0xFF, start, end, p);
}
