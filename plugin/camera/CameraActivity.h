// Whether the camera pass runs at all (`cameraActive`): it is skipped only
// when the camera is at rest and nothing it would draw differs from the flat
// screen.
#pragma once

#include "camera/CameraPose.h"

namespace ostrel {

// The values the rule looks at, as the render set-up stores them in the
// record: the blur-field values are 0 when the blur field is off.
struct CameraActivityInputs {
    bool autoFocus = false;
    int camMotion = kCamMotionNone;
    CameraPose pose;  // at the render time; compared in single precision
    bool motionBlurMoves = false;  // `motionBlur` on and the camera moves over the shutter
    int edgeMode = 0;
    float depthBlur = 0.0f;
    float defocus = 0.0f;  // after the focus reaction
    bool blurFieldOn = false;  // `autoFocus` off and `blurEnable` on
    float blurAmount = 0.0f;
    int blurType = 0;
    float blurInner = 0.0f;
    float blurOuter = 0.0f;
};

// 1 when the camera pass must run, else 0. A NaN pose value is never at rest.
int isCameraActive(const CameraActivityInputs& in);

}  // namespace ostrel
