// The kernels on the Metal-shaped stand-in against the CPU renderer, bit
// for bit, over the parity table: both are compiled from the same shared
// maths by the same compiler with the same floating-point flags, so any
// difference is a fault of the pass graph, a binding or a kernel.
#include <gtest/gtest.h>

#include <set>

#include "ParityTable.h"
#include "StandInRender.h"

namespace ostrel::test {
namespace {

using GpuParity = StandInTest;

TEST_F(GpuParity, EveryFrameOfTheTableMatchesTheCpuRendererBitForBit) {
    const std::vector<ParityFrame>& table = parityTable();
    // The defaults, 20 looks and the variations, on each frame size.
    EXPECT_GE(table.size(), 80u * paritySizes().size());
    int failures = 0;
    for (const ParityFrame& f : table) {
        const std::vector<float> cpu = renderCpu(f.record, f.source);
        const std::vector<float> gpu = renderGpu(f.record, f.source);
        const std::string diff = firstDifference(cpu, gpu, f.record.width);
        if (!diff.empty() && ++failures <= 20) ADD_FAILURE() << f.name << ": " << diff;
    }
    EXPECT_EQ(failures, 0) << "of " << table.size() << " frames";
    RecordProperty("frames", int(table.size()));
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
