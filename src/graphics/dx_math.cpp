/*
 * Builds and applies 4x4 float transforms and converts doubles to integers. Each matrix result is
 * built in a fresh Mat4, which starts at all zeros, and returned by value, so it may be assigned
 * over an argument. In a product of a and b, a acts first on a row vector.
 */
#include "graphics/dx_math.h"

#include <cmath>
#include <limits>

Mat4 DXGLmatMultiply(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(r, k) * b.at(k, c);
            out.at(r, c) = s;
        }
    return out;
}

Mat4 DXGLmatIdentity() {
    Mat4 out;
    // Only the diagonal needs writing, as the other elements are already zero.
    for (int i = 0; i < 4; ++i) out.at(i, i) = 1.0f;
    return out;
}

Mat4 DXGLmatTranspose(const Mat4& a) {
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = a.at(c, r);
    return out;
}

Mat4 DXGLmatTranslation(float x, float y, float z) {
    Mat4 out = DXGLmatIdentity();
    // With row vectors the offset belongs in the bottom row, where w multiplies it: w = 1 moves a
    // point and w = 0 leaves a direction unchanged.
    out.at(3, 0) = x, out.at(3, 1) = y, out.at(3, 2) = z;
    return out;
}

Mat4 DXGLmatYawPitchRoll(float yaw, float pitch, float roll) {
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float sp = std::sin(pitch), cp = std::cos(pitch);
    const float sr = std::sin(roll), cr = std::cos(roll);
    Mat4 out;
    out.at(0, 0) = cr * cy + sr * sp * sy;
    out.at(0, 1) = sr * cp;
    out.at(0, 2) = sr * sp * cy - cr * sy;
    out.at(1, 0) = cr * sp * sy - sr * cy;
    out.at(1, 1) = cr * cp;
    out.at(1, 2) = sr * sy + cr * sp * cy;
    out.at(2, 0) = cp * sy;
    out.at(2, 1) = -sp;
    out.at(2, 2) = cp * cy;
    out.at(3, 3) = 1.0f;
    return out;
}

Vec4 DXGLvec4Transform(const Vec4& v, const Mat4& m) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float o[4];
    for (int c = 0; c < 4; ++c)
        o[c] = in[0] * m.at(0, c) + in[1] * m.at(1, c) + in[2] * m.at(2, c) + in[3] * m.at(3, c);
    return Vec4{o[0], o[1], o[2], o[3]};
}

Vec4 DXGLvec4Normalize(const Vec4& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    // Written as a negated test so that a NaN length also gives the zero vector.
    if (!(len > 0.0f)) return Vec4{};
    return Vec4{v.x / len, v.y / len, v.z / len, v.w / len};
}

int32_t DXGLtruncSat(double v) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it and for
    // values out of range.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
