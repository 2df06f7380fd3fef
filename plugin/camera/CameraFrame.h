// The camera frame that the camera pass casts its rays from, the field of
// view and the distance to the focus point, in single precision as the render
// record stores them.
//
// World: the screen card is the rectangle -aspect..aspect by -1..1 of the
// plane z = 0 (y up); the camera sits on the +z side looking towards -z.
#pragma once

#include "camera/CameraPose.h"

namespace ostrel {

struct CameraFrame {
    float camPos[3];    // position
    float camRight[3];  // unit axes, or the zero vector when degenerate
    float camUp[3];
    float camFwd[3];
    float dist;  // distance to the target, at least 0.05
};

// Tangent of half the vertical field of view, `camFov` in degrees. Below 1
// degree (and NaN) counts as 1 degree.
float tanHalfFovFor(double camFov);

// Frame of `pose` looking at the card point the pans select. The distance is
// (1 / tanHalfFov) / max(zoom, 0.05) + dolly, at least 0.05; a NaN zoom
// counts as 0.05 and a NaN distance as 0.05.
CameraFrame cameraFrameFor(const CameraPose& pose, float tanHalfFov, float aspect);

// Distance from the frame's camera position to the card point of the
// `SourceNormalised` focus centre (cx, cy).
float focusDepthFor(const CameraFrame& frame, float cx, float cy, float aspect);

}  // namespace ostrel
