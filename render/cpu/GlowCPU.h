// The glow passes on the CPU: the level pyramid with its blurs, and the
// composite onto the base image.
#pragma once

#include "BlurRecords.h"
#include "CRTParams.h"
#include "CpuPaths.h"
#include "ScratchImage.h"

namespace ostrel {

// Horizontal and vertical nine-tap blur of a width x height level from in
// into out (a different array of the same size), taps step pixels apart.
void blurH(const float* in, float* out, int width, int height, float step);
void blurV(const float* in, float* out, int width, int height, float step);

// The 2 x 2 box halving of an inWidth x inHeight image into out, whose size
// is the halving of the input's.
void downsample(const float* in, int inWidth, int inHeight, float* out, int outWidth,
                int outHeight);

// Glow levels 1 to 3, extracted and blurred, each with its blur scratch.
struct GlowLevels {
    ScratchImage level[3];
    ScratchImage scratch[3];
    BlurParams params[3];  // size and tap step of each level
};

// Extracts the highlights of the p.width x p.height base image into level 1,
// blurs it, then makes and blurs levels 2 and 3, each from the blurred level
// above. Each level and its scratch are created just before the level is made.
// Runs on the given passes; without them on the fastest path.
GlowLevels makeGlowLevels(const CRTParams& p, const float* base, const CpuPasses& passes);
GlowLevels makeGlowLevels(const CRTParams& p, const float* base);

// Writes every pixel of out (p.width x p.height): the finished frame without
// the camera, the raw screen image with it.
void compositeGlow(const CRTParams& p, const float* src, const float* base,
                   const GlowLevels& glow, float* out, const CpuPasses& passes);
void compositeGlow(const CRTParams& p, const float* src, const float* base,
                   const GlowLevels& glow, float* out);

}  // namespace ostrel
