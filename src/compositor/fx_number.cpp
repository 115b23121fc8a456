// Effect 29: an integer drawn as a row of cells cut from the character's source (digits
// 0-9, then minus and plus), each cell through the plain or the scaled kernel.
#include <algorithm>
#include <array>
#include <cmath>

#include "compositor/blt.h"

namespace {

constexpr int32_t kMaxCells = 20;

// Script values may push positions past 32 bits; they stop at the ends of the range.
int32_t sat32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t sat32(double v) {
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// The cell list, filled from the right end of the row leftwards: it holds the rightmost 20
// cells and counts every cell that the row would have.
struct CellList {
    std::array<int32_t, kMaxCells> cell{};
    int32_t kept = 0;
    int64_t count = 0;
    void add(int32_t c, int64_t times = 1) {
        if (times <= 0) return;
        for (int64_t i = 0; i < times && kept < kMaxCells; ++i) cell[size_t(kept++)] = c;
        count += times;
    }
};

CellList numberCells(const int32_t* fx) {
    auto P = [fx](int k) { return fx[k - 1]; };
    const int32_t v = P(7);
    int32_t sign = -1;  // 10 minus, 11 plus
    if (v < 0) sign = P(2) == -1 ? -1 : 10;
    else if (P(2) == 2 || (P(2) == 1 && v > 0)) sign = 11;
    CellList r;
    if (P(11) >= 0) r.add(P(11));
    if (P(10) >= 0) r.add(P(10));
    uint32_t mag = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    do {
        r.add(int32_t(mag % 10));
        mag /= 10;
    } while (mag);
    if (P(9) >= 0) r.add(P(9));
    if (sign >= 0 && P(3) == 0) r.add(sign);
    const bool signAtEnd = sign >= 0 && P(3) == 1;
    if (P(5) >= 0) r.add(P(5), int64_t(P(1)) - (signAtEnd ? 1 : 0) - r.count);
    if (signAtEnd) r.add(sign);
    if (P(8) >= 0) r.add(P(8));
    return r;
}

}  // namespace

int32_t BLTfxNumber(const BltCall& call) {
    CharRec* c = call.chr;
    if (!c) return 0;
    if (!call.fxParams || !call.srcRect || !call.dstRect) return 1;
    const CellList cells = numberCells(call.fxParams);
    const int32_t n = int32_t(std::min<int64_t>({cells.count, call.fxParams[0], kMaxCells}));
    if (n <= 0) return 1;
    const int32_t step = call.fxParams[5];
    float o = 0.0f;
    if (call.fxParams[3] == 1) o = float(-(double(n - 1) * step * 0.5));
    else if (call.fxParams[3] != -1) o = float(double(1 - n) * step);
    const CharRec saved = *c;
    const int64_t w = saved.srcW;
    const bool plain = saved.scaleX == 1.0f && saved.scaleY == 1.0f;
    const double s = saved.scaleX;
    for (int32_t i = n - 1; i >= 0; --i) {
        const int32_t io = sat32(double(o));
        c->srcX = sat32(int64_t(saved.srcX) + int64_t(cells.cell[size_t(i)]) * w);
        c->hotX = sat32(int64_t(saved.hotX) - io);
        o = float(double(o) + step);
        const int64_t sx = c->srcX, hx = c->hotX, x = c->x;
        RECT sr = *call.srcRect, dr = *call.dstRect;
        BltCall cell = call;
        cell.dstRect = &dr, cell.srcRect = &sr;
        if (plain) {
            sr.left = int32_t(sx), sr.right = sat32(sx + w);
            dr.left = sat32(x - hx), dr.right = sat32(int64_t(dr.left) + w);
            BLTdraw(cell);
            continue;
        }
        if (s >= 0) {
            sr.left = int32_t(sx), sr.right = sat32(sx + w);
            dr.left = sat32(double(x) - std::trunc(double(hx) * s));
            dr.right = sat32(double(dr.left) + std::trunc(double(w) * s));
        } else {
            sr.left = sat32(sx + w - 1), sr.right = sat32(int64_t(sr.left) - w);
            dr.left = sat32(double(x) + std::trunc(double(w - hx) * s) - 1);
            dr.right = sat32(double(dr.left) - std::trunc(double(w) * s));
        }
        BLTdrawScaled(cell);
    }
    *c = saved;
    return 1;
}
