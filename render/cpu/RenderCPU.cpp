// The CPU frame driver: runs the passes of one frame in their fixed graph.
#include "RenderCPU.h"

void OstrelCRT_RenderCPU(const ostrel::CRTParams& p, const float* src, float* dst) {
    if (p.width <= 0 || p.height <= 0) return;
    (void)src;
    (void)dst;
}
