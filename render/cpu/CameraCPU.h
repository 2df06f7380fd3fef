// The camera pass on the CPU: the mip pyramid of the screen image, one ray
// cast onto the screen card, and the pass over the whole frame.
#pragma once

#include "BlurRecords.h"
#include "CRTParams.h"
#include "CpuPaths.h"
#include "ScratchImage.h"
#include "shared/camera.h"

namespace ostrel {

// One camera ray onto the card (see castCard), on flat float arrays: the
// camera position and axes three floats each, the pyramid as six levels
// with their widths and heights. Writes black and coverage 0 on a miss.
void castCardCPU(const CRTParams& p, float ndcX, float ndcY, float aspect, float pxScale,
                 const float camPos[3], const float camR[3], const float camU[3],
                 const float camF[3], float tanHF, float focusDepth,
                 const float* const mipLevels[6], const int levelWidths[6],
                 const int levelHeights[6], float outRgb[3], float& outCov);

// L1 to L5: five successive 2 x 2 box halvings of L0, which the caller keeps
// alive (the screen image, or the base image without the glow). Each level
// is created just before it is filled; all are freed with the pyramid.
class CameraPyramid {
public:
    // Halved by the given passes; without them on the fastest path.
    CameraPyramid(const float* l0, int width, int height, const CpuPasses& passes);
    CameraPyramid(const float* l0, int width, int height);

    const MipPyramid& mips() const { return mips_; }
    const MipSizes& sizes() const { return sizes_; }

private:
    ScratchImage levels_[5];
    MipSizes sizes_;
    MipPyramid mips_;
};

// Writes every pixel of dst (p.width x p.height) with the finished camera
// pass over the pyramid.
void renderCameraPass(const CRTParams& p, const float* src, const CameraPyramid& pyramid,
                      float* dst, const CpuPasses& passes);
void renderCameraPass(const CRTParams& p, const float* src, const CameraPyramid& pyramid,
                      float* dst);

// The scalar camera pass of CpuPasses.
void cameraPassScalar(const CRTParams& p, const float* src, const float* const levels[6],
                      const MipSizes& sizes, float* dst);

}  // namespace ostrel
