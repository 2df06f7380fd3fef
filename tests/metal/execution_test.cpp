// Running committed work: queue order, dispatch order, threadgroups over the
// pool, completion handlers, paused queues and queue addresses.
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "TestProgram.h"

namespace standin_test {
namespace {

using MTL::StandIn::liveObjects;
using MTL::StandIn::ObjectKind;

// Commits work to queues and checks what ran, in which order and on which threads. commitStep is
// the usual path: it encodes one "Step" dispatch, commits it and hands back the command buffer,
// and since each "Step" appends a digit, value records the order of execution. Results are read
// after waitUntilCompleted or waitUntilIdle, or while a paused queue keeps the work from starting.
// Pausing also fixes orders that would otherwise depend on timing. The destructor lifts faults and
// drains the queue before it releases what the work uses.
class Execution : public StandInTest {
protected:
    Execution() : step(newPipeline("Step")), value(newShared(4)) {}
    ~Execution() override {
        // Some tests leave a pool size of 3 or 4 behind; this replaces it before the next test.
        MTL::StandIn::setThreadPoolSize(0);
        // The work still queued uses the fixture's buffers.
        MTL::StandIn::resetFaults();
        // Relies on resetFaults having resumed the queue: a test that ended early may leave it
        // paused with work, and waiting on it then would abort.
        MTL::StandIn::waitUntilIdle(queue);
        value->release();
        step->release();
    }

    // A committed command buffer whose one dispatch appends `tag` to value.
    MTL::CommandBuffer* commitStep(std::uint32_t tag, MTL::CommandQueue* on = nullptr) {
        // A null `on` means the fixture's queue.
        MTL::CommandBuffer* cb = (on ? on : queue)->commandBuffer();
        MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
        e->setComputePipelineState(step);
        e->setBuffer(value, 0, 0);
        // The bytes are copied during the call, so the parameter may go out of scope before the
        // work runs.
        e->setBytes(&tag, sizeof tag, 1);
        e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1, 1, 1));
        e->endEncoding();
        cb->commit();
        // The caller does not own the result and must retain it to keep it beyond the current
        // autorelease pool.
        return cb;
    }

    std::uint32_t valueNow() const { return *static_cast<const std::uint32_t*>(value->contents()); }

    MTL::ComputePipelineState* step;
    MTL::Buffer* value;
};

TEST_F(Execution, CommandBuffersRunInCommitOrder) {
    for (std::uint32_t tag = 1; tag <= 6; ++tag) commitStep(tag);
    MTL::StandIn::waitUntilIdle(queue);
    // Six commits without a wait between them: 1, 12, 123 and so on up to 123456. A swapped, lost
    // or repeated buffer would change the digits.
    EXPECT_EQ(valueNow(), 123456u);
    EXPECT_EQ(MTL::StandIn::counters().commandBuffersCommitted, 6u);
}

TEST_F(Execution, StatusLabelAndQueue) {
    MTL::CommandBuffer* cb = queue->commandBuffer();
    EXPECT_EQ(cb->status(), MTL::CommandBufferStatusNotEnqueued);
    EXPECT_EQ(cb->label(), nullptr);
    cb->setLabel(str("OstrelCRT"));
    EXPECT_STREQ(cb->label()->utf8String(), "OstrelCRT");
    EXPECT_EQ(cb->commandQueue(), queue);
    EXPECT_EQ(cb->device(), device);
    MTL::CommandBufferStatus seen = MTL::CommandBufferStatusNotEnqueued;
    // Capturing seen by reference works because the wait below returns only after the handler has
    // run. The handler already finds the status at Completed, so the status is set first.
    cb->addCompletedHandler([&seen](MTL::CommandBuffer* done) { seen = done->status(); });
    cb->commit();
    cb->waitUntilCompleted();
    EXPECT_EQ(seen, MTL::CommandBufferStatusCompleted);
    EXPECT_EQ(cb->status(), MTL::CommandBufferStatusCompleted);
}

