// The kernel program as C++, for the Metal stand-in: kernels.metal compiled
// as C++ (its kernels become plain functions), a thin adapter per kernel that
// fetches its bindings by index and sizes, and the registration of the
// program under the exact text the plug-in compiles. Only stand-in builds
// contain this file; it is linked as an object so that the registration
// always runs when the binary loads.
#include "kernels.metal"

#include <MetalStandIn/StandIn.hpp>
#include <cstdint>

#include "KernelSource.h"
#include "standin/KernelProgramCpp.h"

namespace ostrel {
namespace {

using MTL::StandIn::Bindings;
using MTL::StandIn::KernelEntry;

constexpr std::uint32_t bit(int index) { return std::uint32_t(1) << index; }

template <class Record>
const Record& record(const Bindings& b, NS::UInteger index) {
    return *static_cast<const Record*>(b.at(index, sizeof(Record)));
}

// The bytes a kernel addresses in a w x h image.
NS::UInteger imageBytes(int w, int h) {
    return (w > 0 && h > 0) ? NS::UInteger(w) * NS::UInteger(h) * 16u : 0u;
}

const float* input(const Bindings& b, NS::UInteger index, int w, int h) {
    return static_cast<const float*>(b.at(index, imageBytes(w, h)));
}

float* output(const Bindings& b, NS::UInteger index, int w, int h) {
    return static_cast<float*>(b.mutableAt(index, imageBytes(w, h)));
}

void mainThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const CRTParams& p = record<CRTParams>(b, kMainParams);
    OstrelCRTMain(p, input(b, kMainSource, p.width, p.height),
                  output(b, kMainOutput, p.width, p.height),
                  static_cast<const float*>(b.at(kMainAvgLuma, 4 * sizeof(float))), uint2(x, y));
}

void extractThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const CRTParams& p = record<CRTParams>(b, kExtractParams);
    const BlurParams& bp = record<BlurParams>(b, kExtractLevel);
    GlowExtract(p, input(b, kExtractBase, p.width, p.height),
                output(b, kExtractOut, bp.width, bp.height), bp, uint2(x, y));
}

void blurHThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const BlurParams& bp = record<BlurParams>(b, kBlurLevel);
    GlowBlurH(input(b, kBlurIn, bp.width, bp.height), output(b, kBlurOut, bp.width, bp.height), bp,
              uint2(x, y));
}

void blurVThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const BlurParams& bp = record<BlurParams>(b, kBlurLevel);
    GlowBlurV(input(b, kBlurIn, bp.width, bp.height), output(b, kBlurOut, bp.width, bp.height), bp,
              uint2(x, y));
}

void downThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const BlurParams& bp = record<BlurParams>(b, kDownLevel);
    const BlurParams& bpIn = record<BlurParams>(b, kDownInLevel);
    GlowDown(input(b, kDownIn, bpIn.width, bpIn.height), output(b, kDownOut, bp.width, bp.height),
             bp, bpIn, uint2(x, y));
}

void compositeThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const CRTParams& p = record<CRTParams>(b, kCompositeParams);
    const BlurParams& b1 = record<BlurParams>(b, kCompositeB1);
    const BlurParams& b2 = record<BlurParams>(b, kCompositeB2);
    const BlurParams& b3 = record<BlurParams>(b, kCompositeB3);
    GlowComposite(p, input(b, kCompositeSource, p.width, p.height),
                  input(b, kCompositeBase, p.width, p.height),
                  input(b, kCompositeL1, b1.width, b1.height),
                  input(b, kCompositeL2, b2.width, b2.height),
                  input(b, kCompositeL3, b3.width, b3.height), b1, b2, b3,
                  output(b, kCompositeOutput, p.width, p.height), uint2(x, y));
}

void cameraThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const CRTParams& p = record<CRTParams>(b, kCameraParams);
    const MipSizes& ms = record<MipSizes>(b, kCameraMips);
    CameraPass(p, input(b, kCameraSource, p.width, p.height), input(b, kCameraL0, ms.w0, ms.h0),
               input(b, kCameraL1, ms.w1, ms.h1), input(b, kCameraL2, ms.w2, ms.h2),
               input(b, kCameraL3, ms.w3, ms.h3), input(b, kCameraL4, ms.w4, ms.h4),
               input(b, kCameraL5, ms.w5, ms.h5), ms, output(b, kCameraOutput, p.width, p.height),
               uint2(x, y));
}

void avgLumaThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const BlurParams& bp = record<BlurParams>(b, kLumaLevel);
    AvgLuma(input(b, kLumaIn, bp.width, bp.height), output(b, kLumaOut, 1, 1), bp, uint2(x, y));
}

// In kKernelNames order, each with the indices its kernel reads.
const KernelEntry kEntries[] = {
    {"OstrelCRTMain", &mainThread,
     bit(kMainSource) | bit(kMainOutput) | bit(kMainParams) | bit(kMainAvgLuma)},
    {"GlowExtract", &extractThread,
     bit(kExtractBase) | bit(kExtractOut) | bit(kExtractLevel) | bit(kExtractParams)},
    {"GlowBlurH", &blurHThread, bit(kBlurIn) | bit(kBlurOut) | bit(kBlurLevel)},
    {"GlowBlurV", &blurVThread, bit(kBlurIn) | bit(kBlurOut) | bit(kBlurLevel)},
    {"GlowDown", &downThread, bit(kDownIn) | bit(kDownOut) | bit(kDownLevel) | bit(kDownInLevel)},
    {"GlowComposite", &compositeThread,
     bit(kCompositeSource) | bit(kCompositeBase) | bit(kCompositeL1) | bit(kCompositeL2) |
         bit(kCompositeL3) | bit(kCompositeB1) | bit(kCompositeB2) | bit(kCompositeB3) |
         bit(kCompositeOutput) | bit(kCompositeParams)},
    {"CameraPass", &cameraThread,
     bit(kCameraSource) | bit(kCameraL0) | bit(kCameraL1) | bit(kCameraL2) | bit(kCameraL3) |
         bit(kCameraL4) | bit(kCameraL5) | bit(kCameraMips) | bit(kCameraOutput) |
         bit(kCameraParams)},
    {"AvgLuma", &avgLumaThread, bit(kLumaIn) | bit(kLumaOut) | bit(kLumaLevel)},
};

const MTL::StandIn::KernelProgram kProgram = {kKernelSource, kEntries,
                                              sizeof kEntries / sizeof kEntries[0]};

// What compiling the plug-in's text yields, while the binary holding it is
// loaded (a plug-in uninstalls it when it is unloaded).
const MTL::StandIn::KernelProgramRegistration s_Registration(kProgram);

}  // namespace

const MTL::StandIn::KernelProgram& standInKernelProgram() { return kProgram; }

}  // namespace ostrel
