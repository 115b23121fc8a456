/*
 * Recolours surfaces through tone curves and blurs them through a summed-area table. The colour
 * filter turns each curve into a 256-entry lookup and, when it works in place, appends itself to
 * the surface's layer log. A blur takes two calls: DXGLbuildSummedTable fills a table surface from
 * a picture, then a box or depth blur reads that table and writes the destination. Any box then
 * costs four table reads per lane, whatever its radius. The reciprocal table, shared by both
 * blurs, replaces the division.
 */
#include "graphics/image_filter.h"

#include <algorithm>
#include <array>

#include "common/arith.h"
#include "graphics/graphics_hooks.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface_lock.h"
#include "graphics/graphics_state.h"
#include "platform/system/work_meter.h"

std::vector<int32_t> gBlurRecip;

namespace {
__extension__ typedef __int128 Wide;

// One byte per curve value, the knee lowest: {128, 0, 100, 255} packs to 0xFF640080. The parts are
// added, so a value outside 0 to 255 carries into its neighbours.
int32_t packCurve(const ColourCurve& c) {
    return int32_t(uint32_t(c[0]) + (uint32_t(c[1]) << 8) + (uint32_t(c[2]) << 16) + (uint32_t(c[3]) << 24));
}

void logFilter(int32_t n, int32_t strength, int32_t mode, const ColourCurves& curves) {
    // While the display is being rebuilt nothing is appended, or a filter run then would be logged
    // a second time.
    if (gGraphics.displayRebuild) return;
    const int32_t i = DXGLfindListing(n);
    if (i < 0) return;
    int32_t& count = gGraphics.surfLayerCount[size_t(i)];
    // A full log drops the filter; the count is also the index of the next free layer within the
    // listing's row.
    if (count < 0 || count >= kSurfLayers) return;
    const size_t at = size_t(i) * kSurfLayers + size_t(count);
    gGraphics.surfLayerKeys[at] = -1;
    // A filter has no size or mask, so those fields are zero or carry the second and third curves.
    // Strength 200 with mode 1 is stored as 200 + 256 = 456.
    gGraphics.surfRebuildLog[at] = SurfLayerRec{.xWidth = 0,
                                                .yHeight = 0,
                                                .flags = gsx::wrapAdd(strength, gsx::wrapMul(mode, 256)),
                                                .param = packCurve(curves[0]),
                                                .maskListing = packCurve(curves[1]),
                                                .maskKey = packCurve(curves[2])};
    ++count;
}

// Table entry (x, y): four lane sums.
uint32_t* entry(const SurfLock& t, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(t.row(y)) + size_t(x) * 4;
}

// Each lane sum fills one 4-byte pixel, and a zero row and column lead the table: a 100 x 50
// picture needs a table of 404 x 51.
bool tableFits(const SurfLock& t, int32_t w, int32_t h) {
    return t.rec().bytesPerPixel == 4 && t.width() == 4 * (w + 1) && t.height() == h + 1;
}

// The widest box the reciprocal table covers.
constexpr int32_t kMaxBlurSide = 1023;

// Box (x0, y0)-(x1, y1) of the table, averaged into four bytes.
void boxAverage(const SurfLock& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* out) {
    const uint32_t* a = entry(t, x0, y0);
    const uint32_t* b = entry(t, x1, y0);
    const uint32_t* c = entry(t, x0, y1);
    const uint32_t* d = entry(t, x1, y1);
    // Row and column are the box's height and width less one, so the box must not be empty; span
    // keeps at least the pixel itself.
    const uint32_t recip = uint32_t(gBlurRecip[size_t(y1 - y0 - 1) * kBlurRecipCols + size_t(x1 - x0 - 1)]);
    for (int lane = 0; lane < 4; ++lane) {
        // The two strips beside the box are subtracted and their shared corner is added back.
        // Unsigned wrap in the table cancels out here, as a box's own sum fits 32 bits.
        const uint32_t sum = d[lane] - b[lane] - c[lane] + a[lane];
        // The reciprocal is rounded down, so the product cannot pass 255 * 2^24. It also
        // truncates: nine pixels of 100 give 900 * 1864135, which shifts down to 99.
        out[lane] = uint8_t((sum * recip) >> 24);
    }
}

struct BoxSpan {
    int32_t lo, hi;
};
// The half-open range of pixels within r of p, cut at the edges. For p 1, r 3 and size 10 it is 0
// to 5, so an edge pixel averages fewer neighbours. Sums are 64-bit because r may be any int.
BoxSpan span(int32_t p, int32_t r, int32_t size) {
    const int64_t lo = std::max<int64_t>(int64_t(p) - r, 0), hi = std::min<int64_t>(int64_t(p) + r + 1, size);
    return {int32_t(lo), int32_t(hi)};
}
}  // namespace

