// Effect 3: the source rectangle turned about a centre point and drawn at the destination
// rectangle's size, nearest-neighbour, through 16.16 edge and pixel steppers. Rows and columns
// outside the clip are stepped past in one go, so no script value makes a frame slow.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "compositor/blend.h"
#include "compositor/blt.h"
#include "compositor/blt_fast.h"
#include "compositor/fx_loops.h"
#include "compositor/fx_rotate_fast.h"
#include "compositor/grid_pixel.h"
#include "compositor/surface_record.h"
#include "platform/system/random.h"

namespace {

// BltStep in 64 bits: a over b, each step adding whole and carrying sign when the fraction
// accumulator passes 65535. The same walk as BLTmakeStep wherever that one does not overflow.
struct Step {
    int64_t sign = 0, whole = 0, frac = 0, acc = 0;
    static Step make(int64_t a, int64_t b) {
        Step s;
        if (b <= 0 || a == 0) return s;
        s.sign = a < 0 ? -1 : 1;
        const uint64_t mag = a < 0 ? uint64_t(0) - uint64_t(a) : uint64_t(a);
        s.whole = int64_t(mag / uint64_t(b)) * s.sign;
        s.frac = int64_t(((mag % uint64_t(b)) * 65536u + uint64_t(b) - 1u) / uint64_t(b));
        return s;
    }
    // n steps at once from pos.
    int64_t advance(int64_t pos, int64_t n) {
        if (n <= 0) return pos;
        const int64_t total = acc + n * frac;
        acc = total & 0xFFFF;
        return pos + n * whole + (total >> 16) * sign;
    }
    int64_t once(int64_t pos) {
        pos += whole;
        acc += frac;
        if (acc > 65535) {
            pos += sign;
            acc -= 65536;
        }
        return pos;
    }
};

struct Corner {
    int64_t x, y;
    int label;
};

bool byRow(const Corner& a, const Corner& z) { return a.y != z.y ? a.y < z.y : a.x < z.x; }
bool opposite(const Corner& a, const Corner& z) { return (a.label ^ z.label) == 3; }

// Truncated corners can bring both ends of a nearly level edge onto one row, and the sort by x
// then makes the top and bottom corners neighbours, which the two chains cannot outline.
// Truncation keeps the rows' order, so a diagonal still joins the top row to the bottom row:
// it becomes the chains' ends, its other corners the middle ones in row order.
bool endsOnADiagonal(std::array<Corner, 4>& k) {
    const int64_t top = k[0].y, bottom = k[3].y;
    for (const int first : {0, 1}) {
        std::array<Corner, 4> ends{}, middle{};
        size_t e = 0, m = 0;
        for (const Corner& c : k) (c.label == first || c.label == 3 - first ? ends[e++] : middle[m++]) = c;
        if (std::min(ends[0].y, ends[1].y) != top || std::max(ends[0].y, ends[1].y) != bottom) continue;
        if (ends[0].y != top) std::swap(ends[0], ends[1]);
        std::stable_sort(middle.begin(), middle.begin() + 2, byRow);
        k = {ends[0], middle[0], middle[1], ends[1]};
        return true;
    }
    return false;
}

struct Row {
    const uint8_t* src;
    int64_t pitch;
    int64_t sl, st, sr, sb;  // sample area: the source rectangle within the surface
    Step du, dv;
};

template <bool Key, bool Const, int M, bool Tone>
struct RotRow {
    static void run(const Row& r, const blt::Blend& b, uint32_t key, int64_t u, int64_t v, uint8_t* d, int64_t n) {
        Step du = r.du, dv = r.dv;
        for (int64_t i = 0; i < n; ++i, d += 4) {
            if (u >= r.sl && u < r.sr && v >= r.st && v < r.sb) {
                uint32_t sv, dvx;
                std::memcpy(&sv, r.src + v * r.pitch + u * 4, 4);
                if (!Key || sv != key) {
                    std::memcpy(&dvx, d, 4);
                    dvx = gridPixel<Const, M, Tone>(b, sv, dvx);
                    std::memcpy(d, &dvx, 4);
                }
            }
            u = du.once(u);
            v = dv.once(v);
        }
    }
};
constexpr auto kRows = fx::loops<RotRow>();

// The same row with its samples gathered into runs and composed by the plain kernel's packed
// row loop: the same bits as RotRow wherever the source is not the destination.
void gatheredRow(const Row& r, const blt::Blend& b, uint32_t key, int64_t u, int64_t v, uint8_t* d, int64_t n) {
    constexpr int32_t kRun = 256;
    alignas(32) uint32_t run[kRun];
    Step du = r.du, dv = r.dv;
    const blt::DrawRows draw = blt::drawRows();
    // Within a run every sample comes from the run's start in closed form, as Step::advance
    // gives it: k steps move u by k * whole plus sign for each 65,536 that acc + k * frac
    // passes. Only the two sums carry from pixel to pixel.
    const uint64_t w = uint64_t(r.sr - r.sl), h = uint64_t(r.sb - r.st);  // the area is never empty
    // The packed gather works in 32-bit lanes: only where every position and offset fits them.
    constexpr int64_t kLane = int64_t(1) << 24;
    const bool lanes = blt::currentIsa() >= blt::Isa::Avx2 && r.sr < kLane && r.sb < kLane &&
                       r.pitch * r.sb < (int64_t(1) << 31) && std::abs(du.whole) < 4096 && std::abs(dv.whole) < 4096;
    for (int64_t i = 0; i < n;) {
        const int64_t start = i;
        int64_t k = 0;
        if (lanes && uint64_t(u - r.sl) < w && uint64_t(v - r.st) < h) {
            const fx::RotWalk walk{int32_t(u),       int32_t(v),      int32_t(du.whole), int32_t(du.sign),
                                   int32_t(du.frac), int32_t(du.acc), int32_t(dv.whole), int32_t(dv.sign),
                                   int32_t(dv.frac), int32_t(dv.acc), int32_t(r.sl),     int32_t(r.st),
                                   int32_t(r.sr),    int32_t(r.sb),   int32_t(r.pitch)};
            k = fx::rotGatherAvx2(r.src, walk, run, std::min<int64_t>(n - i, kRun));
            i += k;
        }
        int64_t fu = du.acc + k * du.frac, fv = dv.acc + k * dv.frac;
        for (; i < n && k < kRun; ++i, ++k, fu += du.frac, fv += dv.frac) {
            const int64_t su = u + k * du.whole + (fu >> 16) * du.sign, sv = v + k * dv.whole + (fv >> 16) * dv.sign;
            if (uint64_t(su - r.sl) >= w || uint64_t(sv - r.st) >= h) break;
            std::memcpy(&run[k], r.src + sv * r.pitch + su * 4, 4);
        }
        u = du.advance(u, k), v = dv.advance(v, k);
        if (k > 0) {
            draw(b, key, reinterpret_cast<const uint8_t*>(run), 0, d + start * 4, 0, int32_t(k), 1);
            continue;
        }
        u = du.once(u);
        v = dv.once(v);
        ++i;
    }
}

// One chain of the outline: destination x and, for the left chain, the source position.
struct Chain {
    int64_t x = 0, u = 0, v = 0;
    Step dx, su, sv;
};

}  // namespace

