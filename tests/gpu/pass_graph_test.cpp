// The GPU pass graph on the Metal-shaped stand-in: the dispatches and
// intermediate buffers of each graph, threadgroups that do and do not fit a
// row, the renders that are declined or abandoned (nothing committed,
// everything released, the output untouched), and a queue that runs late.
#include <gtest/gtest.h>

#include <string>

#include "ParityTable.h"
#include "StandInRender.h"
#include "passTestSupport.h"

namespace ostrel::test {
namespace {

using MTL::StandIn::ObjectKind;

class PassGraph : public StandInTest {
protected:
    // The shared buffers a test makes count as buffers too.
    std::size_t liveBuffers() const { return MTL::StandIn::liveObjects(ObjectKind::Buffer); }
};

TEST_F(PassGraph, EachGraphDispatchesItsPassesWithItsBuffersAndMatchesTheCpu) {
    struct Case {
        bool glow, camera;
        std::uint64_t dispatches, buffers;
    };
    for (const Case& c : {Case{false, false, 1, 0}, Case{true, false, 11, 7}, Case{false, true, 7, 6},
                          Case{true, true, 17, 13}}) {
        SCOPED_TRACE(std::to_string(c.glow) + " " + std::to_string(c.camera));
        const CRTParams p = passtest::graphRecord(33, 17, c.glow, c.camera);
        const std::vector<float> source = paritySource(33, 17);
        SharedBuffer src(device, source);
        SharedBuffer dst(device, std::vector<float>(frameFloats(p), kUnwritten));
        const std::size_t before = liveBuffers();
        MTL::StandIn::resetCounters();
        RunMetalKernel(queue, p, src.data(), dst.data());
        MTL::StandIn::waitUntilIdle(queue);
        const MTL::StandIn::Counters n = MTL::StandIn::counters();
        EXPECT_EQ(n.dispatches, c.dispatches);
        EXPECT_EQ(n.buffersCreated, c.buffers);
        EXPECT_EQ(n.commandBuffersCommitted, 1u);
        EXPECT_EQ(liveBuffers(), before) << "intermediate buffers outlive the frame";
        EXPECT_EQ(firstDifference(renderCpu(p, source), dst.floats(), p.width), "");
    }
}

TEST_F(PassGraph, GlowAtExactlyTheThresholdCountsAsOff) {
    CRTParams p = passtest::graphRecord(9, 5, true, false);
    p.glowIntensity = 1e-4f;
    p.applyMixInMain = 1;
    renderGpu(p, paritySource(9, 5));
    EXPECT_EQ(MTL::StandIn::counters().dispatches, 1u);
    EXPECT_EQ(MTL::StandIn::counters().buffersCreated, 2u);  // the test's two
}

// One threadgroup is a run of the pipeline's width along a row; the threads
// past a row's end write nothing, not even past the end of the output.
TEST_F(PassGraph, ThreadgroupsThatDoAndDoNotFitARowGiveTheCpuImage) {
    for (NS::UInteger tew : {NS::UInteger(7), NS::UInteger(32)}) {
        MTL::Device* other = MTL::StandIn::newDevice("execution width");
        MTL::StandIn::setThreadExecutionWidth(other, tew);
        MTL::CommandQueue* q = other->newCommandQueue();
        for (int w : {int(tew), int(tew) * 2, int(tew) + 1, 3}) {
            SCOPED_TRACE(std::to_string(tew) + " " + std::to_string(w));
            const CRTParams p = passtest::graphRecord(w, 5, true, true);
            const std::vector<float> source = paritySource(w, 5);
            const std::size_t tail = 64;
            std::vector<float> gpu = renderGpu(p, source, q, tail);
            for (std::size_t i = frameFloats(p); i < gpu.size(); ++i)
                ASSERT_EQ(gpu[i], kUnwritten) << "written past the frame at float " << i;
            gpu.resize(frameFloats(p));
            EXPECT_EQ(firstDifference(renderCpu(p, source), gpu, w), "");
        }
        MTL::StandIn::waitUntilIdle(q);
        q->release();
        other->release();
    }
}

// Renders that cannot run return before anything is made: no pipeline, no
// command buffer, no buffer; the output keeps what it held.
TEST_F(PassGraph, DeclinedRendersCreateNothingAndLeaveTheOutput) {
    const CRTParams frame = passtest::graphRecord(6, 4, true, true);
    SharedBuffer src(device, paritySource(6, 4));
    SharedBuffer dst(device, std::vector<float>(frameFloats(frame), kUnwritten));
    SharedBuffer shortBuffer(device, std::vector<float>(frameFloats(frame) - 4, kUnwritten));
    struct Case {
        const char* what;
        CRTParams p;
        void* queue;
        float* source;
        float* output;
        std::string stderrText;
    };
    CRTParams zeroWidth = frame, zeroHeight = frame, tooLarge = frame, largest = frame;
    zeroWidth.width = 0;
    zeroHeight.height = -3;
    tooLarge.width = 32768;
    tooLarge.height = 16385;  // 2^29 + 32768 pixels
    largest.width = 16384;
    largest.height = 32768;  // 2^29 pixels: allowed, but the buffers are short
    const Case cases[] = {
        {"no queue", frame, nullptr, src.data(), dst.data(), ""},
        {"no source", frame, queue, nullptr, dst.data(), ""},
        {"no output", frame, queue, src.data(), nullptr, ""},
        {"zero width", zeroWidth, queue, src.data(), dst.data(), ""},
        {"negative height", zeroHeight, queue, src.data(), dst.data(), ""},
        {"short source", frame, queue, shortBuffer.data(), dst.data(), ""},
        {"short output", frame, queue, src.data(), shortBuffer.data(), ""},
        {"2^29 pixels with short buffers", largest, queue, src.data(), dst.data(), ""},
        {"more than 2^29 pixels", tooLarge, queue, src.data(), dst.data(),
         "OstrelCRT: a 32768 x 16385 frame is too large for the GPU\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MTL::StandIn::resetCounters();
        const std::size_t states = MTL::StandIn::liveObjects(ObjectKind::ComputePipelineState);
        testing::internal::CaptureStderr();
        RunMetalKernel(c.queue, c.p, c.source, c.output);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        MTL::StandIn::waitUntilIdle(queue);
        const MTL::StandIn::Counters n = MTL::StandIn::counters();
        EXPECT_EQ(n.sourceCompiles + n.metallibLoads + n.pipelineBuilds, 0u);
        EXPECT_EQ(n.buffersCreated + n.commandBuffersCommitted + n.dispatches, 0u);
        EXPECT_EQ(MTL::StandIn::liveObjects(ObjectKind::ComputePipelineState), states);
        for (float v : dst.floats()) ASSERT_EQ(v, kUnwritten);
    }
}

// GPU memory running out at any of the thirteen intermediate buffers: the
// frame is abandoned with a line on standard error, nothing is committed,
// the buffers made so far are released, and the next render succeeds.
TEST_F(PassGraph, ABufferThatCannotBeMadeAbandonsTheFrame) {
    const CRTParams p = passtest::graphRecord(7, 5, true, true);
    const std::vector<float> source = paritySource(7, 5);
    SharedBuffer src(device, source);
    SharedBuffer dst(device, std::vector<float>(frameFloats(p), kUnwritten));
    RunMetalKernel(queue, p, src.data(), dst.data());  // the pipelines, built beforehand
    MTL::StandIn::waitUntilIdle(queue);
    SharedBuffer fresh(device, std::vector<float>(frameFloats(p), kUnwritten));
    const std::size_t before = liveBuffers();
    // In the order they are made: base; glow levels 1 to 3, each with its
    // scratch; screen; camera levels 1 to 5.
    const char* const sizes[13] = {"7 x 5", "4 x 3", "4 x 3", "2 x 2", "2 x 2", "1 x 1", "1 x 1",
                                   "7 x 5", "4 x 3", "2 x 2", "1 x 1", "1 x 1", "1 x 1"};
    for (std::uint64_t k = 1; k <= 13; ++k) {
        SCOPED_TRACE(k);
        MTL::StandIn::resetCounters();
        MTL::StandIn::setBufferFailureAt(k);
        testing::internal::CaptureStderr();
        RunMetalKernel(queue, p, src.data(), fresh.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("OstrelCRT: no GPU memory for a ") + sizes[k - 1] + " intermediate image\n");
        MTL::StandIn::waitUntilIdle(queue);
        EXPECT_EQ(MTL::StandIn::counters().commandBuffersCommitted, 0u);
        EXPECT_EQ(MTL::StandIn::counters().buffersCreated, k);
        EXPECT_EQ(liveBuffers(), before);
        for (float v : fresh.floats()) ASSERT_EQ(v, kUnwritten);
    }
    MTL::StandIn::setBufferFailureAt(0);
    RunMetalKernel(queue, p, src.data(), fresh.data());
    MTL::StandIn::waitUntilIdle(queue);
    EXPECT_EQ(firstDifference(renderCpu(p, source), fresh.floats(), p.width), "");
}

// The call returns without waiting: while the queue is held nothing is
// written and the intermediate buffers stay alive; once it runs, the frame
// is the CPU's and they are gone.
TEST_F(PassGraph, APausedQueueFinishesTheFrameWhenItRuns) {
    const CRTParams p = passtest::graphRecord(11, 6, true, true);
    const std::vector<float> source = paritySource(11, 6);
    SharedBuffer src(device, source);
    SharedBuffer dst(device, std::vector<float>(frameFloats(p), kUnwritten));
    const std::size_t before = liveBuffers();
    MTL::StandIn::setQueuePaused(queue, true);
    RunMetalKernel(queue, p, src.data(), dst.data());
    EXPECT_EQ(liveBuffers(), before + 13);
    for (float v : dst.floats()) ASSERT_EQ(v, kUnwritten);
    MTL::StandIn::setQueuePaused(queue, false);
    MTL::StandIn::waitUntilIdle(queue);
    EXPECT_EQ(liveBuffers(), before);
    EXPECT_EQ(firstDifference(renderCpu(p, source), dst.floats(), p.width), "");
}

}  // namespace
}  // namespace ostrel::test
