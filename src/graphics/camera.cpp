#include "graphics/camera.h"

#include <cmath>

#include "graphics/dx_math.h"
#include "graphics/surface.h"

std::array<int32_t, 4> gViewport{0, 0, 800, 600};
std::array<int32_t, 2> gViewportOrigin{0, 0};
std::array<float, 2> gViewportScale{1.0f, 1.0f};
float gFovValue = 0.5f, gNear = 1.0f, gFar = 2000.0f;
Mat4 gProjection;
Mat4 gViewMatrix;
CameraRec gCamera{};

namespace {
constexpr float kScreenW = 800.0f, kScreenH = 600.0f;

void rebuildProjection() { DXGLmatPerspective(gProjection, gNear, gFar, 2.0f * std::atan(gFovValue / gNear)); }
}  // namespace

void DXGLresetCamera() {
    gViewport = {0, 0, 800, 600};
    gViewportOrigin = {0, 0};
    gViewportScale = {1.0f, 1.0f};
    gFovValue = 0.5f, gNear = 1.0f, gFar = 2000.0f;
    gProjection = Mat4{};
    gViewMatrix = Mat4{};
    gCamera = CameraRec{};
}

int32_t DXGLsetProjection(float left, float top, float right, float bottom, float far) {
    const std::array<int32_t, 4> v{DXGLtruncSat(double(kScreenW * left)), DXGLtruncSat(double(kScreenH * top)),
                                   DXGLtruncSat(double(kScreenW * right)), DXGLtruncSat(double(kScreenH * bottom))};
    // The perspective divides by the height and the scales by both sides.
    if (v[2] == v[0] || v[3] == v[1]) return 0;
    gViewport = v;
    gFar = far;
    rebuildProjection();
    return 1;
}

int32_t DXGLsetViewport(float left, float top, float right, float bottom, float far) {
    if (!DXGLsetProjection(left, top, right, bottom, far)) return 0;
    DXGLfillRect(kBackPageSurf, nullptr, 0);
    gViewportOrigin = {gViewport[0], gViewport[1]};
    gViewportScale = {float(gViewport[2] - gViewport[0]) * 0.00125f,
                      float(gViewport[3] - gViewport[1]) * 0.0016666667f};
    return 1;
}

int32_t DXGLsetFov(float value) {
    gFovValue = value;
    rebuildProjection();
    return 1;
}

int32_t DXGLsetCamera(float x, float y, float z, float distance, float pitch, float yaw, float roll) {
    gCamera.position[0] = x, gCamera.position[1] = y, gCamera.position[2] = z;
    gCamera.distance = distance;
    gCamera.angles[0] = pitch, gCamera.angles[1] = yaw, gCamera.angles[2] = roll;
    return DXGLsetCameraEx(gCamera.position, gCamera.distance, gCamera.angles);
}

int32_t DXGLsetCameraEx(const std::array<float, 4>& position, float distance, const std::array<float, 4>& angles) {
    gCamera.position = position;
    gCamera.distance = distance;
    gCamera.angles = angles;
    // The eye sits at (0, 0, -distance) turned by the angles about the position; the view
    // moves it to the origin and turns back by the inverse (the transpose) of the rotation.
    Mat4 rot;
    DXGLmatRotation(rot, angles);
    Vec4 eye;
    DXGLvecTransform(eye, Vec4{0, 0, -distance, 1}, rot);
    eye.x += position[0], eye.y += position[1], eye.z += position[2];
    gViewMatrix = DXGLmatMultiply(DXGLmatTranslation(-eye.x, -eye.y, -eye.z), DXGLmatTranspose(rot));
    return 1;
}

Mat4& DXGLmatPerspective(Mat4& out, float nearPlane, float farPlane, float angle) {
    const float h = angle * 0.5f;
    const float c = std::cos(h) / std::sin(h);
    const float w = float(gViewport[2] - gViewport[0]), hgt = float(gViewport[3] - gViewport[1]);
    const float q = farPlane / (farPlane - nearPlane);
    DXGLmatZero(out);
    out.at(0, 0) = c;
    out.at(1, 1) = c / hgt * w;
    out.at(2, 2) = q;
    out.at(2, 3) = 1.0f;
    out.at(3, 2) = -q * nearPlane;
    return out;
}

void DXGLmatZero(Mat4& m) { m.m.fill(0.0f); }

void DXGLmatRotation(Mat4& out, const std::array<float, 4>& angles) {
    out = DXGLmatYawPitchRoll(angles[1], angles[0], angles[2]);
}

void DXGLvecTransform(Vec4& out, const Vec4& v, const Mat4& m) { out = DXGLvec4Transform(v, m); }

void DXGLvecTransformNorm(Vec4& out, const Vec4& v, const Mat4& m) { out = DXGLvec4Normalize(DXGLvec4Transform(v, m)); }
