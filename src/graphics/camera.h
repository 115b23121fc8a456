#pragma once
// The 3D view of the particles: the viewport on the 800x600 screen, a left-handed
// perspective from the field of view, and the camera that builds the view matrix.
#include <array>
#include <cstdint>

#include "graphics/dx_math.h"

struct CameraRec {
    std::array<float, 4> position;
    float distance;
    std::array<float, 4> angles;  // pitch, yaw, roll and one stored only
};

// The fractions are of the screen; a viewport of no width or height is refused (0).
int32_t DXGLsetViewport(float left, float top, float right, float bottom, float far);
int32_t DXGLsetProjection(float left, float top, float right, float bottom, float far);
int32_t DXGLsetFov(float value);
// Angles in the record's order: pitch, yaw, roll.
int32_t DXGLsetCamera(float x, float y, float z, float distance, float pitch, float yaw, float roll);
int32_t DXGLsetCameraEx(const std::array<float, 4>& position, float distance, const std::array<float, 4>& angles);
Mat4& DXGLmatPerspective(Mat4& out, float nearPlane, float farPlane, float angle);
void DXGLmatZero(Mat4& m);
void DXGLmatRotation(Mat4& out, const std::array<float, 4>& angles);
void DXGLvecTransform(Vec4& out, const Vec4& v, const Mat4& m);
void DXGLvecTransformNorm(Vec4& out, const Vec4& v, const Mat4& m);
// Puts the camera's tables in their start state.
void DXGLresetCamera();
