// The CPU renderer's code paths: the scalar reference, and the same passes
// a batch of pixels at a time on each instruction set the build holds,
// chosen at run time from what the CPU offers. Every path gives the same
// bits; tests and benchmarks pick one explicitly, the renderer the fastest.
#pragma once

#include "BlurRecords.h"
#include "CRTParams.h"

namespace ostrel {

enum class CpuPath { Scalar, Sse4, Avx2, Avx512 };

// Every path in order, slowest first.
constexpr CpuPath kCpuPaths[] = {CpuPath::Scalar, CpuPath::Sse4, CpuPath::Avx2, CpuPath::Avx512};

// "scalar", "sse4.1", "avx2", "avx512f".
const char* cpuPathName(CpuPath path);

// Built into this binary and supported by the CPU (and the OS) it runs on.
bool cpuPathAvailable(CpuPath path);

// The fastest available path.
CpuPath bestCpuPath();

// The passes one path runs over whole images; each writes every pixel of
// its output, on the calling thread.
struct CpuPasses {
    // The main pass over the whole frame into out (p.width x p.height).
    void (*mainPass)(const CRTParams& p, const float* src, float* out);
    // Glow level 1 (w x h) from the p.width x p.height base image.
    void (*extractGlow)(const CRTParams& p, const float* base, float* level, int w, int h);
    // The nine-tap blurs of a width x height level, in into out.
    void (*blurH)(const float* in, float* out, int width, int height, float step);
    void (*blurV)(const float* in, float* out, int width, int height, float step);
    // The 2 x 2 box halving of an inWidth x inHeight image.
    void (*downsample)(const float* in, int inWidth, int inHeight, float* out, int outWidth,
                       int outHeight);
    // The glow composite into out (p.width x p.height).
    void (*compositeGlow)(const CRTParams& p, const float* src, const float* base,
                          const float* l1, const BlurParams& b1, const float* l2,
                          const BlurParams& b2, const float* l3, const BlurParams& b3,
                          float* out);
    // The finished camera pass into dst (p.width x p.height), over the mip
    // levels L0 to L5 of the given sizes.
    void (*cameraPass)(const CRTParams& p, const float* src, const float* const levels[6],
                       const MipSizes& sizes, float* dst);
};

// The passes of an available path.
const CpuPasses& cpuPasses(CpuPath path);

// OstrelCRT_RenderCPU on the given (available) path.
void renderFrameCPU(const CRTParams& p, const float* src, float* dst, CpuPath path);

// The entries of the per-instruction-set builds.
const CpuPasses& simdPassesSse4();
const CpuPasses& simdPassesAvx2();
const CpuPasses& simdPassesAvx512();
const CpuPasses& scalarPasses();

// The scalar main pass of CpuPasses.
void mainPassScalar(const CRTParams& p, const float* src, float* out);

}  // namespace ostrel
