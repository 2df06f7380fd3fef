// The CPU renderer's single entry: one call renders one whole frame.
#pragma once

#include "CRTParams.h"

// Renders the frame of p.width x p.height pixels from src into dst (both
// packed RGBA floats of that size, not overlapping), on the calling thread.
// A width or height of 0 or less renders nothing and leaves dst untouched.
void OstrelCRT_RenderCPU(const ostrel::CRTParams& p, const float* src, float* dst);
