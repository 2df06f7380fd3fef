// The CPU renderer's post stage and transition, on pixels held as flat
// floats. The maths is the shared code the kernels run.
#pragma once

#include "shared/post.h"

namespace ostrel {

// One transition on the three colour floats at rgb3 and the alpha a.
inline void applyTransitionCPU(float* rgb3, float& a, int type, float prog, float strength,
                               float u, float v, float fcx, float fcy, uint ix, uint iy,
                               uint frame, uint seed) {
    float3 c(rgb3[0], rgb3[1], rgb3[2]);
    applyTransition(c, a, type, prog, strength, float2(u, v), fcx, fcy, ix, iy, frame, seed);
    rgb3[0] = c.x;
    rgb3[1] = c.y;
    rgb3[2] = c.z;
}

// The post stage on pixel (ix, iy) of a w x h frame: the three colour floats
// at rgb3 and the alpha a, in place.
inline void applyPostCPU(float* rgb3, float& a, const CRTParams& p, uint ix, uint iy, int w,
                         int h) {
    float3 c(rgb3[0], rgb3[1], rgb3[2]);
    applyPost(c, a, p, ix, iy, w, h);
    rgb3[0] = c.x;
    rgb3[1] = c.y;
    rgb3[2] = c.z;
}

}  // namespace ostrel
