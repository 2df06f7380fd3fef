// The eight compute kernels of the GPU renderer, one thread per pixel of the
// pass's output ("AvgLuma": one working thread). Each kernel tests its
// bounds, then calls the shared helper its CPU twin loops over, so the maths
// is the CPU renderer's by construction; only the bindings, the bounds and
// the thread-to-pixel mapping are written here.
//
// The build inlines the includes below into one self-contained Metal text,
// kKernelSource. The same file also compiles as C++ for the Metal stand-in,
// where every kernel is a plain function of its bindings and grid position.
#include "shared/camera.h"
#include "shared/glow.h"
#include "shared/mainPass.h"
#include "kernelBindings.h"

using namespace ostrel;

// The main pass: source to the output, or to the base image when a glow or
// camera pass follows. The average luma is read but, like the CPU's, has
// no effect.
CRT_KERNEL void OstrelCRTMain(CRT_CONSTANT const CRTParams& p CRT_BUFFER(kMainParams),
                              CRT_DEVICE const float* p_Input CRT_BUFFER(kMainSource),
                              CRT_DEVICE float* p_Output CRT_BUFFER(kMainOutput),
                              CRT_CONSTANT const float* p_AvgLuma CRT_BUFFER(kMainAvgLuma),
                              uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(p.width) || id.y >= uint(p.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    writePx(p_Output, x, y, p.width, mainPassColor(p, p_Input, p_AvgLuma[0], x, y));
}

// Glow level 1 from the full-size base image.
CRT_KERNEL void GlowExtract(CRT_CONSTANT const CRTParams& p CRT_BUFFER(kExtractParams),
                            CRT_DEVICE const float* p_Base CRT_BUFFER(kExtractBase),
                            CRT_DEVICE float* p_Out CRT_BUFFER(kExtractOut),
                            CRT_CONSTANT const BlurParams& bp CRT_BUFFER(kExtractLevel),
                            uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(bp.width) || id.y >= uint(bp.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    writePx(p_Out, x, y, bp.width, glowExtract(p_Base, x, y, p.width, p.height, p.glowThreshold));
}

CRT_KERNEL void GlowBlurH(CRT_DEVICE const float* p_In CRT_BUFFER(kBlurIn),
                          CRT_DEVICE float* p_Out CRT_BUFFER(kBlurOut),
                          CRT_CONSTANT const BlurParams& bp CRT_BUFFER(kBlurLevel),
                          uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(bp.width) || id.y >= uint(bp.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    writePx(p_Out, x, y, bp.width, glowBlurH(p_In, x, y, bp.width, bp.height, bp.step));
}

CRT_KERNEL void GlowBlurV(CRT_DEVICE const float* p_In CRT_BUFFER(kBlurIn),
                          CRT_DEVICE float* p_Out CRT_BUFFER(kBlurOut),
                          CRT_CONSTANT const BlurParams& bp CRT_BUFFER(kBlurLevel),
                          uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(bp.width) || id.y >= uint(bp.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    writePx(p_Out, x, y, bp.width, glowBlurV(p_In, x, y, bp.width, bp.height, bp.step));
}

// The halving of the input level (glow levels 2 and 3, camera L1 to L5).
CRT_KERNEL void GlowDown(CRT_DEVICE const float* p_In CRT_BUFFER(kDownIn),
                         CRT_DEVICE float* p_Out CRT_BUFFER(kDownOut),
                         CRT_CONSTANT const BlurParams& bp CRT_BUFFER(kDownLevel),
                         CRT_CONSTANT const BlurParams& bpIn CRT_BUFFER(kDownInLevel),
                         uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(bp.width) || id.y >= uint(bp.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    writePx(p_Out, x, y, bp.width, glowDown(p_In, x, y, bpIn.width, bpIn.height));
}

// The finished frame without the camera, the raw screen image with it.
CRT_KERNEL void GlowComposite(CRT_CONSTANT const CRTParams& p CRT_BUFFER(kCompositeParams),
                              CRT_DEVICE const float* p_Input CRT_BUFFER(kCompositeSource),
                              CRT_DEVICE const float* p_Base CRT_BUFFER(kCompositeBase),
                              CRT_DEVICE const float* p_L1 CRT_BUFFER(kCompositeL1),
                              CRT_DEVICE const float* p_L2 CRT_BUFFER(kCompositeL2),
                              CRT_DEVICE const float* p_L3 CRT_BUFFER(kCompositeL3),
                              CRT_CONSTANT const BlurParams& b1 CRT_BUFFER(kCompositeB1),
                              CRT_CONSTANT const BlurParams& b2 CRT_BUFFER(kCompositeB2),
                              CRT_CONSTANT const BlurParams& b3 CRT_BUFFER(kCompositeB3),
                              CRT_DEVICE float* p_Output CRT_BUFFER(kCompositeOutput),
                              uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(p.width) || id.y >= uint(p.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    writePx(p_Output, x, y, p.width,
            glowComposite(p, p_Input, p_Base, p_L1, b1, p_L2, b2, p_L3, b3, x, y));
}

CRT_KERNEL void CameraPass(CRT_CONSTANT const CRTParams& p CRT_BUFFER(kCameraParams),
                           CRT_DEVICE const float* p_Input CRT_BUFFER(kCameraSource),
                           CRT_DEVICE const float* L0 CRT_BUFFER(kCameraL0),
                           CRT_DEVICE const float* L1 CRT_BUFFER(kCameraL1),
                           CRT_DEVICE const float* L2 CRT_BUFFER(kCameraL2),
                           CRT_DEVICE const float* L3 CRT_BUFFER(kCameraL3),
                           CRT_DEVICE const float* L4 CRT_BUFFER(kCameraL4),
                           CRT_DEVICE const float* L5 CRT_BUFFER(kCameraL5),
                           CRT_CONSTANT const MipSizes& ms CRT_BUFFER(kCameraMips),
                           CRT_DEVICE float* p_Output CRT_BUFFER(kCameraOutput),
                           uint2 id CRT_THREAD_POSITION) {
    if (id.x >= uint(p.width) || id.y >= uint(p.height)) return;
    int x = int(id.x);
    int y = int(id.y);
    CameraRig rig = cameraRig(p);
    MipPyramid mips = mipPyramid(L0, L1, L2, L3, L4, L5, ms);
    writePx(p_Output, x, y, p.width, cameraPass(p, rig, p_Input, mips, x, y));
}

// The mean Rec.601 luma of a level, summed row by row in thread (0, 0), as
// {mean, 0, 0, 0}; an empty level gives 0. No render dispatches it: the
// exposure measure is off in this system.
CRT_KERNEL void AvgLuma(CRT_DEVICE const float* p_In CRT_BUFFER(kLumaIn),
                        CRT_DEVICE float* p_Out CRT_BUFFER(kLumaOut),
                        CRT_CONSTANT const BlurParams& bp CRT_BUFFER(kLumaLevel),
                        uint2 id CRT_THREAD_POSITION) {
    if (id.x != 0u || id.y != 0u) return;
    float sum = 0.0f;
    for (int y = 0; y < bp.height; ++y) {
        float row = 0.0f;
        for (int x = 0; x < bp.width; ++x) {
            float4 c = readPx(p_In, x, y, bp.width, bp.height);
            row += crtLuma(float3(c.x, c.y, c.z));
        }
        sum += row;
    }
    float n = float(bp.width) * float(bp.height);
    writePx(p_Out, 0, 0, 1, float4(n > 0.0f ? sum / n : 0.0f, 0.0f, 0.0f, 0.0f));
}
