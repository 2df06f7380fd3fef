// Renders from several threads at once on the Metal-shaped stand-in: the
// pipeline cache builds each queue's set exactly once however many renders
// race for it (the compile made slow so that they do), renders on one queue
// encode side by side, and every frame is the CPU's. Also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ParityTable.h"
#include "StandInRender.h"
#include "passTestSupport.h"

namespace ostrel::test {
namespace {

// Starts the callers together once all have arrived.
class StartLine {
public:
    explicit StartLine(int n) : waiting_(n) {}
    void arriveAndWait() {
        waiting_.fetch_sub(1);
        while (waiting_.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting_;
};

using Concurrency = StandInTest;

TEST_F(Concurrency, RacingRendersBuildEachQueuesPipelinesOnce) {
    constexpr int kQueues = 3;
    constexpr int kThreadsPerQueue = 3;
    MTL::StandIn::setCompileDelay(std::chrono::milliseconds(40));
    std::vector<MTL::CommandQueue*> queues;
    for (int q = 0; q < kQueues; ++q) queues.push_back(device->newCommandQueue());

    const CRTParams p = passtest::graphRecord(13, 7, true, true);
    const std::vector<float> source = paritySource(13, 7);
    const std::vector<float> expected = renderCpu(p, source);
    std::vector<std::vector<float>> outputs(kQueues * kThreadsPerQueue);
    StartLine start(kQueues * kThreadsPerQueue);
    std::vector<std::thread> threads;
    for (int i = 0; i < kQueues * kThreadsPerQueue; ++i)
        threads.emplace_back([&, i] {
            MTL::CommandQueue* q = queues[std::size_t(i % kQueues)];
            SharedBuffer src(device, source);
            SharedBuffer dst(device, std::vector<float>(frameFloats(p), kUnwritten));
            start.arriveAndWait();
            RunMetalKernel(q, p, src.data(), dst.data());
            MTL::StandIn::waitUntilIdle(q);
            outputs[std::size_t(i)] = dst.floats();
        });
    for (std::thread& t : threads) t.join();

    const MTL::StandIn::Counters n = MTL::StandIn::counters();
    EXPECT_EQ(n.sourceCompiles, std::uint64_t(kQueues));
    EXPECT_EQ(n.pipelineBuilds, std::uint64_t(kQueues) * 8u);
    EXPECT_EQ(n.commandBuffersCommitted, std::uint64_t(kQueues * kThreadsPerQueue));
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(firstDifference(expected, outputs[i], p.width), "") << "render " << i;
    for (MTL::CommandQueue* q : queues) q->release();
}

// Different records rendered at the same time on one queue do not mix.
TEST_F(Concurrency, RendersOnOneQueueKeepTheirOwnBuffersAndRecords) {
    constexpr int kRenders = 6;
    std::vector<CRTParams> records;
    for (int i = 0; i < kRenders; ++i) {
        CRTParams p = passtest::graphRecord(9 + i, 5 + i % 3, i % 2 == 0, i % 3 != 0);
        p.seed = i;
        p.noiseAmt = 0.5f;
        records.push_back(p);
    }
    std::vector<std::vector<float>> outputs(kRenders);
    StartLine start(kRenders);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRenders; ++i)
        threads.emplace_back([&, i] {
            const CRTParams& p = records[std::size_t(i)];
            SharedBuffer src(device, paritySource(p.width, p.height));
            SharedBuffer dst(device, std::vector<float>(frameFloats(p), kUnwritten));
            start.arriveAndWait();
            RunMetalKernel(queue, p, src.data(), dst.data());
            MTL::StandIn::waitUntilIdle(queue);
            outputs[std::size_t(i)] = dst.floats();
        });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kRenders; ++i) {
        const CRTParams& p = records[std::size_t(i)];
        EXPECT_EQ(firstDifference(renderCpu(p, paritySource(p.width, p.height)), outputs[std::size_t(i)],
                                  p.width),
                  "")
            << "render " << i;
    }
}

}  // namespace
}  // namespace ostrel::test
