// The camera: viewport, projection, field of view, the rotation and the view it builds.
#include <gtest/gtest.h>

#include <cmath>

#include "effects_fixture.h"
#include "graphics/camera.h"
#include "graphics/graphics_state.h"

namespace {

using effectsfx::Effects;

// Sets up projections, viewports and cameras on the 800 by 600 screen and compares the stored
// matrices with values worked out by hand. The field of view number is the tangent of half the
// horizontal angle: at(0, 0) is its inverse, and at(1, 1) is that times 800 / 600. Setting it
// rebuilds the projection but leaves the viewport and far plane alone. The last test chains view
// matrix, projection and viewport to follow a point to the screen.
TEST_F(Effects, ProjectionOfTheWholeScreen) {
    ASSERT_EQ(DXGLsetProjection(0, 0, 1, 1, 2000), 1);
    EXPECT_EQ(gGraphics.viewport, (std::array<int32_t, 4>{0, 0, 800, 600}));
    EXPECT_NEAR(gGraphics.projection.at(0, 0), 2.0f, 1e-5);
    EXPECT_NEAR(gGraphics.projection.at(1, 1), 2.6666667f, 1e-5);
    EXPECT_NEAR(gGraphics.projection.at(2, 2), 2000.0f / 1999.0f, 1e-6);
    EXPECT_EQ(gGraphics.projection.at(2, 3), 1.0f);
    EXPECT_NEAR(gGraphics.projection.at(3, 2), -2000.0f / 1999.0f, 1e-6);
    int zeros = 0;
    for (float v : gGraphics.projection.m) zeros += v == 0.0f;
    // Five of the sixteen cells are filled, the ones checked above, so the other eleven must be
    // exactly zero.
    EXPECT_EQ(zeros, 11);
    // The game start's field of view.
    DXGLsetFov(0.25f);
    EXPECT_NEAR(gGraphics.projection.at(0, 0), 4.0f, 1e-4);
    EXPECT_NEAR(gGraphics.projection.at(1, 1), 5.3333333f, 1e-4);
    EXPECT_NEAR(2 * std::atan(0.25), 0.4900, 1e-4);
}

TEST_F(Effects, ViewportQuarterClearsTheBackPage) {
    setPixel(1001, 10, 10, 0xFF123456u);
    ASSERT_EQ(DXGLsetViewport(0.25f, 0.25f, 0.75f, 0.75f, 3000), 1);
    // The fractions become pixel edges in the order left, top, right, bottom: 0.25 * 800 = 200 and
    // 0.75 * 600 = 450.
    EXPECT_EQ(gGraphics.viewport, (std::array<int32_t, 4>{200, 150, 600, 450}));
    EXPECT_EQ(gGraphics.viewportOrigin, (std::array<int32_t, 2>{200, 150}));
    EXPECT_NEAR(gGraphics.viewportScale[0], 0.5f, 1e-6);
    EXPECT_NEAR(gGraphics.viewportScale[1], 0.5f, 1e-6);
    EXPECT_EQ(pixel(1001, 10, 10), 0u);
    EXPECT_EQ(gGraphics.farPlane, 3000.0f);
    // The field of view keeps viewport and far plane.
    DXGLsetFov(0.7f);
    EXPECT_EQ(gGraphics.viewport, (std::array<int32_t, 4>{200, 150, 600, 450}));
    EXPECT_EQ(gGraphics.farPlane, 3000.0f);
    // No width or no height is refused and changes nothing.
    EXPECT_EQ(DXGLsetViewport(0.5f, 0.1f, 0.5f, 0.9f, 100), 0);
    EXPECT_EQ(DXGLsetProjection(0.1f, 0.5f, 0.9f, 0.5f, 100), 0);
    EXPECT_EQ(gGraphics.viewport, (std::array<int32_t, 4>{200, 150, 600, 450}));
    EXPECT_EQ(gGraphics.farPlane, 3000.0f);
}

// Builds the expected matrix from three single-axis rotations, multiplied in the order roll,
// pitch, yaw. The order matters because rotations about different axes do not commute.
Mat4 byHand(float yaw, float pitch, float roll) {
    Mat4 rz = DXGLmatIdentity(), rx = DXGLmatIdentity(), ry = DXGLmatIdentity();
    rz.at(0, 0) = std::cos(roll), rz.at(0, 1) = std::sin(roll), rz.at(1, 0) = -std::sin(roll),
             rz.at(1, 1) = std::cos(roll);
    rx.at(1, 1) = std::cos(pitch), rx.at(1, 2) = std::sin(pitch), rx.at(2, 1) = -std::sin(pitch),
             rx.at(2, 2) = std::cos(pitch);
    ry.at(0, 0) = std::cos(yaw), ry.at(0, 2) = -std::sin(yaw), ry.at(2, 0) = std::sin(yaw), ry.at(2, 2) = std::cos(yaw);
    return DXGLmatMultiply(DXGLmatMultiply(rz, rx), ry);
}

TEST(Camera, RotationIsRollPitchYaw) {
    // The rows are yaw, pitch, roll. Those with several angles set would expose a wrong
    // multiplication order, while the last isolates the roll.
    const float cases[][3] = {{0.3f, -1.1f, 2.0f}, {0.5235988f, 0.7853982f, 0}, {-2.5f, 0.1f, -0.7f}, {0, 0, 1.2f}};
    for (const auto& c : cases) {
        Mat4 got;
        // The record's order: pitch, yaw, roll.
        DXGLmatRotation(got, {c[1], c[0], c[2], 0});
        const Mat4 want = byHand(c[0], c[1], c[2]);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[size_t(i)], want.m[size_t(i)], 1e-6) << i;
    }
}