// What a handler captures goes with the handler, on the worker, before
// anyone waiting hears of the completion.
TEST_F(Execution, HandlersRunOnceOnAWorkerAfterTheWorkThenGo) {
    // Holds pointers to locals of the test, declared outside the inner block, so the record can
    // still be read once the object itself is gone.
    struct Capture {
        std::atomic<int>* runs;
        std::atomic<bool>* destroyed;
        std::thread::id* destroyedOn;
        ~Capture() {
            *destroyedOn = std::this_thread::get_id();
            destroyed->store(true);
        }
    };
    std::atomic<int> runs{0};
    std::atomic<bool> destroyed{false};
    std::thread::id ranOn, destroyedOn;
    std::uint32_t valueSeen = 0;
    {
        auto capture = std::make_shared<Capture>(Capture{&runs, &destroyed, &destroyedOn});
        MTL::CommandBuffer* cb = queue->commandBuffer();
        MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
        const std::uint32_t tag = 7;
        e->setComputePipelineState(step);
        e->setBuffer(value, 0, 0);
        e->setBytes(&tag, 4, 1);
        e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1, 1, 1));
        e->endEncoding();
        cb->addCompletedHandler([capture, &ranOn, &valueSeen, this](MTL::CommandBuffer*) {
            capture->runs->fetch_add(1);
            ranOn = std::this_thread::get_id();
            // Reading 7 here shows that the dispatch had finished before the handler was called.
            valueSeen = valueNow();
        });
        // Drops the test's own reference, so the handler holds the last one and the object goes
        // when the handler does.
        capture.reset();
        cb->commit();
        cb->waitUntilCompleted();
        EXPECT_TRUE(destroyed.load());
    }
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(valueSeen, 7u);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // destroyedOn keeps the thread of the latest destruction, so a match means the handler's
    // reference was dropped on the worker that ran it.
    EXPECT_EQ(destroyedOn, ranOn);
}

TEST_F(Execution, EveryHandlerRunsInTheOrderAdded) {
    std::vector<int> order;
    MTL::CommandBuffer* cb = queue->commandBuffer();
    // Nothing is encoded on this command buffer, yet its handlers still run on completion. The
    // vector is read only after the wait.
    for (int i = 0; i < 3; ++i) cb->addCompletedHandler([&order, i](MTL::CommandBuffer*) { order.push_back(i); });
    cb->commit();
    cb->waitUntilCompleted();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(Execution, APausedQueueRunsNothingUntilResumed) {
    // Paused before the commit, so the worker has no moment in which to start the work.
    MTL::StandIn::setQueuePaused(queue, true);
    MTL::CommandBuffer* cb = commitStep(5);
    // Not a timing claim: whatever the wait, a paused queue has run nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(valueNow(), 0u);
    EXPECT_EQ(cb->status(), MTL::CommandBufferStatusCommitted);
    MTL::StandIn::setQueuePaused(queue, false);
    cb->waitUntilCompleted();
    EXPECT_EQ(valueNow(), 5u);
}

TEST_F(Execution, ResettingFaultsResumesPausedQueues) {
    MTL::StandIn::setQueuePaused(queue, true);
    commitStep(3);
    // Resumes the queue without a setQueuePaused call; if it did not, the wait below would abort.
    MTL::StandIn::resetFaults();
    MTL::StandIn::waitUntilIdle(queue);
    EXPECT_EQ(valueNow(), 3u);
}

TEST_F(Execution, ACommittedCommandBufferKeepsItsQueueAlive) {
    // A baseline, since the fixture's own queue is alive and counted too.
    const std::size_t queues = liveObjects(ObjectKind::CommandQueue);
    MTL::CommandQueue* second = device->newCommandQueue();
    // Keeps the command buffer unfinished while the test gives up its reference to the queue.
    MTL::StandIn::setQueuePaused(second, true);
    MTL::CommandBuffer* cb = nullptr;
    {
        ScopedPool pool;
        // The retain carries the command buffer past the pool, which drops the autoreleased
        // reference at the end of the block.
        cb = commitStep(4, second)->retain();
    }
    second->release();
    EXPECT_EQ(liveObjects(ObjectKind::CommandQueue), queues + 1);
    // Reaches the queue through the command buffer, because the test no longer owns second.
    MTL::StandIn::setQueuePaused(cb->commandQueue(), false);
    cb->waitUntilCompleted();
    // Has to come before the last count: the command buffer holds the queue, so the queue goes
    // only with it.
    cb->release();
    EXPECT_EQ(valueNow(), 4u);
    // The worker let go before the waiter heard; the queue went with the
    // command buffer.
    EXPECT_EQ(liveObjects(ObjectKind::CommandQueue), queues);
}

TEST_F(Execution, QueuesRunSideBySide) {
    MTL::CommandQueue* other = device->newCommandQueue();
    MTL::StandIn::setQueuePaused(queue, true);
    MTL::Buffer* otherValue = newShared(4);
    {
        MTL::CommandBuffer* cb = other->commandBuffer();
        MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
        const std::uint32_t tag = 8;
        e->setComputePipelineState(step);
        e->setBuffer(otherValue, 0, 0);
        e->setBytes(&tag, 4, 1);
        e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1, 1, 1));
        e->endEncoding();
        // Committed first, to the paused queue: if queues shared one line of work, cb would be
        // stuck behind this and the wait below would not return.
        commitStep(1);
        cb->commit();
        cb->waitUntilCompleted();  // not held up by the paused queue
    }
    EXPECT_EQ(*static_cast<std::uint32_t*>(otherValue->contents()), 8u);
    EXPECT_EQ(valueNow(), 0u);
    // The step held back here finishes in the destructor's wait, which is why value is not checked
    // again.
    MTL::StandIn::setQueuePaused(queue, false);
    otherValue->release();
    other->release();
}