int64_t DXGLcurveValue(const ColourCurve& c, int32_t v) {
    const int64_t k = c[0], o0 = c[1], ok = c[2], o255 = c[3];
    // With {128, 0, 100, 255}, v 64 gives 100 * 64 / 128 = 50, and v 192 gives 100 + 155 * 64 /
    // 127 = 178. A knee of 0 or less skips this branch and its division.
    if (k > 0 && v <= k) return o0 + (ok - o0) * v / k;
    // A knee of 255 or more leaves no upper part: the knee's value holds.
    if (k >= 255) return ok;
    // The product can pass 64 bits with a knee far below 0; the quotient brings it back between ok and o255.
    return int64_t(ok + Wide(o255 - ok) * (v - k) / (255 - k));
}

int32_t DXGLcolorFilter(int32_t dst, int32_t src, int32_t strength, int32_t mode, const ColourCurves& curves) {
    if (!DXGLsurf(dst) || !DXGLsurf(src)) return 0;
    {
        SurfLock d(dst);
        SurfLock s(src == dst ? -1 : src);
        // In place, the one lock serves as both source and destination.
        const SurfLock& sl = src == dst ? d : s;
        if (!d || !sl) return 0;
        const int32_t w = std::min(d.width(), sl.width()), h = std::min(d.height(), sl.height());
        work::chargePixels(work::kFilterPixel * w * h);
        const int64_t st = strength, inv = 255 - int64_t(strength);
        // The curve's value is mixed as it is, only the byte written is held to 0..255; wild
        // curves and strengths are mixed in 128 bits.
        auto mix = [&](int64_t curved, int32_t orig) {
            // Strength 255 gives the curve alone and 0 the original; 128 with a curve value of 200
            // over 100 gives 38300 / 255 = 150. Strengths outside that range extrapolate, hence
            // the clamp.
            const Wide v = (Wide(st) * curved + Wide(inv) * orig) / 255;
            return uint8_t(v < 0 ? 0 : v > 255 ? 255 : int32_t(v));
        };
        if (mode == 0 || mode == 1) {
            // A byte written depends only on its curve and the byte read: each curve's 256
            // results are worked out once, not once a pixel.
            std::array<std::array<uint8_t, 256>, 3> out;
            for (size_t c = 0; c < out.size(); ++c)
                for (int32_t v = 0; v < 256; ++v) out[c][size_t(v)] = mix(DXGLcurveValue(curves[c], v), v);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t* sp = sl.at(x, y);
                    uint8_t* dp = d.at(x, y);
                    if (mode == 0) {
                        const uint8_t b = sp[0], g = sp[1], r = sp[2];
                        dp[0] = out[0][b];
                        dp[1] = out[1][g];
                        dp[2] = out[2][r];
                    } else {
                        // The grey is taken before any byte is written, which in-place work needs.
                        // The lookup mixes with this grey, so strength 0 yields a grey picture,
                        // not the original. The first curve drives byte 2 here but byte 0 in mode
                        // 0.
                        const size_t g = size_t((sp[0] + sp[1] + sp[2]) / 3);
                        dp[2] = out[0][g];
                        dp[1] = out[1][g];
                        dp[0] = out[2][g];
                    }
                }
        }
    }
    // Runs after the block above has ended and its locks are gone. A filter between two surfaces
    // is not logged.
    if (dst == src) logFilter(dst, strength, mode, curves);
    return 1;
}

void DXGLensureBlurRecip() {
    if (!gBlurRecip.empty()) return;
    gBlurRecip.assign(size_t(kBlurRecipRows) * kBlurRecipCols, 0);
    for (int32_t r = 0; r < kBlurRecipRows; ++r)
        for (int32_t k = 0; k + 1 < kBlurRecipCols; ++k)
            gBlurRecip[size_t(r) * kBlurRecipCols + size_t(k)] = int32_t(16777216 / ((r + 1) * (k + 1)));
}

int32_t DXGLbuildSummedTable(int32_t table, int32_t picture) {
    if (table == picture) return 0;
    SurfLock t(table), p(picture);
    if (!t || !p || !tableFits(t, p.width(), p.height()) || p.rec().bytesPerPixel != 4) return 0;
    const int32_t w = p.width(), h = p.height();
    work::chargePixels(work::kFilterPixel * w * h);
    // The top row, and below it the first entry of each row, must be zero before the sums read
    // them; the table may hold anything beforehand.
    std::fill_n(entry(t, 0, 0), size_t(w + 1) * 4, 0u);
    for (int32_t y = 0; y < h; ++y) {
        std::fill_n(entry(t, 0, y + 1), 4, 0u);
        const uint32_t* up = entry(t, 0, y);
        uint32_t* cur = entry(t, 0, y + 1);
        const uint8_t* px = p.row(y);
        // Left plus above, less the part counted twice, plus the pixel. For rows 1 2 and 3 4 the
        // last entry is 4 + 3 - 1 + 4 = 10.
        for (int32_t x = 0; x < w; ++x)
            for (int lane = 0; lane < 4; ++lane)
                cur[(x + 1) * 4 + lane] =
                    cur[x * 4 + lane] + up[(x + 1) * 4 + lane] - up[x * 4 + lane] + px[x * 4 + lane];
    }
    return 1;
}

