// Helpers shared by the frame driver, glow and camera suites: small images
// built in code and records for the pass-graph cases.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CRTParams.h"
#include "shared/primitives.h"
#include "test_records.h"

namespace passtest {

using ostrel::CRTParams;

using Image = std::vector<float>;

inline Image blankImage(int w, int h, float value = 0.0f) {
    return Image(std::size_t(w) * std::size_t(h) * 4, value);
}

inline const float* px(const Image& img, int x, int y, int w) {
    return img.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
}

// A smooth, non-constant w x h source: colour ramps across x and y (red
// reaching 1.5, so highlights exist), a mixed blue and a varying alpha.
inline Image rampImage(int w, int h) {
    Image img = blankImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (float(x) + 0.5f) / float(w);
            float v = (float(y) + 0.5f) / float(h);
            ostrel::writePx(img.data(), x, y, w,
                            ostrel::float4(1.5f * u, v, 0.25f + 0.5f * u * v, 0.5f + 0.5f * v));
        }
    return img;
}

// Pixel (x, y) holds (x, y, x + 100 y, 1): every pixel distinct.
inline Image coordinateImage(int w, int h) {
    Image img = blankImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ostrel::writePx(img.data(), x, y, w,
                            ostrel::float4(float(x), float(y), float(x + 100 * y), 1.0f));
    return img;
}

// A camera at rest in front of the card: every ray through a pixel centre
// hits the centre of that pixel of L0. State B equals state A.
inline void restCamera(CRTParams& p) {
    float dist = 1.0f / p.tanHalfFov;
    const float pos[3] = {0.0f, 0.0f, dist};
    const float right[3] = {1.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float fwd[3] = {0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        p.camPos[i] = p.camPosB[i] = pos[i];
        p.camRight[i] = p.camRightB[i] = right[i];
        p.camUp[i] = p.camUpB[i] = up[i];
        p.camFwd[i] = p.camFwdB[i] = fwd[i];
    }
    p.tanHalfFovB = p.tanHalfFov;
    p.focalDist = p.focusDepth = p.focusDepthB = dist;
}

// One of the four pass-graph cases on a w x h frame, with a few effects on so
// that every pass has something to do; applyMixInMain follows the rule of the
// render set-up.
inline CRTParams graphRecord(int w, int h, bool glow, bool camera) {
    CRTParams p = ostrel::neutralRecord(w, h);
    p.maskStrength = 0.5f;
    p.scanIntensity = 0.3f;
    p.vignette = 0.2f;
    p.tonemap = 0.25f;
    p.glowIntensity = glow ? 0.8f : 0.0f;
    p.glowThreshold = 0.4f;
    p.glowRadius = 1.5f;
    restCamera(p);
    p.cameraActive = camera ? 1 : 0;
    p.autoFocus = 1;
    p.focusRange = 1.0f;
    p.edgeSoft = 0.004f;
    p.camPos[0] = p.camPosB[0] = 0.05f;  // slightly off axis: depth of field blur
    p.applyMixInMain = (!glow && !camera) ? 1 : 0;
    return p;
}

inline bool bitEqual(const Image& a, const Image& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace passtest
