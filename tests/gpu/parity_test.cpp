// The kernels on the Metal-shaped stand-in and every SIMD path of the CPU
// renderer against the scalar CPU reference, bit for bit, over the parity
// table: all are compiled from the same shared maths by the same compiler
// with the same floating-point flags, so any difference is a fault of the
// pass graph, a binding, a kernel or a lane operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ParityTable.h"
#include "cpu/CpuPaths.h"
#include "StandInRender.h"

namespace ostrel::test {
namespace {

using GpuParity = StandInTest;

TEST_F(GpuParity, EveryFrameOfTheTableMatchesTheCpuRendererBitForBit) {
    const std::vector<ParityFrame>& table = parityTable();
    // The defaults, 20 looks and the variations, on each frame size.
    EXPECT_GE(table.size(), 80u * paritySizes().size());
    RecordProperty("frames", int(table.size()));
    const FrameRenderer gpu = [this](const CRTParams& p, const float* source, float* out) {
        const std::vector<float> frame =
            renderGpu(p, std::vector<float>(source, source + frameFloats(p)));
        std::copy(frame.begin(), frame.end(), out);
    };
    const FrameRenderer scalar = [](const CRTParams& p, const float* source, float* out) {
        renderFrameCPU(p, source, out, CpuPath::Scalar);
    };
    for (const FrameRenderer& reference : {FrameRenderer(scalar), FrameRenderer(&OstrelCRT_RenderCPU)}) {
        const std::vector<std::string> failures = parityFailures(reference, gpu);
        for (std::size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
        EXPECT_EQ(failures.size(), 0u) << "of " << table.size() << " frames";
    }
}

TEST(CpuParity, EveryCpuPathMatchesTheScalarReferenceBitForBit) {
    const FrameRenderer scalar = [](const CRTParams& p, const float* source, float* out) {
        renderFrameCPU(p, source, out, CpuPath::Scalar);
    };
    for (CpuPath path : kCpuPaths) {
        if (path == CpuPath::Scalar || !cpuPathAvailable(path)) continue;
        const FrameRenderer simd = [path](const CRTParams& p, const float* source, float* out) {
            renderFrameCPU(p, source, out, path);
        };
        const std::vector<std::string> failures = parityFailures(scalar, simd);
        for (std::size_t i = 0; i < failures.size() && i < 20; ++i)
            ADD_FAILURE() << cpuPathName(path) << ": " << failures[i];
        EXPECT_EQ(failures.size(), 0u) << cpuPathName(path) << ", of " << parityTable().size();
    }
}

// The table covers what it claims: all four pass graphs, and every kind of
// record field a kernel branches on takes more than one value.
TEST(ParityTableCoverage, PicksEveryPassGraphAndBranch) {
    bool graphs[2][2] = {};
    std::set<int> ssaa, mbSamples, edgeModes, overlays, transIn, masks, frames;
    for (const ParityFrame& f : parityTable()) {
        const CRTParams& p = f.record;
        graphs[p.glowIntensity > 1e-4f][p.cameraActive != 0] = true;
        ssaa.insert(p.ssaa);
        if (p.cameraActive) {
            mbSamples.insert(p.mbSamples);
            edgeModes.insert(p.edgeMode);
        }
        overlays.insert(p.overlay);
        transIn.insert(p.transIn);
        masks.insert(p.maskType);
        frames.insert(p.frame);
    }
    for (bool glow : {false, true})
        for (bool camera : {false, true}) EXPECT_TRUE(graphs[glow][camera]) << glow << camera;
    EXPECT_EQ(ssaa, (std::set<int>{-1, 0, 1, 2, 3}));
    EXPECT_TRUE(mbSamples.count(0) && mbSamples.count(1) && mbSamples.count(2) && mbSamples.count(5));
    EXPECT_EQ(edgeModes, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(overlays.size(), 11u);
    EXPECT_EQ(transIn.size(), 11u);
    EXPECT_TRUE(masks.count(0) && masks.count(1) && masks.count(2) && masks.count(5));
    EXPECT_TRUE(frames.count(0) && frames.count(-1) && frames.count(2147483647));
}

}  // namespace
}  // namespace ostrel::test
