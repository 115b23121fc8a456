// Effect 29: an integer drawn as a row of cells cut from the character's source (digits
// 0-9, then minus and plus), each cell through the plain or the scaled kernel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "compositor/blt.h"

namespace {

int32_t truncToInt(double v) { return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

// The cells from left to right.
std::vector<int32_t> numberCells(const int32_t* p) {
    auto P = [p](int k) { return p[k - 1]; };
    const int32_t limit = std::clamp(P(1), 0, 20);
    std::vector<int32_t> r;  // built from the right
    auto pad = [&r, &P](int32_t to) {
        if (P(5) < 0) return;
        while (int32_t(r.size()) < to) r.push_back(P(5));
    };
    if (P(11) >= 0) r.push_back(P(11));
    if (P(10) >= 0) r.push_back(P(10));
    const int64_t v = P(7);
    uint64_t mag = uint64_t(v < 0 ? -v : v);
    do {
        r.push_back(int32_t(mag % 10));
        mag /= 10;
    } while (mag);
    if (P(9) >= 0) r.push_back(P(9));
    int32_t sign = -1;
    if (v < 0) {
        if (P(2) != -1) sign = 10;
    } else if (P(2) == 2 || (P(2) == 1 && v != 0)) {
        sign = 11;
    }
    if (P(3) == 0 && sign >= 0) r.push_back(sign);
    if (P(3) == 1) {
        pad(limit - 1);
        if (sign >= 0) r.push_back(sign);
    }
    pad(limit);
    if (P(8) >= 0) r.push_back(P(8));
    if (int32_t(r.size()) > limit) r.resize(size_t(limit));  // keeps the rightmost
    std::reverse(r.begin(), r.end());
    return r;
}

}  // namespace

int32_t BLTfxNumber(GSX_BLT_ARGS) {
    CharRec* c = gCurDrawChar;
    if (!c) return 0;
    if (!fxParams || !srcRect || !dstRect) return 1;
    const std::vector<int32_t> cells = numberCells(fxParams);
    const int64_t n = int64_t(cells.size());
    const int64_t step = fxParams[5];
    int64_t first = 0;  // offset of the first cell from the character's position
    if (fxParams[3] == -1) first = 0;
    else if (fxParams[3] == 1) first = -((n - 1) * step / 2);
    else first = -(n - 1) * step;
    const int32_t srcX0 = c->srcX, hotX0 = c->hotX;
    const bool plain = c->scaleX == 1.0f && c->scaleY == 1.0f;
    const double s = c->scaleX;
    for (int64_t i = 0; i < n; ++i) {
        c->srcX = int32_t(int64_t(srcX0) + int64_t(cells[size_t(i)]) * c->srcW);
        c->hotX = int32_t(int64_t(hotX0) - (first + i * step));
        RECT sr = *srcRect, dr = *dstRect;
        if (plain) {
            sr.left = c->srcX;
            sr.right = c->srcX + c->srcW;
            dr.left = c->x - c->hotX;
            dr.right = dr.left + c->srcW;
            BLTdraw(dstSurf, &dr, dstClip, dstFactors, srcSurf, &sr, srcBounds, srcFactors, fxSurf, 0, 0, fxParams,
                    toneAdd, 0, colourKey);
        } else {
            if (s >= 0) {
                sr.left = c->srcX;
                sr.right = c->srcX + c->srcW;
                dr.left = c->x - truncToInt(c->hotX * s);
                dr.right = dr.left + truncToInt(c->srcW * s);
            } else {
                sr.left = c->srcX + c->srcW - 1;
                sr.right = sr.left - c->srcW;
                dr.left = truncToInt((double(c->srcW) - c->hotX) * s) + c->x - 1;
                dr.right = dr.left - truncToInt(c->srcW * s);
            }
            BLTdrawScaled(dstSurf, &dr, dstClip, dstFactors, srcSurf, &sr, srcBounds, srcFactors, fxSurf, 0, 0,
                          fxParams, toneAdd, 0, colourKey);
        }
    }
    c->srcX = srcX0;
    c->hotX = hotX0;
    return 1;
}
