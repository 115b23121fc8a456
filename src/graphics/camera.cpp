/*
 * Keeps the viewport, projection and view matrix in the shared gGraphics state. Changing the
 * viewport, far plane or field of view rebuilds the projection, which reads the viewport and so
 * must come after it is stored. The view matrix depends on the camera record alone and is rebuilt
 * when that is set.
 */
#include "graphics/camera.h"

#include <cmath>

#include "graphics/dx_math.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"


namespace {
constexpr float kScreenW = 800.0f, kScreenH = 600.0f;

void rebuildProjection() {
    // The angle is twice atan(fovValue / nearPlane), so the cotangent taken in DXGLmatPerspective
    // comes back to nearPlane / fovValue: 1 / 0.5 = 2 for the start values.
    DXGLmatPerspective(gGraphics.projection, gGraphics.nearPlane, gGraphics.farPlane,
                       2.0f * std::atan(gGraphics.fovValue / gGraphics.nearPlane));
}
}  // namespace

void DXGLresetCamera() {
    gGraphics.viewport = {0, 0, 800, 600};
    gGraphics.viewportOrigin = {0, 0};
    gGraphics.viewportScale = {1.0f, 1.0f};
    gGraphics.fovValue = 0.5f, gGraphics.nearPlane = 1.0f, gGraphics.farPlane = 2000.0f;
    gGraphics.projection = Mat4{};
    gGraphics.viewMatrix = Mat4{};
    gGraphics.camera = CameraRec{};
}

int32_t DXGLsetProjection(float left, float top, float right, float bottom, float far) {
    const std::array<int32_t, 4> v{DXGLtruncSat(double(kScreenW * left)), DXGLtruncSat(double(kScreenH * top)),
                                   DXGLtruncSat(double(kScreenW * right)), DXGLtruncSat(double(kScreenH * bottom))};
    // The perspective divides by the height and the scales by both sides.
    if (v[2] == v[0] || v[3] == v[1]) return 0;
    // Reached only with a usable size, so a refused call leaves the old viewport, far plane and
    // projection in force.
    gGraphics.viewport = v;
    gGraphics.farPlane = far;
    rebuildProjection();
    return 1;
}

int32_t DXGLsetViewport(float left, float top, float right, float bottom, float far) {
    if (!DXGLsetProjection(left, top, right, bottom, far)) return 0;
    DXGLfillRect(kBackPageSurf, nullptr, 0);
    gGraphics.viewportOrigin = {gGraphics.viewport[0], gGraphics.viewport[1]};
    // The factors are 1/800 and 1/600: a viewport 400 pixels wide gives a scale of 0.5.
    gGraphics.viewportScale = {float(gGraphics.viewport[2] - gGraphics.viewport[0]) * 0.00125f,
                               float(gGraphics.viewport[3] - gGraphics.viewport[1]) * 0.0016666667f};
    return 1;
}

int32_t DXGLsetFov(float value) {
    gGraphics.fovValue = value;
    rebuildProjection();
    return 1;
}

int32_t DXGLsetCamera(float x, float y, float z, float distance, float pitch, float yaw, float roll) {
    gGraphics.camera.position[0] = x, gGraphics.camera.position[1] = y, gGraphics.camera.position[2] = z;
    gGraphics.camera.distance = distance;
    gGraphics.camera.angles[0] = pitch, gGraphics.camera.angles[1] = yaw, gGraphics.camera.angles[2] = roll;
    return DXGLsetCameraEx(gGraphics.camera.position, gGraphics.camera.distance, gGraphics.camera.angles);
}

int32_t DXGLsetCameraEx(const std::array<float, 4>& position, float distance, const std::array<float, 4>& angles) {
    gGraphics.camera.position = position;
    gGraphics.camera.distance = distance;
    gGraphics.camera.angles = angles;
    // The eye sits at (0, 0, -distance) turned by the angles about the position; the view
    // moves it to the origin and turns back by the inverse (the transpose) of the rotation.
    Mat4 rot;
    DXGLmatRotation(rot, angles);
    Vec4 eye;
    DXGLvecTransform(eye, Vec4{0, 0, -distance, 1}, rot);
    eye.x += position[0], eye.y += position[1], eye.z += position[2];
    // Move first, then turn, or the eye would not land on the origin. With zero angles, the
    // position at the origin and distance 10, the eye is at z -10 and the position ends up 10
    // ahead.
    gGraphics.viewMatrix = DXGLmatMultiply(DXGLmatTranslation(-eye.x, -eye.y, -eye.z), DXGLmatTranspose(rot));
    return 1;
}

Mat4& DXGLmatPerspective(Mat4& out, float nearPlane, float farPlane, float angle) {
    const float h = angle * 0.5f;
    const float c = std::cos(h) / std::sin(h);
    const float w = float(gGraphics.viewport[2] - gGraphics.viewport[0]),
                hgt = float(gGraphics.viewport[3] - gGraphics.viewport[1]);
    const float q = farPlane / (farPlane - nearPlane);
    DXGLmatZero(out);
    out.at(0, 0) = c;
    // The angle spans the width; the vertical factor is scaled by the aspect, so 800x600 with c =
    // 2 gives about 2.667 and shapes are not stretched.
    out.at(1, 1) = c / hgt * w;
    out.at(2, 2) = q;
    out.at(2, 3) = 1.0f;
    // Together with the 1 at (2, 3), this makes depth run from 0 at nearPlane to 1 at farPlane;
    // the two planes must differ.
    out.at(3, 2) = -q * nearPlane;
    return out;
}

void DXGLmatZero(Mat4& m) { m.m.fill(0.0f); }

void DXGLmatRotation(Mat4& out, const std::array<float, 4>& angles) {
    // The record holds pitch before yaw, but this call takes yaw first.
    out = DXGLmatYawPitchRoll(angles[1], angles[0], angles[2]);
}

void DXGLvecTransform(Vec4& out, const Vec4& v, const Mat4& m) { out = DXGLvec4Transform(v, m); }

void DXGLvecTransformNorm(Vec4& out, const Vec4& v, const Mat4& m) { out = DXGLvec4Normalize(DXGLvec4Transform(v, m)); }
