/*
 * Adds a procedural motion, mostly sines of one phase, to a keyed camera pose, and measures how
 * far two poses lie apart. The phase comes from absolute time and nothing is kept between calls,
 * so a frame gets the same pose whatever order frames are rendered in. The comparisons take
 * finished poses, so keyframed movement counts as well as the procedural part.
 */
#include "camera/CameraPose.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// What a motion adds to the keyframed values at one phase, and the factor it
// applies to the zoom.
struct MotionOffset {
    double tiltX = 0.0;
    double tiltY = 0.0;
    double panX = 0.0;
    double panY = 0.0;
    double zoomFactor = 1.0;
};

// Zoom factor of "Push In" (and the divisor of "Pull Back"): grows linearly
// from the keyframed zoom at p = 0 and stops at 3.
double pushFactor(double p, double a) {
    // With a = 1 the cap is reached at p = 40 (1 + 40 * 0.05 = 3). A negative p counts as 0.
    return std::min(3.0, 1.0 + std::max(0.0, p) * 0.05 * a);
}

MotionOffset motionOffset(int type, double p, double a) {
    using std::sin;
    // Starts as the neutral offset, so each case sets only the values it moves.
    MotionOffset m;
    switch (type) {
    case kCamMotionSlowDrift:
        m.tiltX = 4.0 * a * sin(0.6 * p + 1.0);
        m.tiltY = 6.0 * a * sin(0.45 * p);
        m.panX = 0.04 * a * sin(0.3 * p + 0.7);
        m.panY = 0.03 * a * sin(0.37 * p + 2.1);
        m.zoomFactor = 1.0 + 0.05 * a * sin(0.23 * p);
        break;
    case kCamMotionOrbit:
        m.tiltX = 9.0 * a * sin(0.35 * p + 1.2);
        m.tiltY = 28.0 * a * sin(0.5 * p);
        m.zoomFactor = 1.0 + 0.07 * a * sin(0.25 * p + 0.5);
        break;
    case kCamMotionPushIn:
        m.tiltX = 1.5 * a * sin(0.63 * p);
        m.tiltY = 2.0 * a * sin(0.8 * p);
        m.zoomFactor = pushFactor(p, a);
        break;
    case kCamMotionPullBack:
        m.tiltY = 2.0 * a * sin(0.8 * p);
        m.zoomFactor = 1.0 / pushFactor(p, a);
        break;
    case kCamMotionHandheld:
        // Tilts and pans each add two sines whose rates share only the factor 0.1, so a sum
        // repeats after about 63 units of p, not after less than one.
        m.tiltX = a * (0.9 * sin(7.3 * p) + 0.6 * sin(11.7 * p + 2.2));
        m.tiltY = a * (1.1 * sin(6.1 * p + 0.8) + 0.5 * sin(13.3 * p));
        m.panX = 0.004 * a * (sin(9.1 * p) + 0.6 * sin(15.7 * p + 1.1));
        m.panY = 0.004 * a * (sin(8.3 * p + 2.5) + 0.5 * sin(14.1 * p));
        m.zoomFactor = 1.0 + 0.012 * a * sin(5.3 * p + 1.7);
        break;
    case kCamMotionMacroSweep: {
        // Shared so that the pan runs exactly against the tilt: at s = 1 and a = 1, tiltY gains 40
        // degrees while panX loses 0.1.
        const double s = sin(0.3 * p);
        m.tiltX = 6.0 * a * sin(0.21 * p + 0.9);
        m.tiltY = 40.0 * a * s;
        m.panX = -0.1 * a * s;
        m.zoomFactor = 1.0 + 0.08 * a * sin(0.15 * p + 1.0);
        break;
    }
    case kCamMotionBreathe:
        m.zoomFactor = 1.0 + 0.14 * a * sin(0.9 * p);
        break;
    default:
        break;
    }
    return m;
}

}  // namespace

CameraPose cameraPoseAt(const CameraPose& keyed, const CameraMotion& motion, double time) {
    if (motion.type <= kCamMotionNone || motion.type > kCamMotionBreathe) return keyed;
    // Speed scales the whole time since 0, so poses to be compared need the same speed: at time
    // 1000, going from 1 to 1.1 moves p from 40 to 44.
    const double p = time * 0.04 * motion.speed;
    const MotionOffset m = motionOffset(motion.type, p, motion.amount);
    CameraPose pose = keyed;
    pose.tiltX += m.tiltX;
    pose.tiltY += m.tiltY;
    pose.panX += m.panX;
    pose.panY += m.panY;
    // Multiplied, not added, so the motion keeps its proportion to the keyed zoom: 2 with a factor
    // of 1.05 gives 2.1.
    pose.zoom *= m.zoomFactor;
    return pose;
}

double cameraChange(const CameraPose& a, const CameraPose& b) {
    using std::fabs;
    // Degrees, zoom and pans are summed unweighted, so the threshold is a test for movement, not a
    // measure of visible distance.
    double sum = fabs(b.tiltX - a.tiltX);
    sum += fabs(b.tiltY - a.tiltY);
    sum += fabs(b.roll - a.roll);
    sum += fabs(b.zoom - a.zoom);
    sum += fabs(b.panX - a.panX);
    sum += fabs(b.panY - a.panY);
    sum += fabs(b.dolly - a.dolly);
    return sum;
}

bool cameraMovesOverShutter(const CameraPose& atStart, const CameraPose& atEnd) {
    return cameraChange(atStart, atEnd) > kCameraMoveThreshold;
}

float reactiveDefocus(double defocus, int camMotion, const CameraPose& atT,
                      const CameraPose& atPrevFrame, double focusReact) {
    using std::fabs;
    const float d = static_cast<float>(defocus);
    if (camMotion <= kCamMotionNone) return d;
    const double pans = fabs(atT.panX - atPrevFrame.panX) + fabs(atT.panY - atPrevFrame.panY);
    const double zoom = fabs(atT.zoom - atPrevFrame.zoom);
    const double tilts = fabs(atT.tiltX - atPrevFrame.tiltX) + fabs(atT.tiltY - atPrevFrame.tiltY);
    // Roll and dolly do not count. With focusReact 1, a pan of 0.01, a zoom change of 0.02 and a
    // tilt of 2 degrees give 0.08 + 0.24 + 0.1 = 0.42.
    const double boost = focusReact * (8.0 * pans + 12.0 * zoom + 0.05 * tilts);
    // fmin, not std::min: a NaN sum must give the cap, not leak into the record.
    return std::fmin(1.5f, d + static_cast<float>(boost));
}

}  // namespace ostrel
