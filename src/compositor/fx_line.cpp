// Effects 6 and 7: an antialiased thick line of one colour, scanned as its rectangle with a
// one-pixel margin (coverage from the distance across, a 16-step ramp on both long sides),
// and a polyline of such lines through the points of a table.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_line_shade.h"
#include "compositor/fx_pixels.h"
#include "compositor/surface_record.h"
#include "platform/system/random.h"

namespace {

std::atomic<bool> gFullRuns{true};

struct Corner {
    int64_t x, y, s, t;
};

// A stepped value: v and its stepper, which carries the fraction.
struct Walk {
    int64_t v = 0;
    BltStep st{0, 0, 0, 0};
    void step() {
        v += st.whole;
        st.acc += st.frac;
        if (st.acc > 65535) {
            v += st.sign;
            st.acc -= 65536;
        }
    }
    // n steps at once, the same as n calls of step().
    void advance(int64_t n) {
        if (n <= 0) return;
        const int64_t total = int64_t(st.acc) + n * int64_t(st.frac);
        v += n * int64_t(st.whole) + (total >> 16) * st.sign;
        st.acc = int32_t(total & 0xFFFF);
    }
    // The value after n steps, left as it is.
    int64_t at(int64_t n) const {
        return v + n * int64_t(st.whole) + ((int64_t(st.acc) + n * int64_t(st.frac)) >> 16) * st.sign;
    }
    // The first n of 1 to count where at(n) >= x differs from at(0) >= x; count when none does.
    // The value moves one way only, so that it changes at most once.
    int64_t crossing(int64_t x, int64_t count) const {
        const bool first = v >= x;
        int64_t lo = 0, hi = count;  // at(lo) is on the first side; the change, if any, is in (lo, hi]
        if ((at(hi) >= x) == first) return count;
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            if ((at(mid) >= x) == first) lo = mid;
            else hi = mid;
        }
        return hi;
    }
};

// The steps [first, end) of count at which lo <= w.at(n) < hi.
void within(const Walk& w, int64_t lo, int64_t hi, int64_t count, int64_t& first, int64_t& end) {
    const int64_t a = w.crossing(lo, count), b = w.crossing(hi, count);
    if (w.v >= lo) end = std::min(end, a);
    else first = std::max(first, a);
    if (w.v < hi) end = std::min(end, b);
    else first = std::max(first, b);
}

int32_t sat32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

BltStep makeStep(int64_t a, int64_t b) {
    BltStep s;
    BLTmakeStep(&s, sat32(a), sat32(b));
    return s;
}

// The integer nearest to v / 65536, halves away from zero.
int64_t round16(int64_t v) { return v >= 0 ? (v + 32768) >> 16 : -((-v + 32768) >> 16); }

int16_t sat16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

inline int32_t coverage(int64_t s, int64_t t, int64_t w16, int64_t tl16) {
    if (s < 0 || t < 16 || t >= tl16 - 16) return 0;
    if (s < 16) return int32_t(s * 255 / 16);
    if (s < w16) return 255;
    if (s < w16 + 16) return int32_t((w16 + 16 - s) * 255 / 16);
    return 0;
}

}  // namespace

void fx::lineFullRuns(bool on) { gFullRuns = on; }
bool fx::lineFullRunsOn() { return gFullRuns; }

int32_t BLTlineCoverage(int64_t s, int64_t t, int64_t w16, int64_t tl16) { return coverage(s, t, w16, tl16); }

uint32_t BLTlinePixel(uint32_t colour, uint32_t d, int32_t c, int64_t k, int64_t dFactor, const int32_t add[4]) {
    const int64_t as = int64_t(c) * k / 255, ad = (255 - dFactor) * c / 255;
    const int64_t fs = sat16((as + 1) >> 1), fd = sat16((256 - ad) >> 1);
    uint32_t out = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int64_t a = sat16((int64_t(fx::lane(colour, i)) * fs) >> 7);
        const int64_t b = sat16((int64_t(fx::lane(d, i)) * fd) >> 7);
        const int64_t v = sat16(sat16(a + b) + add[i]);
        out |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * i);
    }
    return out;
}

