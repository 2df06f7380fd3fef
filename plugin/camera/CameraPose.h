// The camera pose of the screen card at one time: the keyframed camera values
// plus the procedural camera motion, and how far the camera moves between two
// poses. Pure functions of plain values, so the render set-up can call them
// with whatever it read from the host, and tests can call them with none.
#pragma once

namespace ostrel {

// The seven keyframed camera values at one time, in double precision.
// Default-constructed, it is the rest pose.
struct CameraPose {
    double tiltX = 0.0;  // degrees; positive raises the camera above the card
    double tiltY = 0.0;  // degrees; positive moves the camera towards +x
    double roll = 0.0;   // degrees
    double zoom = 1.0;   // 1 frames the card exactly
    double panX = 0.0;   // half card widths (1 = the right edge)
    double panY = 0.0;   // half card heights (1 = the top edge)
    double dolly = 0.0;  // card units added to the camera distance (+ = away)
};

// Option indices of `camMotion`.
enum CameraMotionType : int {
    kCamMotionNone = 0,
    kCamMotionSlowDrift = 1,
    kCamMotionOrbit = 2,
    kCamMotionPushIn = 3,
    kCamMotionPullBack = 4,
    kCamMotionHandheld = 5,
    kCamMotionMacroSweep = 6,
    kCamMotionBreathe = 7,
};

// The motion settings of one render, read once at the render time and used
// for every pose of that render.
struct CameraMotion {
    int type = kCamMotionNone;  // `camMotion`
    double speed = 1.0;         // `motionSpeed`
    double amount = 1.0;        // `motionAmount`
};

// `keyed` holds the seven values read at `time`; the result adds the motion
// at that absolute time. A type outside 1..7 leaves the pose unchanged. Roll
// and dolly are never moved.
CameraPose cameraPoseAt(const CameraPose& keyed, const CameraMotion& motion, double time);

// Sum of the absolute differences of the seven values, in field order.
// NaN in either pose gives NaN, which counts as no movement below.
double cameraChange(const CameraPose& a, const CameraPose& b);

// The camera change above which the camera moves over the shutter.
constexpr double kCameraMoveThreshold = 1e-4;

// True when the camera moves between the shutter's start and end.
bool cameraMovesOverShutter(const CameraPose& atStart, const CameraPose& atEnd);

// The render's `defocus` with the focus reaction to fast camera moves.
// With `camMotion` at most 0 the defocus passes through as a float, with no
// cap; otherwise the boost from the move between t - 1 and t is added and the
// sum capped at 1.5 (a NaN sum gives the cap).
float reactiveDefocus(double defocus, int camMotion, const CameraPose& atT,
                      const CameraPose& atPrevFrame, double focusReact);

}  // namespace ostrel