TEST_F(Execution, AReleasedQueuesAddressCanGoToAQueueOnAnotherDevice) {
    MTL::Device* other = MTL::StandIn::newDevice("other");
    MTL::StandIn::setQueueAddressReuse(true);
    MTL::CommandQueue* first = device->newCommandQueue();
    {
        // The command buffer holds a reference to its queue. The pool lets go of it here, so that
        // the release below really frees the queue and its address.
        ScopedPool pool;
        commitStep(2, first);
        MTL::StandIn::waitUntilIdle(first);
    }
    // Saved before the release so that first itself is not used afterwards.
    const void* address = first;
    first->release();
    MTL::CommandQueue* second = other->newCommandQueue();
    // Same address, different queue and device: a queue pointer alone does not tell two queues
    // apart over time.
    EXPECT_EQ(static_cast<const void*>(second), address);
    EXPECT_EQ(second->device(), other);
    MTL::StandIn::setQueueAddressReuse(false);
    second->release();
    other->release();
}

// "Mark" counts each grid position it runs and notes the thread: every
// position of every threadgroup runs once, those past the edge included.
TEST_F(Execution, EveryGridPositionRunsOnceOnThePoolsThreads) {
    MTL::StandIn::setThreadPoolSize(3);
    EXPECT_EQ(MTL::StandIn::threadPoolSize(), 3u);
    MTL::ComputePipelineState* mark = newPipeline("Mark");
    const std::uint32_t groupsX = 5, groupsY = 17, tw = 7;
    const std::uint32_t gridWidth = groupsX * tw, positions = gridWidth * groupsY;
    // 5 groups of 7 threads make rows of 35, and 35 x 17 = 595 positions take 4 bytes each, 2380
    // in all.
    MTL::Buffer* counts = newShared(positions * 4);
    MTL::Buffer* threads = newShared(positions * 4);
    MTL::CommandBuffer* cb = queue->commandBuffer();
    MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
    e->setComputePipelineState(mark);
    e->setBuffer(counts, 0, 0);
    e->setBytes(&gridWidth, 4, 1);
    e->setBuffer(threads, 0, 2);
    e->dispatchThreadgroups(MTL::Size(groupsX, groupsY, 1), MTL::Size(tw, 1, 1));
    e->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();

    const auto* c = static_cast<const std::uint32_t*>(counts->contents());
    const auto* t = static_cast<const std::uint32_t*>(threads->contents());
    std::set<std::uint32_t> ran;
    for (std::uint32_t p = 0; p < positions; ++p) {
        ASSERT_EQ(c[p], 1u) << "position " << p;
        ran.insert(t[p]);
        // A threadgroup runs whole on one thread.
        if (p % tw != 0) {
            // Each group is a run of 7 positions within one row, so positions 1 to 6 share a
            // thread with their left neighbour, while position 7 starts a new group that may run
            // elsewhere.
            EXPECT_EQ(t[p], t[p - 1]) << "position " << p;
        }
    }
    // An upper bound only: a thread may take several groups before another gets any.
    EXPECT_LE(ran.size(), 3u);
    EXPECT_EQ(ran.count(threadOrdinal()), 0u);  // never the committing thread
    threads->release();
    counts->release();
    mark->release();
}

// "Gather" holds each thread until `expected` are inside at once: only a
// pool of that many threads, each on its own threadgroup, lets them all in.
TEST_F(Execution, ADispatchSpreadsOverTheWholePool) {
    for (unsigned size : {1u, 4u}) {
        MTL::StandIn::setThreadPoolSize(size);
        // Without this, the threads counted in the one-thread round would still be in the room for
        // the round of four.
        resetGather();
        MTL::ComputePipelineState* gather = newPipeline("Gather");
        MTL::Buffer* met = newShared(size * 4);
        MTL::CommandBuffer* cb = queue->commandBuffer();
        MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
        e->setComputePipelineState(gather);
        e->setBytes(&size, 4, 0);
        e->setBuffer(met, 0, 1);
        // One thread per group, since a group stays on one thread: four threads in a single group
        // could never be inside together.
        e->dispatchThreadgroups(MTL::Size(size, 1, 1), MTL::Size(1, 1, 1));
        e->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
        // A pool that is too small shows up as a 0 once the kernel's wait runs out, not as a hang.
        for (unsigned x = 0; x < size; ++x)
            EXPECT_EQ(static_cast<const std::uint32_t*>(met->contents())[x], 1u) << size << " threads, " << x;
        met->release();
        gather->release();
    }
}

