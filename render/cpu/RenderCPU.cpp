// The CPU frame driver: runs the passes of one frame in their fixed graph.
//
//   glow  camera  passes                                       writes the output
//   off   off     main                                         main pass
//   on    off     main -> base, glow                           glow composite
//   off   on      main -> base (= L0), camera                  camera pass
//   on    on      main -> base, glow -> screen (= L0), camera  camera pass
//
// Scratch images are created at the pass boundaries and freed by scope, so an
// allocation failure unwinds with everything released and, since every
// image of a case exists before the pass that writes dst starts, dst left
// unwritten.
#include "RenderCPU.h"

#include "CameraCPU.h"
#include "CpuPaths.h"
#include "GlowCPU.h"
#include "MainPassCPU.h"
#include "ScratchImage.h"

namespace ostrel {
namespace {

}  // namespace

// The main pass, with the neutral average luma (it applies no exposure
// gain): what the frame shares made once, what a row shares once per row.
void mainPassScalar(const CRTParams& p, const float* src, float* out) {
    const ScreenFrame scr = makeScreenFrame(p);
    for (int y = 0; y < p.height; ++y) {
        const MainPassLine line = makeMainPassLine(p, scr, y);
        float* row = out + PxIndex(y) * PxIndex(p.width) * 4;
        for (int x = 0; x < p.width; ++x)
            mainPassPixel(p, scr, line, src, x, y, row + PxIndex(x) * 4);
    }
}

}  // namespace ostrel

void OstrelCRT_RenderCPU(const ostrel::CRTParams& p, const float* src, float* dst) {
    ostrel::renderFrameCPU(p, src, dst, ostrel::bestCpuPath());
}

void ostrel::renderFrameCPU(const CRTParams& p, const float* src, float* dst, CpuPath path) {
    const CpuPasses& passes = cpuPasses(path);
    if (p.width <= 0 || p.height <= 0) return;
    const bool glowOn = p.glowIntensity > 1e-4f;
    const bool cameraOn = p.cameraActive != 0;

    if (!glowOn && !cameraOn) {
        passes.mainPass(p, src, dst);
        return;
    }

    ScratchImage base(p.width, p.height);
    passes.mainPass(p, src, base.data());

    ScratchImage screen;
    if (glowOn) {
        GlowLevels glow = makeGlowLevels(p, base.data(), passes);
        if (cameraOn) screen = ScratchImage(p.width, p.height);
        compositeGlow(p, src, base.data(), glow, cameraOn ? screen.data() : dst, passes);
        if (!cameraOn) return;
    }  // the glow levels are freed here, before the camera pyramid is made

    CameraPyramid pyramid(glowOn ? screen.data() : base.data(), p.width, p.height, passes);
    renderCameraPass(p, src, pyramid, dst, passes);
}
