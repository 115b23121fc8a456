// Effect 20: the character's area covered with cells, each filled with one colour picked at
// random among samples of a surface (which may be the destination itself).
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "compositor/blt.h"
#include "compositor/fx_pixels.h"
#include "compositor/surface_record.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"

namespace {

constexpr int32_t kMaxRetained = 256;
// Cells that cannot reach the destination only draw their random numbers. A character's size
// can be anything a script sets: past this many of them they are left out, so that no frame
// hangs on a grid reaching far beyond every surface. Cells the destination shows are always drawn.
constexpr int64_t kMaxHiddenCells = int64_t(1) << 22;

struct Area {
    int64_t l, t, r, b;
    bool empty() const { return r <= l || b <= t; }
    int64_t cx(int64_t x) const { return x < l ? l : x >= r ? r - 1 : x; }
    int64_t cy(int64_t y) const { return y < t ? t : y >= b ? b - 1 : y; }
};

Area meet(Area a, const Area& b) {
    return {std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

// Grid points from base + o in steps of cell, as many as the walk's end condition allows.
int64_t gridCount(int64_t size, int64_t o, int64_t half, int64_t cell) {
    const int64_t n = (size - o + half + cell - 1) / cell + 1;
    return std::max<int64_t>(n, 0);
}

// Rounding toward minus infinity, for a positive divisor.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The cells k (from 0 to n) whose span [base + k * cell, + cell) meets [lo, hi).
struct Span {
    int64_t first, end;
};
Span seen(int64_t base, int64_t cell, int64_t lo, int64_t hi, int64_t n) {
    const int64_t first = std::clamp<int64_t>(floorDiv(lo - cell - base, cell) + 1, 0, n);
    return {first, std::clamp<int64_t>(floorDiv(hi - base - 1, cell) + 1, first, n)};
}

// floor(2^32 / n) + 1: x * it >> 32 is x / n exactly for x below 65,536 and n up to 256.
constexpr auto kReciprocal = [] {
    std::array<uint64_t, kMaxRetained + 1> r{};
    for (uint64_t n = 1; n <= kMaxRetained; ++n) r[n] = (uint64_t(1) << 32) / n + 1;
    return r;
}();

// SYSrandom(n) for n of 1 to 256: the same step of the generator and the same (s >> 16) % n,
// without a division.
uint32_t randomBelow(uint32_t n) {
    SYSrandomSkip(1);
    const uint64_t x = gPlatform.randState >> 16;
    return uint32_t(x - ((x * kReciprocal[n]) >> 32) * n);
}

int64_t phase(int64_t p, int64_t cell, int64_t half) {
    const int64_t r = (p - half) % cell;
    return r > 0 ? r - half : r + half;
}

// One draw's grid walk: each cell not keyed out gets one colour picked at random among its
// samples.
struct Mosaic {
    SurfRec* dst;
    uint8_t* dp;
    const SurfRec* smp;
    const uint8_t* sp;
    const SurfRec* key;
    const uint8_t* kp;
    Area dstArea, sampleArea;
    int64_t sx0, sy0, sw, sh, cx, cy, cw, ch, hw, hh, ox, oy, cols, rows, p5;
    uint32_t skip;
    int64_t offX, offY, sampleSize[2], step[2];
    uint32_t colourKey;
    bool sampleDst;
    int64_t across, positions;  // sample positions of a cell across, and in all

    bool keyedOut(int64_t gx, int64_t gy) const {
        const bool inside = gx >= sx0 && gx < sx0 + sw && gy >= sy0 && gy < sy0 + sh;
        if (!inside && p5 >= 0) return p5 == 0;
        // A grid point off the key surface holds no key colour.
        const bool onKey = gx >= 0 && gy >= 0 && gx < key->width && gy < key->height;
        return onKey && fx::load(kp + gy * key->pitch + gx * 4) == colourKey;
    }

    // The samples of one row from column ax on, appended to kept up to limit. Positions held
    // to the area read its edge column again, so a run of them is one colour: skipped in one
    // go when it is the skip colour.
    void sampleRow(const uint8_t* row, int64_t ax, uint32_t* kept, int32_t& n, int32_t limit) const {
        const int64_t size = sampleSize[0], s = step[0];
        for (int64_t u = 0; u < size && n < limit;) {
            const int64_t x = ax + u;
            if (x >= sampleArea.l && x < sampleArea.r) {
                const uint32_t px = fx::load(row + x * 4);
                if (px != skip) kept[n++] = px;
                u += s;
                continue;
            }
            // Up to the area's left edge, or to the end of the row right of it.
            const int64_t runEnd = x < sampleArea.l ? std::min(size, sampleArea.l - ax) : size;
            const int64_t count = (runEnd - u + s - 1) / s;
            const uint32_t px = fx::load(row + sampleArea.cx(x) * 4);
            if (px != skip)
                for (int64_t k = 0; k < count && n < limit; ++k) kept[n++] = px;
            u += count * s;
        }
    }

    // The colours other than skip on a grid of the sample area from (ax, ay), positions held
    // to the area, at most limit of them. Sample rows held onto one area row read the same
    // colours: once such a row keeps none, the rest of them keep none either.
    int32_t samples(int64_t ax, int64_t ay, uint32_t* kept, int32_t limit) const {
        int32_t n = 0;
        const int64_t size = sampleSize[1], s = step[1];
        for (int64_t v = 0; sampleSize[0] > 0 && v < size && n < limit;) {
            const int64_t y = ay + v;
            const int32_t before = n;
            sampleRow(sp + sampleArea.cy(y) * smp->pitch, ax, kept, n, limit);
            if (n == before && y >= sampleArea.b - 1) break;
            if (n == before && y < sampleArea.t) {
                v += (sampleArea.t - y + s - 1) / s * s;
                continue;
            }
            v += s;
        }
        return n;
    }

    // Four pixels a store, the last four of a row overlapping the ones before: one store a
    // pixel is what bounds a cell on some processors.
    void fill(const Area& cell, uint32_t colour) const {
        const __m128i c4 = _mm_set1_epi32(int32_t(colour));
        const int64_t w = cell.r - cell.l;
        if (w <= 0) return;
        uint8_t* d = dp + cell.t * dst->pitch + cell.l * 4;
        const auto put = [&c4](uint8_t* p) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c4); };
        if (w >= 4 && w <= 8) {
            // The usual cell: its first four pixels and its last four cover the row.
            for (int64_t y = cell.t; y < cell.b; ++y, d += dst->pitch) put(d), put(d + (w - 4) * 4);
            return;
        }
        for (int64_t y = cell.t; y < cell.b; ++y, d += dst->pitch) {
            if (w < 4) {
                for (int64_t x = 0; x < w; ++x) fx::store(d + x * 4, colour);
                continue;
            }
            uint8_t* const last = d + (w - 4) * 4;
            for (uint8_t* p = d; p < last; p += 16) put(p);
            put(last);
        }
    }

    // A cell the destination does not show fills nothing: it only draws its random number,
    // one step of the generator whichever sample it would pick, once it keeps any sample.
    // Every sample position of a cell from (ax, ay) inside the area, and no more of them than
    // can be kept: the positions are a plain grid, read without holding.
    bool plainGrid(int64_t ax, int64_t ay) const {
        return positions > 0 && positions <= kMaxRetained && ax >= sampleArea.l && ax + sampleSize[0] <= sampleArea.r &&
               ay >= sampleArea.t && ay + sampleSize[1] <= sampleArea.b;
    }
    // Whether no sample of a plain grid of adjacent columns from at is the skip colour.
    bool noneSkipped(const uint8_t* at) const {
        const __m128i k = _mm_set1_epi32(int32_t(skip));
        __m128i hit = _mm_setzero_si128();
        if (sampleSize[0] == 4) {
            // Four columns, one load a sample row: the usual size, without the loops' upkeep.
            const int64_t down = step[1] * smp->pitch;
            const uint8_t* const end = at + (positions >> 2) * down;
            for (const uint8_t* row = at; row != end; row += down)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), k));
            return _mm_movemask_epi8(hit) == 0;
        }
        bool tail = false;
        for (int64_t v = 0; v < sampleSize[1]; v += step[1]) {
            const uint8_t* row = at + v * smp->pitch;
            int64_t u = 0;
            for (; u + 4 <= sampleSize[0]; u += 4)
                hit = _mm_or_si128(hit,
                                   _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + u * 4)), k));
            for (; u < sampleSize[0]; ++u) tail = tail || fx::load(row + u * 4) == skip;
        }
        return _mm_movemask_epi8(hit) == 0 && !tail;
    }
    // The pick among a plain grid's kept samples: with none skipped, the position drawn itself.
    bool pickPlain(int64_t ax, int64_t ay, uint32_t* kept, uint32_t& colour) const {
        const uint8_t* at = sp + ay * smp->pitch + ax * 4;
        if (step[0] == 1 && noneSkipped(at)) {
            colour = pickAny(at);
            return true;
        }
        return pickKept(at, kept, colour);
    }
    // The position drawn itself, of adjacent columns from at.
    uint32_t pickAny(const uint8_t* at) const {
        const uint64_t k = randomBelow(uint32_t(positions));
        const uint64_t row = (k * kReciprocal[size_t(across)]) >> 32;
        return fx::load(at + int64_t(row) * step[1] * smp->pitch + int64_t(k - row * uint64_t(across)) * 4);
    }
    bool pickKept(const uint8_t* at, uint32_t* kept, uint32_t& colour) const {
        int32_t n = 0;
        for (int64_t v = 0; v < sampleSize[1]; v += step[1]) {
            const uint8_t* row = at + v * smp->pitch;
            for (int64_t u = 0; u < sampleSize[0]; u += step[0]) {
                const uint32_t px = fx::load(row + u * 4);
                kept[n] = px;
                n += px != skip ? 1 : 0;
            }
        }
        if (n == 0) return false;
        colour = kept[randomBelow(uint32_t(n))];
        return true;
    }

    // The colour a cell fills with, false when it fills nothing.
    bool pick(int64_t gx, int64_t gy, uint32_t* kept, bool shown, uint32_t& colour) const {
        if (key && keyedOut(gx, gy)) return false;
        const int64_t ax = (sampleDst ? gx - sx0 + cx : gx) + offX;
        const int64_t ay = (sampleDst ? gy - sy0 + cy : gy) + offY;
        if (shown && plainGrid(ax, ay)) return pickPlain(ax, ay, kept, colour);
        const int32_t n = samples(ax, ay, kept, shown ? kMaxRetained : 1);
        if (n == 0) return false;
        if (!shown) {
            SYSrandom(1);
            return false;
        }
        colour = kept[randomBelow(uint32_t(n))];
        return true;
    }

    Area cellArea(int64_t gx, int64_t gy) const {
        const int64_t left = gx - sx0 + cx - hw, top = gy - sy0 + cy - hh;
        return meet({left, top, left + cw, top + ch}, dstArea);
    }

    void cell(int64_t r, int64_t q, uint32_t* kept, bool shown) const {
        const int64_t gx = sx0 + ox + q * cw, gy = sy0 + oy + r * ch;
        uint32_t colour;
        if (pick(gx, gy, kept, shown, colour)) fill(cellArea(gx, gy), colour);
    }

    // A row of shown cells drawn a run at a time: the colours of a run of adjacent filled
    // cells go into one line, and each pixel row of the run is one copy of it, a few wide
    // stores where a cell at a time takes two narrow ones a pixel row. Only where no pick reads
    // the destination (neither its samples nor its key), so that a later pick of the row
    // cannot see an earlier cell's fill late.
    struct Line {
        const Mosaic& m;
        uint32_t* px;  // indexed from the destination area's left edge, with room for a store past it
        int64_t top = 0, bottom = 0, l = 0, r = 0;

        void put(const Area& a, uint32_t colour) {
            if (a.empty()) return;
            if (a.l != r) flush();
            if (l == r) l = a.l, top = a.t, bottom = a.b;
            r = a.r;
            const __m128i c4 = _mm_set1_epi32(int32_t(colour));
            uint32_t* p = px + (a.l - m.dstArea.l);
            for (int64_t x = a.l; x < a.r; x += 4, p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c4);
        }
        void flush() {
            if (l == r) return;
            const size_t bytes = size_t(r - l) * 4;
            const uint32_t* from = px + (l - m.dstArea.l);
            uint8_t* d = m.dp + top * m.dst->pitch + l * 4;
            for (int64_t y = top; y < bottom; ++y, d += m.dst->pitch) std::memcpy(d, from, bytes);
            l = r = 0;
        }
    };
    // The shown cells of a row, q from first to end, that take a plain grid of adjacent samples
    // with no key: a run of columns in the middle, whose tests are then made once for the row.
    Span plainRow(int64_t gy, Span shown) const {
        const int64_t ay = (sampleDst ? gy - sy0 + cy : gy) + offY;
        if (key || step[0] != 1 || positions <= 0 || positions > kMaxRetained || ay < sampleArea.t ||
            ay + sampleSize[1] > sampleArea.b)
            return {0, 0};
        const int64_t ax0 = (sampleDst ? ox + cx : sx0 + ox) + offX;  // column 0's; each next one cw on
        const int64_t first = std::max(shown.first, -floorDiv(ax0 - sampleArea.l, cw));
        const int64_t end = std::min(shown.end, floorDiv(sampleArea.r - sampleSize[0] - ax0, cw) + 1);
        return {first, std::max(first, end)};
    }
    // Those cells in turn: the same picks, and so the same draws of the generator, as cell().
    void plainCells(int64_t gy, int64_t first, int64_t end, uint32_t* kept, Line* line) const {
        const int64_t gx0 = sx0 + ox + first * cw;
        const int64_t ay = (sampleDst ? gy - sy0 + cy : gy) + offY;
        const int64_t ax0 = (sampleDst ? gx0 - sx0 + cx : gx0) + offX;
        const uint8_t* at = sp + ay * smp->pitch + ax0 * 4;
        const Area band = meet({0, gy - sy0 + cy - hh, 0, gy - sy0 + cy - hh + ch}, dstArea);
        int64_t left = gx0 - sx0 + cx - hw;
        for (int64_t q = first; q < end; ++q, at += cw * 4, left += cw) {
            uint32_t colour;
            if (noneSkipped(at)) colour = pickAny(at);
            else if (!pickKept(at, kept, colour)) {
                if (line) line->flush();
                continue;
            }
            const Area a{std::max(left, dstArea.l), band.t, std::min(left + cw, dstArea.r), band.b};
            if (line) line->put(a, colour);
            else fill(a, colour);
        }
    }

    bool readsDestination() const { return sampleDst || sp == dp || (key && kp == dp); }

    void walk() const {
        uint32_t kept[kMaxRetained];
        std::vector<uint32_t> linePx;
        if (!readsDestination() && !dstArea.empty()) linePx.resize(size_t(dstArea.r - dstArea.l) + 4);
        Line line{*this, linePx.data()};
        // The rows and columns of cells that reach the destination area.
        const Span rs = seen(oy + cy - hh, ch, dstArea.t, dstArea.b, rows);
        const Span qs = seen(ox + cx - hw, cw, dstArea.l, dstArea.r, cols);
        int64_t hidden = 0;
        for (int64_t r = 0; r < rows; ++r) {
            const bool rowSeen = r >= rs.first && r < rs.end;
            if (!rowSeen && hidden >= kMaxHiddenCells) {
                if (r >= rs.end) return;
                r = rs.first - 1;
                continue;
            }
            Span plain{0, 0};
            for (int64_t q = 0; q < cols; ++q) {
                const bool shown = rowSeen && q >= qs.first && q < qs.end;
                if (!shown) {
                    if (hidden >= kMaxHiddenCells) {
                        if (rowSeen && q < qs.first) {
                            q = qs.first - 1;
                            continue;
                        }
                        break;
                    }
                    ++hidden;
                }
                if (shown && q == qs.first) plain = plainRow(sy0 + oy + r * ch, qs);
                if (shown && q == plain.first && plain.first < plain.end) {
                    plainCells(sy0 + oy + r * ch, q, plain.end, kept, linePx.empty() ? nullptr : &line);
                    q = plain.end - 1;
                    continue;
                }
                if (shown && !linePx.empty()) {
                    const int64_t gx = sx0 + ox + q * cw, gy = sy0 + oy + r * ch;
                    uint32_t colour;
                    if (pick(gx, gy, kept, true, colour)) line.put(cellArea(gx, gy), colour);
                    else line.flush();
                    continue;
                }
                cell(r, q, kept, shown);
            }
            line.flush();
        }
    }
};

}  // namespace

