#include "camera/CameraActivity.h"

#include <cmath>

namespace ostrel {
namespace {

// At rest: no auto focus, no motion, and the pose (in float) within a hair of
// the rest pose. Dolly is judged separately: it changes only the distance.
bool isAtRest(const CameraActivityInputs& in) {
    using std::fabs;
    const float tiltX = static_cast<float>(in.pose.tiltX);
    const float tiltY = static_cast<float>(in.pose.tiltY);
    const float roll = static_cast<float>(in.pose.roll);
    const float zoom = static_cast<float>(in.pose.zoom);
    const float panX = static_cast<float>(in.pose.panX);
    const float panY = static_cast<float>(in.pose.panY);
    return !in.autoFocus && in.camMotion == kCamMotionNone && fabs(tiltX) < 0.01f &&
           fabs(tiltY) < 0.01f && fabs(roll) < 0.01f && fabs(zoom - 1.0f) < 0.001f &&
           fabs(panX) < 0.0005f && fabs(panY) < 0.0005f;
}

}  // namespace

int isCameraActive(const CameraActivityInputs& in) {
    if (!isAtRest(in)) return 1;
    const float dolly = static_cast<float>(in.pose.dolly);
    const bool active = in.motionBlurMoves || in.edgeMode != 0 || in.depthBlur >= 0.001f ||
                        in.defocus >= 0.001f || std::fabs(dolly) >= 0.001f ||
                        (in.blurFieldOn && in.blurAmount > 0.05f && in.blurType > 0) ||
                        in.blurInner >= 0.01f || in.blurOuter >= 0.01f;
    return active ? 1 : 0;
}

}  // namespace ostrel
