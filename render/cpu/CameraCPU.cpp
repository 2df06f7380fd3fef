/*
 * Builds the image pyramid the camera reads and runs the camera pass over it. A CameraPyramid is
 * made first from the full-size image; renderCameraPass then hands its level pointers and sizes to
 * the chosen CpuPasses, of which cameraPassScalar is the pixel-by-pixel form. castCardCPU casts a
 * single ray from plain arrays.
 */
#include "CameraCPU.h"

#include "GlowCPU.h"

namespace ostrel {

void castCardCPU(const CRTParams& p, float ndcX, float ndcY, float aspect, float pxScale,
                 const float camPos[3], const float camR[3], const float camU[3],
                 const float camF[3], float tanHF, float focusDepth,
                 const float* const mipLevels[6], const int levelWidths[6],
                 const int levelHeights[6], float outRgb[3], float& outCov) {
    MipPyramid mips;
    for (int l = 0; l < 6; ++l) {
        mips.level[l] = mipLevels[l];
        mips.width[l] = levelWidths[l];
        mips.height[l] = levelHeights[l];
    }
    float3 rgb;
    castCard(p, ndcX, ndcY, aspect, pxScale, vec3From(camPos), vec3From(camR), vec3From(camU),
             vec3From(camF), tanHF, focusDepth, mips, rgb, outCov);
    outRgb[0] = rgb.x;
    outRgb[1] = rgb.y;
    outRgb[2] = rgb.z;
}

CameraPyramid::CameraPyramid(const float* l0, int width, int height)
    : CameraPyramid(l0, width, height, cpuPasses(bestCpuPath())) {}

// Each level is halved from the one before it, so the loop must run in order; levels_[k - 1] holds
// Lk, as L0 stays with the caller. Odd sides round up and never reach 0: a width of 5 gives 3, 2,
// 1, 1, 1. mips_ is filled last because it points into the finished levels.
CameraPyramid::CameraPyramid(const float* l0, int width, int height, const CpuPasses& passes)
    : sizes_(mipSizesFor(width, height)) {
    const int w[6] = {sizes_.w0, sizes_.w1, sizes_.w2, sizes_.w3, sizes_.w4, sizes_.w5};
    const int h[6] = {sizes_.h0, sizes_.h1, sizes_.h2, sizes_.h3, sizes_.h4, sizes_.h5};
    const float* above = l0;
    for (int k = 1; k <= 5; ++k) {
        ScratchImage& level = levels_[k - 1];
        level = ScratchImage(w[k], h[k]);
        passes.downsample(above, w[k - 1], h[k - 1], level.data(), w[k], h[k]);
        above = level.data();
    }
    mips_ = mipPyramid(l0, levels_[0].data(), levels_[1].data(), levels_[2].data(),
                       levels_[3].data(), levels_[4].data(), sizes_);
}

void cameraPassScalar(const CRTParams& p, const float* src, const float* const levels[6],
                      const MipSizes& sizes, float* dst) {
    const MipPyramid mips =
        mipPyramid(levels[0], levels[1], levels[2], levels[3], levels[4], levels[5], sizes);
    // Depends on p alone, so one rig serves every pixel.
    const CameraRig rig = cameraRig(p);
    for (int y = 0; y < p.height; ++y) {
        // The offset is computed in PxIndex, not int: at a width of 32768, row 16384 starts at
        // float 2^31, past the largest 32-bit int.
        float* row = dst + PxIndex(y) * PxIndex(p.width) * 4;
        for (int x = 0; x < p.width; ++x) {
            float4 c = cameraPass(p, rig, src, mips, x, y);
            float* px = row + PxIndex(x) * 4;
            px[0] = c.x;
            px[1] = c.y;
            px[2] = c.z;
            px[3] = c.w;
        }
    }
}

void renderCameraPass(const CRTParams& p, const float* src, const CameraPyramid& pyramid,
                      float* dst, const CpuPasses& passes) {
    passes.cameraPass(p, src, pyramid.mips().level, pyramid.sizes(), dst);
}

void renderCameraPass(const CRTParams& p, const float* src, const CameraPyramid& pyramid,
                      float* dst) {
    renderCameraPass(p, src, pyramid, dst, cpuPasses(bestCpuPath()));
}

}  // namespace ostrel
