// The CPU entry of the main pass: one output pixel into its four floats.
#pragma once

#include "shared/mainPass.h"

namespace ostrel {

inline void storePixel(float* out4, float4 c) {
    out4[0] = c.x;
    out4[1] = c.y;
    out4[2] = c.z;
    out4[3] = c.w;
}

// Writes exactly out4[0..3]: the finished pixel when p.applyMixInMain is set,
// else the raw screen colour with the source alpha. x and y lie inside the
// frame; avgLuma is the frame's average luma (the driver passes 1).
inline void mainPassPixel(const CRTParams& p, const float* src, float avgLuma, int x, int y,
                          float* out4) {
    storePixel(out4, mainPassColor(p, src, avgLuma, x, y));
}

// The same pixel with the frame's and the row's shared values made once by
// the caller: scr = makeScreenFrame(p), line = makeMainPassLine(p, scr, y).
inline void mainPassPixel(const CRTParams& p, const ScreenFrame& scr, const MainPassLine& line,
                          const float* src, int x, int y, float* out4) {
    storePixel(out4, mainPassColor(p, scr, line, src, x, y));
}

}  // namespace ostrel
