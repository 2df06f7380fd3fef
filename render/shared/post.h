// PLACEHOLDER until the post stage lands: leaves the pixel unchanged.
#pragma once

#include "primitives.h"

namespace ostrel {

inline void applyPost(CRT_THREAD float3& rgb, CRT_THREAD float& a, CRT_CONSTANT const CRTParams& p,
                      uint ix, uint iy, int w, int h) {
    (void)rgb; (void)a; (void)p; (void)ix; (void)iy; (void)w; (void)h;
}

}  // namespace ostrel
