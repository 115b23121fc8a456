#pragma once
// Whole-surface filters: three tone curves in colour or grey, and box blurs read from a
// summed-area table (one radius, or a radius per pixel from a depth map).
#include <array>
#include <cstdint>
#include <vector>

// {knee, out0, outKnee, out255}: 0 maps to out0, the knee to outKnee, 255 to out255.
using ColourCurve = std::array<int32_t, 4>;
using ColourCurves = std::array<ColourCurve, 3>;

// The curve's value at v, not held to a byte.
int64_t DXGLcurveValue(const ColourCurve& c, int32_t v);
int32_t DXGLcolorFilter(int32_t dst, int32_t src, int32_t strength, int32_t mode, const ColourCurves& curves);

// Row r, column k: 2^24 / ((r + 1)(k + 1)); the last column 0. Built on first use.
inline constexpr int32_t kBlurRecipRows = 1023, kBlurRecipCols = 1024;
extern std::vector<int32_t> gBlurRecip;
void DXGLensureBlurRecip();

struct DepthBlur {
    int32_t map, mapX, mapY, focus, inner, outer, nearWidth, nearRamp, farWidth, farRamp;
};
int32_t DXGLbuildSummedTable(int32_t table, int32_t picture);
int32_t DXGLboxBlur(int32_t dst, int32_t table, int32_t rx, int32_t ry);
int32_t DXGLdepthBlur(int32_t dst, int32_t table, const DepthBlur& p);
// Type 0/255 the reciprocal table, 1 the summed-area table, 2 box, 3 map-driven; prm holds
// the values after a and b.
int32_t DXGLblurFilter(int32_t type, int32_t a, int32_t b, const int32_t* prm, int32_t count);
// The radius the depth map's value v asks for.
int32_t DXGLdepthRadius(const DepthBlur& p, int32_t v);