int32_t BLTfxMosaic(const BltCall& call) {
    const CharRec* c = call.chr;
    if (!c || !call.dstClip || !call.fxParams || !DXGLisSurfValid(call.dstSurf)) return 1;
    Mosaic m{};
    // fxParams[0] is p1.
    m.cw = call.fxParams[2], m.ch = call.fxParams[3], m.step[0] = call.fxParams[10], m.step[1] = call.fxParams[11];
    if (m.cw < 1 || m.ch < 1 || m.step[0] < 1 || m.step[1] < 1) return 1;
    m.dst = DXGLsurf(call.dstSurf);
    m.dp = DXGLlockRec(m.dst, 1);
    if (!DXGLisSurfValid(call.fxSurf)) return 1;
    SurfRec* smp = DXGLsurf(call.fxSurf);
    m.smp = smp;
    m.sp = DXGLlockRec(smp, 1);
    if (!m.dp || !m.sp) return 1;
    m.key = DXGLisSurfValid(call.srcSurf) ? DXGLsurf(call.srcSurf) : nullptr;
    m.kp = m.key ? DXGLlockRec(DXGLsurf(call.srcSurf), 1) : nullptr;

    m.dstArea = meet({call.dstClip->left, call.dstClip->top, call.dstClip->right, call.dstClip->bottom},
                     {0, 0, m.dst->width, m.dst->height});
    m.sx0 = c->srcX, m.sy0 = c->srcY, m.sw = c->srcW, m.sh = c->srcH, m.cx = c->x, m.cy = c->y;
    m.sampleDst = call.fxSurf == call.dstSurf;
    m.sampleArea =
        m.sampleDst ? m.dstArea : meet({m.sx0, m.sy0, m.sx0 + m.sw, m.sy0 + m.sh}, {0, 0, m.smp->width, m.smp->height});
    if (m.sampleArea.empty()) return 1;

    m.hw = m.cw / 2, m.hh = m.ch / 2;
    m.ox = phase(call.fxParams[0], m.cw, m.hw), m.oy = phase(call.fxParams[1], m.ch, m.hh);
    m.cols = gridCount(m.sw, m.ox, m.hw, m.cw), m.rows = gridCount(m.sh, m.oy, m.hh, m.ch);
    if (m.cols == 0 || m.rows == 0) return 1;
    m.p5 = call.fxParams[4];
    m.skip = uint32_t(call.fxParams[5]);
    m.offX = call.fxParams[6], m.offY = call.fxParams[7], m.sampleSize[0] = call.fxParams[8],
    m.sampleSize[1] = call.fxParams[9];
    m.colourKey = call.colourKey;
    if (m.sampleSize[0] > 0 && m.sampleSize[1] > 0) {
        m.across = (m.sampleSize[0] + m.step[0] - 1) / m.step[0];
        m.positions = m.across * ((m.sampleSize[1] + m.step[1] - 1) / m.step[1]);
    }
    m.walk();
    return 1;
}
