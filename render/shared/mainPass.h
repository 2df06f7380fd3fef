// PLACEHOLDER until the screen model lands: the source pixel unchanged.
#pragma once

#include "primitives.h"

namespace ostrel {

inline float4 mainPassColor(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src,
                            float avgLuma, int x, int y) {
    (void)avgLuma;
    return readPx(src, x, y, p.width, p.height);
}

}  // namespace ostrel
