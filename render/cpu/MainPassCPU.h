// The CPU entry of the main pass: one output pixel into its four floats.
#pragma once

#include "shared/mainPass.h"

namespace ostrel {

// Writes exactly out4[0..3]: the finished pixel when p.applyMixInMain is set,
// else the raw screen colour with the source alpha. x and y lie inside the
// frame; avgLuma is the frame's average luma (the driver passes 1).
inline void mainPassPixel(const CRTParams& p, const float* src, float avgLuma, int x, int y,
                          float* out4) {
    float4 c = mainPassColor(p, src, avgLuma, x, y);
    out4[0] = c.x;
    out4[1] = c.y;
    out4[2] = c.z;
    out4[3] = c.w;
}

}  // namespace ostrel
