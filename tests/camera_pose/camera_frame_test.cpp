/*
 * Checks the camera geometry: tanHalfFovFor turns a field of view into a half-angle tangent,
 * cameraFrameFor combines it with a pose and aspect into a position, three axes and a distance,
 * and focusDepthFor measures from that frame to a point on the card. The card lies in the plane z
 * = 0, two units high and two times the aspect wide. Fixed poses pin down signs and limits, while
 * a sweep of poses checks the relations that hold between the results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/CameraFrame.h"

using namespace ostrel;

namespace {

constexpr float kAspect = 16.0f / 9.0f;

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A tol of 0 demands equal values, though -0 still matches 0. A NaN component fails at any
// tolerance.
void expectVec(const float v[3], float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

CameraPose poseWith(double tiltX, double tiltY, double roll, double zoom, double panX,
                    double panY, double dolly) {
    // The braces fill CameraPose by position, so this order must match the order of its fields.
    // Angles are in degrees.
    return {tiltX, tiltY, roll, zoom, panX, panY, dolly};
}

}  // namespace

TEST(TanHalfFov, DegreesAndTheOneDegreeFloor) {
    // The tangent is of half the angle: 30 degrees gives tan(15) = 0.267949 and 90 gives tan(45) =
    // 1.
    EXPECT_NEAR(tanHalfFovFor(30.0), 0.267949f, 1e-6f);
    EXPECT_NEAR(tanHalfFovFor(90.0), 1.0f, 1e-6f);
    const float oneDegree = tanHalfFovFor(1.0);
    EXPECT_EQ(tanHalfFovFor(0.5), oneDegree);
    EXPECT_EQ(tanHalfFovFor(-20.0), oneDegree);
    // NaN must land on the floor too, so the limit has to be written in a way that does not pass
    // NaN through.
    EXPECT_EQ(tanHalfFovFor(std::numeric_limits<double>::quiet_NaN()), oneDegree);
}

TEST(CameraFrame, RestPoseLooksStraightAtTheCard) {
    const float tanHalf = tanHalfFovFor(30.0);
    const CameraFrame f = cameraFrameFor(CameraPose{}, tanHalf, kAspect);
    expectVec(f.camPos, 0.0f, 0.0f, 3.7320508f);
    EXPECT_EQ(f.camPos[2], 1.0f / tanHalf);  // the card's height exactly fills the view
    expectVec(f.camFwd, 0.0f, 0.0f, -1.0f, 0.0f);
    expectVec(f.camRight, 1.0f, 0.0f, 0.0f, 0.0f);
    expectVec(f.camUp, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(f.dist, 3.7320508f, 1e-6f);
    // (0.5, 0.5) is the card's centre, straight ahead of the resting camera.
    EXPECT_FLOAT_EQ(focusDepthFor(f, 0.5f, 0.5f, kAspect), f.dist);
}

TEST(CameraFrame, TiltsRaiseAndTurnTheCamera) {
    const float tanHalf = tanHalfFovFor(30.0);
    const float d = 1.0f / tanHalf;
    const CameraFrame up = cameraFrameFor(poseWith(30, 0, 0, 1, 0, 0, 0), tanHalf, kAspect);
    // The camera orbits the target at distance d: a tiltX of 30 lifts it by d * sin(30) and leaves
    // d * cos(30) in z. A tiltY of 30 does the same towards +x.
    expectVec(up.camPos, 0.0f, d * 0.5f, d * 0.8660254f, 1e-5f);
    const CameraFrame right = cameraFrameFor(poseWith(0, 30, 0, 1, 0, 0, 0), tanHalf, kAspect);
    expectVec(right.camPos, d * 0.5f, 0.0f, d * 0.8660254f, 1e-5f);
}

TEST(CameraFrame, RollTurnsTheAxesAboutTheViewDirection) {
    const CameraFrame f = cameraFrameFor(poseWith(0, 0, 90, 1, 0, 0, 0), 0.5f, 1.0f);
    // A positive roll turns the axes clockwise as the camera sees them: right swings to -y and up
    // to +x, while forward stays put.
    expectVec(f.camRight, 0.0f, -1.0f, 0.0f);
    expectVec(f.camUp, 1.0f, 0.0f, 0.0f);
    expectVec(f.camFwd, 0.0f, 0.0f, -1.0f);
}

TEST(CameraFrame, DistanceFloors) {
    const float tanHalf = tanHalfFovFor(30.0);
    const float atRest = 1.0f / tanHalf;
    struct Case {
        double zoom, dolly;
        float dist;
    };
    // The distance is atRest / max(zoom, 0.05) + dolly, itself held at 0.05 or more. With atRest
    // about 3.73, a dolly of -10 would give -6.27 and ends at 0.05. A NaN zoom behaves like the
    // zoom floor, and a NaN dolly gives the distance floor.
    for (Case c : {Case{2.0, 0.0, atRest / 2.0f}, Case{1.0, 2.0, atRest + 2.0f},
                   Case{0.01, 0.0, atRest / 0.05f}, Case{0.05, 0.0, atRest / 0.05f},
                   Case{-3.0, 0.0, atRest / 0.05f}, Case{1.0, -10.0, 0.05f},
                   Case{std::numeric_limits<double>::quiet_NaN(), 0.0, atRest / 0.05f},
                   Case{1.0, std::numeric_limits<double>::quiet_NaN(), 0.05f}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " dolly " << c.dolly);
        const CameraFrame f = cameraFrameFor(poseWith(0, 0, 0, c.zoom, 0, 0, c.dolly), tanHalf, kAspect);
        EXPECT_FLOAT_EQ(f.dist, c.dist);
        // Without tilt or pan the camera sits on the z axis, so its z is the whole distance.
        EXPECT_FLOAT_EQ(f.camPos[2], c.dist);
    }
}

// Every pose of the parameter ranges gives a right-handed orthonormal frame
// whose forward axis meets the target the pans select, at the frame's distance.
TEST(CameraFrame, AxesAreOrthonormalAndAimAtTheTarget) {
    // The fourth pose also reaches the distance floor: at 40 degrees, 2.75 / 5 - 3 is negative, so
    // the relations below are checked at 0.05 as well.
    const CameraPose poses[] = {
        poseWith(0, 0, 0, 1, 0, 0, 0),          poseWith(20, -35, 0, 1, 0, 0, 0),
        poseWith(-75, 75, 180, 0.1, 2, -2, 8),  poseWith(75, -75, -180, 5, -2, 2, -3),
        poseWith(12.5, 3, 45, 1.3, 0.4, -0.7, 1), poseWith(0, 0, -33, 1, 1, 1, 0),
        poseWith(60, 60, 120, 0.7, -1.5, 0.25, 0.5),
    };
    for (float aspect : {1.0f, kAspect, 0.5f})
        for (const CameraPose& pose : poses) {
            SCOPED_TRACE(testing::Message() << "tilt " << pose.tiltX << "," << pose.tiltY << " roll "
                                            << pose.roll << " aspect " << aspect);
            const CameraFrame f = cameraFrameFor(pose, tanHalfFovFor(40.0), aspect);
            EXPECT_NEAR(dot(f.camRight, f.camRight), 1.0f, 1e-5f);
            EXPECT_NEAR(dot(f.camUp, f.camUp), 1.0f, 1e-5f);
            EXPECT_NEAR(dot(f.camFwd, f.camFwd), 1.0f, 1e-5f);
            EXPECT_NEAR(dot(f.camRight, f.camUp), 0.0f, 1e-5f);
            EXPECT_NEAR(dot(f.camRight, f.camFwd), 0.0f, 1e-5f);
            EXPECT_NEAR(dot(f.camUp, f.camFwd), 0.0f, 1e-5f);
            // right x up = -forward: the camera looks along -z in its own frame.
            const float rxu[3] = {f.camRight[1] * f.camUp[2] - f.camRight[2] * f.camUp[1],
                                  f.camRight[2] * f.camUp[0] - f.camRight[0] * f.camUp[2],
                                  f.camRight[0] * f.camUp[1] - f.camRight[1] * f.camUp[0]};
            // Unit length and right angles alone would also accept a mirrored frame; the sign of
            // this product rules that out.
            expectVec(rxu, -f.camFwd[0], -f.camFwd[1], -f.camFwd[2], 1e-5f);

            // Rounding errors in the forward axis are multiplied by the distance, so the tolerance
            // grows with it.
            const float tol = 1e-5f * f.dist;
            // A pan of 1 reaches the card's edge, which lies at x = aspect but at y = 1, so only
            // panX is scaled.
            const float tx = static_cast<float>(pose.panX) * aspect;
            const float ty = static_cast<float>(pose.panY);
            expectVec(f.camPos, tx - f.dist * f.camFwd[0], ty - f.dist * f.camFwd[1],
                      -f.dist * f.camFwd[2], tol);
            EXPECT_GT(f.camPos[2], 0.0f);  // always on the +z side of the card
            // Maps a pan of -1..1 to 0..1 across the card. A pan of 2 gives 1.5, so focusDepthFor
            // must accept points beyond the card without clamping them.
            const float cx = 0.5f + 0.5f * static_cast<float>(pose.panX);
            const float cy = 0.5f + 0.5f * static_cast<float>(pose.panY);
            EXPECT_NEAR(focusDepthFor(f, cx, cy, aspect), f.dist, tol);
        }
}

TEST(CameraFrame, NonFinitePoseGivesZeroAxes) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1e300 is finite as a double but far beyond the range of float, so it belongs with the
    // infinite and NaN poses. Only the axes are checked here, not the position or distance.
    for (const CameraPose& pose : {poseWith(inf, 0, 0, 1, 0, 0, 0), poseWith(0, nan, 0, 1, 0, 0, 0),
                                   poseWith(0, 0, 0, 1, 0, 0, 1e300),
                                   poseWith(30, 30, 0, 1, 0, 0, 1e300)}) {
        const CameraFrame f = cameraFrameFor(pose, tanHalfFovFor(30.0), kAspect);
        for (const float* axis : {f.camRight, f.camUp, f.camFwd})
            expectVec(axis, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

TEST(FocusDepth, DistanceToTheFocusPointOnTheCard) {
    const float tanHalf = tanHalfFovFor(30.0);
    const CameraFrame f = cameraFrameFor(CameraPose{}, tanHalf, 2.0f);
    const float z = f.camPos[2];
    struct Case {
        float cx, cy, expected;
    };
    // At aspect 2 the corner (1, 1) lies at x = 2, y = 1, hence sqrt(4 + 1 + z * z). This is the
    // straight-line distance to the point, not its depth along the view direction, which would be
    // z for all four cases.
    for (Case c : {Case{0.5f, 0.5f, z}, Case{1.0f, 1.0f, std::sqrt(4.0f + 1.0f + z * z)},
                   Case{0.0f, 0.5f, std::sqrt(4.0f + z * z)},
                   Case{0.5f, 0.0f, std::sqrt(1.0f + z * z)}}) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        EXPECT_FLOAT_EQ(focusDepthFor(f, c.cx, c.cy, 2.0f), c.expected);
    }
}