// One dispatch sees the writes of the one before: "Scale" twice in place.
TEST_F(Execution, DispatchesRunInEncodingOrderOverWholeGrids) {
    const ScaleParams doubling{33, 17, 2.0f};
    const ScaleParams plusHalf{33, 17, 1.5f};
    const NS::UInteger bytes = 33 * 17 * sizeof(float);
    MTL::Buffer* a = newShared(bytes);
    MTL::Buffer* b = device->newBuffer(bytes, MTL::ResourceStorageModePrivate);
    MTL::Buffer* out = newShared(bytes);
    auto* in = static_cast<float*>(a->contents());
    for (int i = 0; i < 33 * 17; ++i) in[i] = float(i);
    MTL::ComputePipelineState* scale = newPipeline("Scale");
    MTL::CommandBuffer* cb = queue->commandBuffer();
    MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
    e->setComputePipelineState(scale);
    e->setBuffer(a, 0, 0);
    e->setBuffer(b, 0, 1);
    e->setBytes(&doubling, sizeof doubling, 2);
    e->dispatchThreadgroups(MTL::Size(5, 17, 1), MTL::Size(7, 1, 1));  // 35 wide, 2 idle
    // Turns the first dispatch's output into the second one's input; the pipeline state carries
    // over.
    e->setBuffer(b, 0, 0);
    e->setBuffer(out, 0, 1);
    e->setBytes(&plusHalf, sizeof plusHalf, 2);
    // Two groups of 32 make 64 columns for a grid 33 wide, so columns 33 to 63 have nothing to
    // write.
    e->dispatchThreadgroups(MTL::Size(2, 17, 1), MTL::Size(32, 1, 1));
    e->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    const auto* result = static_cast<const float*>(out->contents());
    // Exact comparison is fine: the largest value, 560 * 2 * 1.5 = 1680, and all smaller ones fit
    // a float without rounding.
    for (int i = 0; i < 33 * 17; ++i) ASSERT_EQ(result[i], float(i) * 2.0f * 1.5f) << i;
    scale->release();
    out->release();
    b->release();
    a->release();
}

TEST_F(Execution, NothingIsLeftOnceTheWorkIsDone) {
    const std::size_t buffers = liveObjects(ObjectKind::Buffer);
    const std::size_t commandBuffers = liveObjects(ObjectKind::CommandBuffer);
    const std::size_t encoders = liveObjects(ObjectKind::ComputeCommandEncoder);
    {
        ScopedPool pool;
        MTL::Buffer* held = newShared(4);
        MTL::CommandBuffer* cb = queue->commandBuffer();
        // Hands the buffer to the handler, whose release on completion is the only one.
        cb->addCompletedHandler([held](MTL::CommandBuffer*) { held->release(); });
        cb->computeCommandEncoder()->endEncoding();
        cb->commit();
    }
    // Waits on the queue because the test's claim to cb ended with the pool. The counts are read
    // only after both the pool and the worker have let go.
    MTL::StandIn::waitUntilIdle(queue);
    EXPECT_EQ(liveObjects(ObjectKind::Buffer), buffers);
    EXPECT_EQ(liveObjects(ObjectKind::CommandBuffer), commandBuffers);
    EXPECT_EQ(liveObjects(ObjectKind::ComputeCommandEncoder), encoders);
}

TEST_F(Execution, AnEmptyGridRunsNothing) {
    MTL::CommandBuffer* cb = queue->commandBuffer();
    MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
    e->setComputePipelineState(step);
    e->setBuffer(value, 0, 0);
    const std::uint32_t tag = 1;
    e->setBytes(&tag, 4, 1);
    // 0 groups of 32 threads make no threads at all. The command buffer still completes, and a
    // single run would have left 1 in value.
    e->dispatchThreadgroups(MTL::Size(0, 1, 1), MTL::Size(32, 1, 1));
    e->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    EXPECT_EQ(valueNow(), 0u);
}

TEST(ExecutionDeathTest, WaitingOnAPausedQueueWithWorkWouldNeverReturn) {
    MTL::Device* device = MTL::CreateSystemDefaultDevice();
    MTL::CommandQueue* queue = device->newCommandQueue();
    // The pause and the commit happen only in the child process, so the parent releases an idle
    // queue that was never paused.
    EXPECT_DEATH(
        {
            MTL::StandIn::setQueuePaused(queue, true);
            queue->commandBuffer()->commit();
            MTL::StandIn::waitUntilIdle(queue);
        },
        "waiting for a paused queue");
    queue->release();
    device->release();
}

}  // namespace
}  // namespace standin_test