int32_t BLTfxLine(const BltCall& call) {
    if (!DXGLisSurfValid(call.dstSurf)) return 1;
    SurfRec* dst = DXGLsurf(call.dstSurf);
    uint8_t* dp = DXGLlockRec(dst, 1);
    if (!dp || !call.dstClip || !call.fxParams) return 1;
    // fxParams[0] is p1.
    const int64_t p2 = call.fxParams[1], p3 = call.fxParams[2], p6 = call.fxParams[5], p7 = call.fxParams[6],
                  p8 = call.fxParams[7];
    const uint32_t colour = uint32_t(call.fxParams[0]);
    const int64_t dx = call.fxParams[3] - p2, dy = call.fxParams[4] - p3;
    const int64_t l16 = int64_t(16.0 * std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
    if (p6 <= 0 || l16 <= 0 || l16 + 16 * (p7 + p8) <= 0) return 1;

    const int64_t w16 = 16 * p6, tw16 = 16 * (p6 + 2), tl16 = 16 * (p7 + p8 + 2) + l16;
    const int64_t a0 = -1 - p6 / 2, a1 = p6 / 2 + 1;
    const int64_t b0 = -p7 - 1, b1 = (tl16 - 16 * p7) / 16 - 1;
    const int64_t ux = dx * (int64_t(1) << 20) / l16, uy = dy * (int64_t(1) << 20) / l16;

    Corner k[4];
    const int64_t as[4] = {a0, a1, a0, a1}, bs[4] = {b0, b0, b1, b1};
    for (int32_t i = 0; i < 4; ++i) {
        k[i].x = p2 + round16(uy * as[i] + ux * bs[i]);
        k[i].y = p3 + round16(uy * bs[i] - ux * as[i]);
        k[i].s = (i & 1) ? tw16 : 0;
        k[i].t = (i & 2) ? tl16 : 0;
    }
    int32_t ti = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (k[i].y < k[ti].y || (k[i].y == k[ti].y && k[i].x < k[ti].x)) ti = i;
    // Neighbours differ from a corner in one label bit; the opposite corner in both.
    const Corner& T = k[ti];
    const Corner& A = k[ti ^ 1];
    const Corner& B = k[ti ^ 2];
    const Corner& V = k[ti ^ 3];
    // Exact for any line that fits on a surface; far-off corners of absurd widths compare in double.
    const int64_t ax = A.x - T.x, ay = A.y - T.y, bx = B.x - T.x, by = B.y - T.y;
    const int64_t lim = int64_t(1) << 30;
    const bool small = std::max({std::abs(ax), std::abs(ay), std::abs(bx), std::abs(by)}) < lim;
    const bool aRight = small ? ax * by - ay * bx >= 0 : double(ax) * double(by) - double(ay) * double(bx) >= 0;
    const Corner& R = aRight ? A : B;
    const Corner& L = aRight ? B : A;

    // The left chain carries x and the one coordinate (s or t) that its edge moves.
    Walk lx, rx, ls, lt;
    bool edgeMovesS;
    auto leftEdge = [&](const Corner& from, const Corner& to, int64_t rows) {
        lx.st = makeStep(to.x - from.x, rows);
        edgeMovesS = from.s != to.s;
        ls.st = edgeMovesS ? makeStep(to.s - from.s, rows) : BltStep{0, 0, 0, 0};
        lt.st = edgeMovesS ? BltStep{0, 0, 0, 0} : makeStep(to.t - from.t, rows);
    };
    leftEdge(T, L, L.y - T.y);
    rx.st = makeStep(R.x - T.x, R.y - T.y);
    lx.v = T.x;
    rx.v = R.y == T.y ? R.x : T.x;
    ls.v = T.s;
    lt.v = T.t;
    const BltStep pixS = makeStep(uy * tw16 / (a1 - a0), 65536);
    const BltStep pixT = makeStep(ux * tl16 / (b1 - b0), 65536);

    int64_t kf;
    const int64_t dFactor = call.dstFactors ? call.dstFactors[0] : 0;
    if (const CharRec* c = call.chr) {
        const int64_t base = c->alphaMode == 0 ? 255 : c->alphaMode == 3 ? -255 : c->alpha;
        kf = base * c->tone / 255;
    } else {
        kf = dFactor == 255 ? (call.srcFactors ? call.srcFactors[0] : 0) : 255 - dFactor;
    }
    int32_t add[4];
    for (int32_t i = 0; i < 4; ++i) add[i] = call.toneAdd ? int16_t(uint16_t(call.toneAdd[i])) : 0;

    const int64_t cl = std::max<int64_t>(call.dstClip->left, 0), ct = std::max<int64_t>(call.dstClip->top, 0);
    const int64_t cr = std::min<int64_t>(call.dstClip->right, dst->width),
                  cb = std::min<int64_t>(call.dstClip->bottom, dst->height);
    if (cr <= cl) return 1;
    fx::LineShade shade(colour, kf, dFactor, add);
    const bool runs = gFullRuns.load(std::memory_order_relaxed);
    for (int64_t y = T.y; y < V.y;) {
        if (y >= cb) break;
        if (y < ct) {
            // Rows above the clip are only stepped: all of them at once up to the next edge change.
            int64_t stop = std::min(ct, V.y);
            if (L.y >= y) stop = std::min(stop, L.y);
            if (R.y >= y) stop = std::min(stop, R.y);
            if (stop > y) {
                const int64_t n = stop - y;
                lx.advance(n), ls.advance(n), lt.advance(n), rx.advance(n);
                y = stop;
                continue;
            }
        } else {
            int64_t corr = 0;
            if (!edgeMovesS && lx.st.whole == 0) {
                corr = (int64_t(lx.st.acc) * 16) >> 16;
                if (lx.st.sign == pixS.sign) corr = -corr;
            }
            Walk s{ls.v + corr, pixS}, t{lt.v, pixT};
            int64_t x = lx.v;
            const int64_t xe = std::min(rx.v + 1, cr);
            if (x < cl && xe > x) {
                const int64_t n = std::min(cl, xe) - x;
                s.advance(n), t.advance(n);
                x += n;
            }
            uint8_t* d = dp + y * dst->pitch;
            // The pixels of full coverage are one run of the row: found once, drawn in lanes.
            int64_t fullFrom = 0, fullEnd = std::max<int64_t>(xe - x, 0);
            within(s, 16, w16, xe - x, fullFrom, fullEnd);
            within(t, 16, tl16 - 16, xe - x, fullFrom, fullEnd);
            if (fullEnd - fullFrom < 4 || !runs) fullFrom = fullEnd = xe - x;
            const int64_t runAt = x + fullFrom, runEnd = x + fullEnd;
            for (; x < xe; ++x) {
                if (x == runAt) {
                    shade.full(d + x * 4, runEnd - runAt);
                    s.advance(runEnd - runAt), t.advance(runEnd - runAt);
                    x = runEnd;
                    if (x >= xe) break;
                }
                const int32_t c = coverage(s.v, t.v, w16, tl16);
                fx::store(d + x * 4, shade.pixel(c, fx::load(d + x * 4)));
                s.step(), t.step();
            }
        }
        if (y == L.y) leftEdge(L, V, V.y - L.y + 1);
        if (y == R.y) rx.st = makeStep(V.x - R.x, V.y - R.y + 1);
        lx.step(), ls.step(), lt.step(), rx.step();
        ++y;
    }
    return 1;
}

int32_t BLTfxPolylineWith(const BltCall& call) {
    const CharRec* c = call.chr;
    // fxParams[0] is p1: the table, then the first record, the count, the turn.
    if (!call.fxParams || !c || call.fxParams[2] <= 0) return 1;
    const std::span<const uint8_t> t = call.table;
    if (!t.data()) return 1;
    const int64_t cs = SYScos16(call.fxParams[3]), sn = SYSsin16(call.fxParams[3]);
    const int64_t entries = int64_t(t.size()) / 24;
    const int64_t first = std::max<int64_t>(call.fxParams[1], 0);
    const int64_t end = std::min<int64_t>(int64_t(call.fxParams[1]) + call.fxParams[2], entries);
    bool havePrev = false;
    int32_t prevX = 0, prevY = 0;
    for (int64_t i = first; i < end; ++i) {
        const uint8_t* r = t.data() + i * 24;
        int32_t flags;
        float fxv, fyv;
        std::memcpy(&flags, r, 4);
        std::memcpy(&fxv, r + 4, 4);
        std::memcpy(&fyv, r + 8, 4);
        if (flags < 0) continue;
        int32_t px, py;
        if (!fx::truncFits(double(fxv) * double(c->scaleX), px) || !fx::truncFits(double(fyv) * double(c->scaleY), py))
            continue;
        const int32_t X = sat32(((px * cs - py * sn) >> 16) + c->x);
        const int32_t Y = sat32(((px * sn + py * cs) >> 16) + c->y);
        if (havePrev) {
            // The segment's p1 to p8: colour, the two points, width and extensions.
            const int32_t p[18] = {call.fxParams[4], prevX,           prevY, X, Y, call.fxParams[5],
                                   call.fxParams[6], call.fxParams[7]};
            BltCall segment = call;
            segment.fxParams = p;
            BLTfxLine(segment);
            if (flags & 1) break;
        }
        havePrev = true;
        prevX = X;
        prevY = Y;
    }
    return 1;
}