TEST(Camera, VectorOperations) {
    // A zero vector has no length to divide by and must come back as zero, not NaN.
    EXPECT_EQ(DXGLvec4Normalize(Vec4{}).x, 0.0f);
    const Vec4 n = DXGLvec4Normalize(Vec4{3, 0, 4, 0});
    EXPECT_NEAR(n.x, 0.6f, 1e-6);
    EXPECT_NEAR(n.z, 0.8f, 1e-6);
    // A plain cast of a float outside the int range is undefined in C++. This conversion clamps to
    // the nearest limit, turns NaN into 0 and otherwise cuts towards zero.
    EXPECT_EQ(DXGLtruncSat(1e12), INT32_MAX);
    EXPECT_EQ(DXGLtruncSat(-1e12), INT32_MIN);
    EXPECT_EQ(DXGLtruncSat(std::nan("")), 0);
    EXPECT_EQ(DXGLtruncSat(-2.7), -2);
}

TEST_F(Effects, CameraTargetLandsInTheMiddle) {
    DXGLsetProjection(0, 0, 1, 1, 2000);
    DXGLsetFov(0.25f);
    const float pos[][3] = {{0, 0, 0}, {3, -2, 5}, {-40, 10, 7}};
    for (const auto& p : pos) {
        // The first three numbers are the point looked at, not the eye. The eye sits 20 units away
        // from it, so whatever the angles, that point must come out at (0, 0, 20) in view space.
        DXGLsetCamera(p[0], p[1], p[2], 20.0f, 0.5235988f, 0.7853982f, 0.3f);
        Vec4 view, clip;
        DXGLvecTransform(view, Vec4{p[0], p[1], p[2], 1}, gGraphics.viewMatrix);
        EXPECT_NEAR(view.x, 0, 1e-4);
        EXPECT_NEAR(view.y, 0, 1e-4);
        EXPECT_NEAR(view.z, 20.0f, 1e-3);  // in front of the eye, at the distance
        DXGLvecTransformNorm(clip, view, gGraphics.projection);
        // With clip x and y at 0 the scaled terms vanish, leaving the origin of 0 plus half the
        // screen, 400 and 300.
        const float X = gGraphics.viewportScale[0] * clip.x * 800 + gGraphics.viewportOrigin[0] + 400;
        const float Y = gGraphics.viewportScale[1] * clip.y * 600 + gGraphics.viewportOrigin[1] + 300;
        EXPECT_NEAR(X, 400.0f, 1e-3);
        EXPECT_NEAR(Y, 300.0f, 1e-3);
    }
    EXPECT_EQ(gGraphics.camera.angles[0], 0.5235988f);  // pitch first
    EXPECT_EQ(gGraphics.camera.distance, 20.0f);
}

}  // namespace
