#pragma once
// The few 4x4 matrix and 4-vector operations the camera and the particles use: single
// precision, row vectors (a vector times the matrix), rows of four.
#include <array>
#include <cstddef>
#include <cstdint>

struct Mat4 {
    std::array<float, 16> m{};
    float& at(int r, int c) { return m[size_t(r * 4 + c)]; }
    float at(int r, int c) const { return m[size_t(r * 4 + c)]; }
};
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

Mat4 DXGLmatMultiply(const Mat4& a, const Mat4& b);
Mat4 DXGLmatIdentity();
Mat4 DXGLmatTranspose(const Mat4& a);
Mat4 DXGLmatTranslation(float x, float y, float z);
// Roll about z, then pitch about x, then yaw about y: Rz * Rx * Ry.
Mat4 DXGLmatYawPitchRoll(float yaw, float pitch, float roll);
Vec4 DXGLvec4Transform(const Vec4& v, const Mat4& m);
// v / |v| over all four components; the zero vector stays zero.
Vec4 DXGLvec4Normalize(const Vec4& v);
// Float to i32 truncating toward zero, saturating at the ends (NaN gives 0).
int32_t DXGLtruncSat(double v);
