#include "camera/CameraFrame.h"

#include <cmath>

namespace ostrel {
namespace {

// pi / 180 in single precision.
constexpr float kDegToRad = 0.017453292f;

// Smallest camera distance and smallest zoom divisor: the camera never
// reaches the card, and a tiny zoom cannot push it to infinity.
constexpr float kMinDist = 0.05f;
constexpr float kMinZoom = 0.05f;

struct Vec3 {
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v / |v|; the zero vector when |v| is at most 1e-8, NaN or infinite (an
// infinite length would leave NaN or 0 components, never a unit axis).
Vec3 normalizeOrZero(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len > 1e-8f) || std::isinf(len)) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

void store(Vec3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Card point of the `SourceNormalised` position (u, v).
Vec3 cardPoint(float u, float v, float aspect) {
    return {(2.0f * u - 1.0f) * aspect, 2.0f * v - 1.0f, 0.0f};
}

}  // namespace

float tanHalfFovFor(double camFov) {
    const float fov = std::fmax(static_cast<float>(camFov), 1.0f);
    return std::tan(fov * kDegToRad * 0.5f);
}

CameraFrame cameraFrameFor(const CameraPose& pose, float tanHalfFov, float aspect) {
    const float tiltX = static_cast<float>(pose.tiltX) * kDegToRad;
    const float tiltY = static_cast<float>(pose.tiltY) * kDegToRad;
    const float roll = static_cast<float>(pose.roll) * kDegToRad;
    const float zoom = static_cast<float>(pose.zoom);
    const float panX = static_cast<float>(pose.panX);
    const float panY = static_cast<float>(pose.panY);
    const float dolly = static_cast<float>(pose.dolly);

    const Vec3 target = cardPoint(0.5f + 0.5f * panX, 0.5f + 0.5f * panY, aspect);
    const float dist = std::fmax((1.0f / tanHalfFov) / std::fmax(zoom, kMinZoom) + dolly, kMinDist);
    const float cosTiltX = std::cos(tiltX);
    const Vec3 toCamera = {std::sin(tiltY) * cosTiltX, std::sin(tiltX), std::cos(tiltY) * cosTiltX};
    const Vec3 pos = target + dist * toCamera;
    const Vec3 fwd = normalizeOrZero(target - pos);
    const Vec3 rollUp = {std::sin(roll), std::cos(roll), 0.0f};
    const Vec3 right = normalizeOrZero(cross(fwd, rollUp));
    const Vec3 up = normalizeOrZero(cross(right, fwd));

    CameraFrame frame{};
    store(pos, frame.camPos);
    store(right, frame.camRight);
    store(up, frame.camUp);
    store(fwd, frame.camFwd);
    frame.dist = dist;
    return frame;
}

float focusDepthFor(const CameraFrame& frame, float cx, float cy, float aspect) {
    const Vec3 focus = cardPoint(cx, cy, aspect);
    const float dx = focus.x - frame.camPos[0];
    const float dy = focus.y - frame.camPos[1];
    const float dz = frame.camPos[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace ostrel