int32_t BLTfxRotate(const BltCall& call) {
    if (!call.dstRect || !call.srcRect || !call.fxParams) return 0;
    const int64_t dl = call.dstRect->left, dt = call.dstRect->top;
    const int64_t dw = int64_t(call.dstRect->right) - dl, dh = int64_t(call.dstRect->bottom) - dt;
    if (dw == 0 || dh == 0) return 1;
    if (!DXGLisSurfValid(call.srcSurf) || !DXGLisSurfValid(call.dstSurf)) return 0;
    SurfRec* src = DXGLsurf(call.srcSurf);
    SurfRec* dst = DXGLsurf(call.dstSurf);
    uint8_t* sp = DXGLlockRec(src, 1);
    uint8_t* dp = DXGLlockRec(dst, 1);
    const int64_t sl = call.srcRect->left, st = call.srcRect->top, sr = call.srcRect->right, sb = call.srcRect->bottom;
    const int64_t sw = sr - sl, sh = sb - st;
    // A mirrored or empty source lets no sample through; a mirrored destination covers nothing.
    if (!sp || !dp || sw <= 0 || sh <= 0 || dw < 0 || dh < 0) return 1;
    const blt::Blend b = blt::decode(call.chr, call.toneAdd);

    const int64_t c = SYScos16(call.fxParams[0]), s = SYSsin16(call.fxParams[0]);
    // A centre this far off lies outside any surface: holding it there keeps the turn's products in 64 bits.
    constexpr int64_t kFar = int64_t(1) << 40;
    const int64_t cx = std::clamp(int64_t(call.fxParams[1]) * dw / sw, -kFar, kFar);
    const int64_t cy = std::clamp(int64_t(call.fxParams[2]) * dh / sh, -kFar, kFar);
    const auto turn = [&](int64_t ox, int64_t oy, int label) {
        return Corner{dl + cx + (ox * c - oy * s) / 65536, dt + cy + (ox * s + oy * c) / 65536, label};
    };
    std::array<Corner, 4> k{turn(-cx, -cy, 0), turn(dw - cx, -cy, 1), turn(-cx, dh - cy, 2), turn(dw - cx, dh - cy, 3)};
    std::stable_sort(k.begin(), k.end(), byRow);
    const bool mended = !opposite(k[0], k[3]) && endsOnADiagonal(k);
    const Corner v0 = k[0], v3 = k[3];
    // The middle corners change places only when the first has the smaller x: on a tie the
    // first is the right one.
    const Corner L = k[1].x < k[2].x ? k[1] : k[2];
    const Corner R = k[1].x < k[2].x ? k[2] : k[1];
    const int64_t cornerU[4] = {sl, sr - 1, sl, sr - 1}, cornerV[4] = {st, st, sb - 1, sb - 1};

    // The source steppers of the left edge from label a to label z over n rows.
    const auto sourceEdge = [&](Chain& ch, int a, int z, int64_t n) {
        const int64_t du = cornerU[z] - cornerU[a], dv = cornerV[z] - cornerV[a];
        ch.su = Step::make(du == 0 ? 0 : (du > 0 ? sw : -sw), n);
        ch.sv = Step::make(dv == 0 ? 0 : (dv > 0 ? sh : -sh), n);
    };
    Chain left, right;
    left.x = v0.x, left.u = cornerU[v0.label], left.v = cornerV[v0.label];
    // A top corner picked across a level top edge has its left neighbour on its own row: the
    // left chain begins there.
    if (mended && L.y == v0.y && L.x < v0.x) left.x = L.x, left.u = cornerU[L.label], left.v = cornerV[L.label];
    left.dx = Step::make(L.x - v0.x, L.y - v0.y);
    sourceEdge(left, v0.label, L.label, L.y - v0.y);
    right.x = R.y == v0.y ? R.x : v0.x;
    right.dx = Step::make(R.x - v0.x, R.y - v0.y);

    Row row{sp,
            src->pitch,
            std::max<int64_t>(sl, 0),
            std::max<int64_t>(st, 0),
            std::min<int64_t>(sr, src->width),
            std::min<int64_t>(sb, src->height),
            Step::make(sw * c / dw, 65536),
            Step::make(-(sh * s) / dh, 65536)};
    // A source rectangle beyond the surface leaves no sample area.
    if (row.sr <= row.sl || row.sb <= row.st) return 1;
    // A surface turned onto itself reads what the row wrote before, one pixel after another.
    const auto scalar = kRows[size_t(fx::loopIndex(b, call.colourKey))];
    const auto draw = src == dst ? scalar : &gatheredRow;

    int64_t cl = 0, ct = 0, cr = dst->width, cb = dst->height;
    if (call.dstClip) {
        cl = std::max<int64_t>(cl, call.dstClip->left), ct = std::max<int64_t>(ct, call.dstClip->top);
        cr = std::min<int64_t>(cr, call.dstClip->right), cb = std::min<int64_t>(cb, call.dstClip->bottom);
    }
    int64_t y = v0.y;
    while (y < v3.y) {
        if (y >= cb) break;
        if (y < ct && y != L.y && y != R.y) {
            // Rows above the clip up to the next corner row, in one go.
            int64_t end = std::min(ct, v3.y);
            if (L.y > y) end = std::min(end, L.y);
            if (R.y > y) end = std::min(end, R.y);
            const int64_t n = end - y;
            left.x = left.dx.advance(left.x, n);
            left.u = left.su.advance(left.u, n);
            left.v = left.sv.advance(left.v, n);
            right.x = right.dx.advance(right.x, n);
            y = end;
            continue;
        }
        // The upper edge moves its source coordinate by the whole width or height, which
        // leaves it one pixel past L's corner: the lower edge starts on that corner instead,
        // or an enlarged picture loses a whole source row or column along it.
        if (y == L.y && L.y > v0.y) left.u = cornerU[L.label], left.v = cornerV[L.label];
        if (y >= ct && cl < cr) {
            const int64_t x0 = std::max(left.x, cl), x1 = std::min(right.x, cr);
            if (x1 > x0) {
                Row r = row;
                const int64_t skip = x0 - left.x;
                const int64_t u = r.du.advance(left.u, skip), v = r.dv.advance(left.v, skip);
                draw(r, b, call.colourKey, u, v, dp + y * dst->pitch + x0 * 4, x1 - x0);
            }
        }
        if (y == L.y) {
            left.dx = Step::make(v3.x - L.x, v3.y - L.y + 1);
            sourceEdge(left, L.label, v3.label, v3.y - L.y + 1);
        }
        if (y == R.y) right.dx = Step::make(v3.x - R.x, v3.y - R.y + 1);
        left.x = left.dx.once(left.x);
        left.u = left.su.once(left.u);
        left.v = left.sv.once(left.v);
        right.x = right.dx.once(right.x);
        ++y;
    }
    return 1;
}
