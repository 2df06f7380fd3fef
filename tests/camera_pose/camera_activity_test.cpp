/*
 * Checks when isCameraActive reports 1 or 0. Each table row starts from default-constructed
 * inputs, applies one change and compares the result, so a failure points to a single cause. A
 * second test feeds in a pose computed by cameraPoseAt to show that a chosen motion is enough by
 * itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "camera/CameraActivity.h"

using namespace ostrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ActivityCase {
    const char* name;
    // Receives a newly made object, so a field that a row leaves alone keeps its default value.
    std::function<void(CameraActivityInputs&)> change;  // applied to the rest inputs
    int expected;
};

// Threshold rows come in near pairs, for example depthBlur 0.001 gives 1 and 0.0009 gives 0. Zoom
// is judged by its distance from 1, so 0.9995 still counts as rest. NaN goes both ways: in tilt or
// zoom it gives 1, in depthBlur 0. Replacing x >= t with !(x < t), or the reverse, would therefore
// break a row.
const ActivityCase kCases[] = {
    {"rest", [](CameraActivityInputs&) {}, 0},
    {"autoFocus (on by default)", [](CameraActivityInputs& in) { in.autoFocus = true; }, 1},
    {"camMotion chosen", [](CameraActivityInputs& in) { in.camMotion = kCamMotionBreathe; }, 1},
    {"camMotion -1", [](CameraActivityInputs& in) { in.camMotion = -1; }, 1},
    {"tiltX 0.01", [](CameraActivityInputs& in) { in.pose.tiltX = 0.01; }, 1},
    {"tiltX 0.0099", [](CameraActivityInputs& in) { in.pose.tiltX = 0.0099; }, 0},
    // Compared as a float: just below 0.01 in double, 0.01f after conversion.
    {"tiltX rounding to 0.01f", [](CameraActivityInputs& in) { in.pose.tiltX = 0.00999999999; }, 1},
    {"tiltY -0.01", [](CameraActivityInputs& in) { in.pose.tiltY = -0.01; }, 1},
    {"roll 0.02", [](CameraActivityInputs& in) { in.pose.roll = 0.02; }, 1},
    {"roll -0.005", [](CameraActivityInputs& in) { in.pose.roll = -0.005; }, 0},
    {"zoom 1.002", [](CameraActivityInputs& in) { in.pose.zoom = 1.002; }, 1},
    {"zoom 0.9995", [](CameraActivityInputs& in) { in.pose.zoom = 0.9995; }, 0},
    {"panX 0.0005", [](CameraActivityInputs& in) { in.pose.panX = 0.0005; }, 1},
    {"panX 0.0004", [](CameraActivityInputs& in) { in.pose.panX = 0.0004; }, 0},
    {"panY -0.0006", [](CameraActivityInputs& in) { in.pose.panY = -0.0006; }, 1},
    {"NaN tilt", [](CameraActivityInputs& in) { in.pose.tiltX = kNaN; }, 1},
    {"NaN zoom", [](CameraActivityInputs& in) { in.pose.zoom = kNaN; }, 1},
    {"motion blur moves", [](CameraActivityInputs& in) { in.motionBlurMoves = true; }, 1},
    {"edgeMode 1", [](CameraActivityInputs& in) { in.edgeMode = 1; }, 1},
    {"edgeMode -1", [](CameraActivityInputs& in) { in.edgeMode = -1; }, 1},
    {"depthBlur 0.001", [](CameraActivityInputs& in) { in.depthBlur = 0.001f; }, 1},
    {"depthBlur 0.0009", [](CameraActivityInputs& in) { in.depthBlur = 0.0009f; }, 0},
    {"depthBlur NaN", [](CameraActivityInputs& in) { in.depthBlur = float(kNaN); }, 0},
    {"defocus 0.001", [](CameraActivityInputs& in) { in.defocus = 0.001f; }, 1},
    {"defocus 0.0009", [](CameraActivityInputs& in) { in.defocus = 0.0009f; }, 0},
    {"dolly 0.001", [](CameraActivityInputs& in) { in.pose.dolly = 0.001; }, 1},
    {"dolly -0.001", [](CameraActivityInputs& in) { in.pose.dolly = -0.001; }, 1},
    {"dolly 0.0009", [](CameraActivityInputs& in) { in.pose.dolly = 0.0009; }, 0},
    {"blur field styled",
     [](CameraActivityInputs& in) {
         // This row meets all three conditions: field on, amount above 0.05 and a non-default
         // type. Each of the next three rows drops one of them and expects 0.
         in.blurFieldOn = true;
         in.blurAmount = 0.06f;
         in.blurType = 1;
     },
     1},
    {"blur field, amount at 0.05",
     [](CameraActivityInputs& in) {
         // The limit itself is excluded here, unlike the tilt limit, where 0.01 already counts.
         in.blurFieldOn = true;
         in.blurAmount = 0.05f;
         in.blurType = 1;
     },
     0},
    {"blur field, radial type",
     [](CameraActivityInputs& in) {
         // blurType keeps its default, so even a large amount does not activate the pass.
         in.blurFieldOn = true;
         in.blurAmount = 10.0f;
     },
     0},
    {"blur style without the blur field",
     [](CameraActivityInputs& in) {
         // blurFieldOn keeps its default, so neither amount nor type has an effect.
         in.blurAmount = 10.0f;
         in.blurType = 3;
     },
     0},
    {"blurInner 0.01", [](CameraActivityInputs& in) { in.blurInner = 0.01f; }, 1},
    {"blurInner 0.009", [](CameraActivityInputs& in) { in.blurInner = 0.009f; }, 0},
    {"blurOuter 0.01", [](CameraActivityInputs& in) { in.blurOuter = 0.01f; }, 1},
};

}  // namespace

TEST(CameraActivity, RestAndEachReasonToRun) {
    for (const ActivityCase& c : kCases) {
        CameraActivityInputs in;
        c.change(in);
        EXPECT_EQ(isCameraActive(in), c.expected) << c.name;
    }
}

// A motion with amount 0 leaves the pose at rest, yet the pass still runs.
TEST(CameraActivity, ChosenMotionWithZeroAmountStaysActive) {
    CameraActivityInputs in;
    in.camMotion = kCamMotionSlowDrift;
    // The pose is really computed, at time 42.0, rather than assumed to be at rest, so only
    // camMotion is left to make the result 1.
    in.pose = cameraPoseAt(CameraPose{}, {kCamMotionSlowDrift, 1.0, 0.0}, 42.0);
    EXPECT_EQ(isCameraActive(in), 1);
}