// Pixels are read from the table alone, so the destination may be the very picture the table was
// built from. A radius of 0 or less on both axes copies each pixel exactly.
int32_t DXGLboxBlur(int32_t dst, int32_t table, int32_t rx, int32_t ry) {
    if (dst == table) return 0;
    SurfLock d(dst), t(table);
    if (!d || !t || !tableFits(t, d.width(), d.height()) || d.rec().bytesPerPixel != 4) return 0;
    // Cut boxes can be as large as the surface, so its sides must stay within the reciprocal
    // table.
    if (d.width() > kMaxBlurSide || d.height() > kMaxBlurSide) return 0;
    DXGLensureBlurRecip();
    rx = std::max(rx, 0), ry = std::max(ry, 0);
    const int32_t w = d.width(), h = d.height();
    work::chargePixels(work::kBlurPixel * w * h);
    for (int32_t y = 0; y < h; ++y) {
        const BoxSpan ys = span(y, ry, h);
        uint8_t* out = d.row(y);
        for (int32_t x = 0; x < w; ++x) {
            const BoxSpan xs = span(x, rx, w);
            boxAverage(t, xs.lo, ys.lo, xs.hi, ys.hi, out + x * 4);
        }
    }
    return 1;
}

int32_t DXGLdepthRadius(const DepthBlur& p, int32_t v) {
    const int64_t lo = int64_t(p.focus) - p.nearWidth, hi = int64_t(p.focus) + p.farWidth;
    const int64_t in = p.inner, out = p.outer;
    int64_t r;
    // With focus 100, nearWidth 10, nearRamp 20, inner 0 and outer 8, the sharp band starts at 90
    // and v 75 gives 8 * 15 / 20 = 6. A ramp of 0 makes a hard step, and this first test catches
    // it before the division.
    if (v < lo - p.nearRamp) r = out;
    else if (v < lo) r = p.nearRamp != 0 ? in + (out - in) * (lo - v) / p.nearRamp : out;
    else if (v < hi) r = in;
    else if (v < hi + p.farRamp) r = p.farRamp != 0 ? in + (v - hi) * (out - in) / p.farRamp : out;
    else r = out;
    return int32_t(std::clamp<int64_t>(r, 0, kMaxBlurSide));
}

int32_t DXGLdepthBlur(int32_t dst, int32_t table, const DepthBlur& p) {
    // The map is read pixel by pixel while the destination is written, so the two must differ.
    if (dst == table || dst == p.map) return 0;
    SurfLock d(dst), t(table);
    SurfLock m(p.map == table ? -1 : p.map);
    if (!d || !t || !m || !tableFits(t, d.width(), d.height()) || d.rec().bytesPerPixel != 4) return 0;
    if (d.width() > kMaxBlurSide || d.height() > kMaxBlurSide) return 0;
    const int32_t w = d.width(), h = d.height();
    // The map must cover the whole destination from (mapX, mapY).
    if (p.mapX < 0 || p.mapY < 0 || int64_t(p.mapX) + w > m.width() || int64_t(p.mapY) + h > m.height()) return 0;
    DXGLensureBlurRecip();
    work::chargePixels(work::kBlurPixel * w * h);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = d.row(y);
        for (int32_t x = 0; x < w; ++x) {
            // The map's first byte is the depth, and one radius serves both axes.
            const int32_t r = DXGLdepthRadius(p, m.at(p.mapX + x, p.mapY + y)[0]);
            const BoxSpan xs = span(x, r, w), ys = span(y, r, h);
            boxAverage(t, xs.lo, ys.lo, xs.hi, ys.hi, out + x * 4);
        }
    }
    return 1;
}

// The roles of a and b follow the type: table and picture for 1, destination and table for 2 and
// 3. Values past count read as 0.
int32_t DXGLblurFilter(int32_t type, int32_t a, int32_t b, const int32_t* prm, int32_t count) {
    auto arg = [&](int32_t i) { return i < count ? prm[i] : 0; };
    switch (type) {
        case 0:
        case 255: DXGLensureBlurRecip(); return 1;
        case 1: return DXGLbuildSummedTable(a, b);
        case 2: return DXGLboxBlur(a, b, arg(0), arg(1));
        case 3:
            return DXGLdepthBlur(
                a, b, DepthBlur{arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), arg(8), arg(9)});
        default: return 0;
    }
}
