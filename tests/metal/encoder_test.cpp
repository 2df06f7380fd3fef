// Compute encoders: persistent bindings, setBytes copies, and the
// programming errors they catch at encoding or at execution.
#include <vector>

#include "TestProgram.h"

namespace standin_test {
namespace {

// Encodes work for the "Step" and "Probe" kernels, checking both what correct encoding computes
// and which misuse aborts. runProbe takes one request from binding to completion, so an error
// raised while the kernel runs surfaces inside the call. EXPECT_DEATH runs its statement in a
// child process, so an abort leaves the parent's queue, pipelines and buffers as they were and one
// encoder can serve several checks. Whatever the parent itself opened must still be ended and
// released there.
class Encoders : public StandInTest {
protected:
    // The base fixture is constructed first, so device and queue exist by the time newPipeline and
    // newShared use them.
    Encoders() : step(newPipeline("Step")), probe(newPipeline("Probe")), value(newShared(4)) {}
    ~Encoders() override {
        // The work still queued uses the fixture's buffers.
        MTL::StandIn::resetFaults();
        // Has to follow resetFaults, which resumes paused queues: waiting on a paused queue that
        // still holds work aborts.
        MTL::StandIn::waitUntilIdle(queue);
        value->release();
        probe->release();
        step->release();
    }

    // Reads shared storage directly, so the number is settled only once the command buffers
    // writing it have completed.
    std::uint32_t valueNow() const { return *static_cast<const std::uint32_t*>(value->contents()); }

    void dispatchOne(MTL::ComputeCommandEncoder* e) {
        e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1, 1, 1));
    }

    // One "Probe" dispatch asking for `p` of a `length`-byte buffer bound at
    // `offset`, run to completion.
    void runProbe(const ProbeParams& p, NS::UInteger length, NS::UInteger offset) {
        MTL::Buffer* b = newShared(length);
        MTL::CommandBuffer* cb = queue->commandBuffer();
        MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
        e->setComputePipelineState(probe);
        e->setBuffer(b, offset, 0);
        e->setBytes(&p, sizeof p, 1);
        dispatchOne(e);
        e->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
        // Released only after the wait, since a buffer that goes before its command buffer runs
        // aborts the process.
        b->release();
    }

    MTL::ComputePipelineState* step;
    MTL::ComputePipelineState* probe;
    MTL::Buffer* value;
};

// "Step" makes v * 10 + tag: the value spells out the tags each dispatch saw.
TEST_F(Encoders, BindingsPersistAndSetBytesCopiesAtTheCall) {
    MTL::CommandBuffer* cb = queue->commandBuffer();
    MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
    e->setComputePipelineState(step);
    e->setBuffer(value, 0, 0);
    std::uint32_t tag = 1;
    e->setBytes(&tag, sizeof tag, 1);
    tag = 9;  // changed after the call: the dispatches see 1
    dispatchOne(e);
    dispatchOne(e);  // everything kept
    tag = 2;
    e->setBytes(&tag, sizeof tag, 1);
    dispatchOne(e);
    e->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    // The value goes 0 * 10 + 1 = 1, then 1 * 10 + 1 = 11, then 11 * 10 + 2 = 112. A digit 9 would
    // mean the encoder had kept the pointer instead of the bytes.
    EXPECT_EQ(valueNow(), 112u);
    EXPECT_EQ(MTL::StandIn::counters().dispatches, 3u);
}

// Has no EXPECT because a bounds error aborts the process: getting to the end is the pass. The
// reads and writes here take the whole binding, and ReadsBeyondABindingAbort asks for one byte
// more.
TEST_F(Encoders, KernelsReadEveryByteTheyAreGiven) {
    // 64 bytes bound at offset 16 leave 48.
    runProbe({0, 48, 0}, 64, 16);
    runProbe({0, 48, 1}, 64, 16);
    // An offset equal to the length is accepted and leaves 0 bytes to measure.
    runProbe({0, 0, 2}, 64, 64);
    // Index 1 is the setBytes copy of ProbeParams itself, three uint32 or 12 bytes.
    runProbe({1, sizeof(ProbeParams), 0}, 4, 0);
}

using EncodersDeathTest = Encoders;

TEST_F(EncodersDeathTest, ReadsBeyondABindingAbort) {
    EXPECT_DEATH(runProbe({0, 49, 0}, 64, 16), "kernel Probe reads 49 bytes at buffer index 0, which holds 48");
    EXPECT_DEATH(runProbe({0, 49, 1}, 64, 16), "kernel Probe writes 49 bytes at buffer index 0, which holds 48");
    EXPECT_DEATH(runProbe({1, 13, 0}, 64, 0), "kernel Probe reads 13 bytes at buffer index 1, which holds 12");
}

TEST_F(EncodersDeathTest, KernelsReachOnlyWhatTheyDeclare) {
    // Asks for zero bytes, so no size check could fail: the undeclared index alone is the error.
    EXPECT_DEATH(runProbe({2, 0, 0}, 64, 0), "kernel Probe reads buffer index 2, which it does not declare");
    EXPECT_DEATH(runProbe({31, 0, 2}, 64, 0), "kernel Probe measures buffer index 31, which it does not declare");
    // Four bytes would fit in the 12 that are bound; what is refused is write access to setBytes
    // data.
    EXPECT_DEATH(runProbe({1, 4, 1}, 64, 0), "kernel Probe writes buffer index 1, which holds setBytes data");
}

TEST_F(EncodersDeathTest, EveryIndexAKernelReadsMustBeBound) {
    // Binding index 3 in the first block does not help index 4, and in the second a null buffer
    // undoes an earlier binding. Neither block commits, so the abort comes from
    // dispatchThreadgroups and not from running the work.
    MTL::ComputePipelineState* needsFour = newPipeline("NeedsFour");
    EXPECT_DEATH(
        {
            MTL::ComputeCommandEncoder* e = queue->commandBuffer()->computeCommandEncoder();
            e->setComputePipelineState(needsFour);
            e->setBuffer(value, 0, 0);
            e->setBuffer(value, 0, 3);
            dispatchOne(e);
        },
        "kernel NeedsFour reads buffer index 4, which is not bound");
    EXPECT_DEATH(
        {
            MTL::ComputeCommandEncoder* e = queue->commandBuffer()->computeCommandEncoder();
            e->setComputePipelineState(needsFour);
            e->setBuffer(value, 0, 0);
            e->setBuffer(value, 0, 4);
            e->setBuffer(nullptr, 0, 4);  // unbinds
            dispatchOne(e);
        },
        "kernel NeedsFour reads buffer index 4, which is not bound");
    needsFour->release();
}

TEST_F(EncodersDeathTest, NothingIsEncodedAfterEndEncoding) {
    const std::uint32_t tag = 1;
    const struct {
        const char* call;
        // The lambdas capture nothing and so convert to plain function pointers; the shared
        // signature hands each one every argument, used or not.
        void (*encode)(MTL::ComputeCommandEncoder*, MTL::ComputePipelineState*, MTL::Buffer*, const std::uint32_t*);
    } cases[] = {
        {"setComputePipelineState", [](auto* e, auto* p, auto*, auto*) { e->setComputePipelineState(p); }},
        {"setBuffer", [](auto* e, auto*, auto* b, auto*) { e->setBuffer(b, 0, 0); }},
        {"setBytes", [](auto* e, auto*, auto*, auto* t) { e->setBytes(t, 4, 1); }},
        {"dispatchThreadgroups",
         [](auto* e, auto*, auto*, auto*) { e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1, 1, 1)); }},
        {"endEncoding", [](auto* e, auto*, auto*, auto*) { e->endEncoding(); }},
    };
    // The pipeline state and both bindings are set before endEncoding, so the ended encoder is the
    // only thing wrong with each call, and the message has to name that call.
    for (const auto& c : cases)
        EXPECT_DEATH(
            {
                MTL::ComputeCommandEncoder* e = queue->commandBuffer()->computeCommandEncoder();
                e->setComputePipelineState(step);
                e->setBuffer(value, 0, 0);
                e->setBytes(&tag, 4, 1);
                e->endEncoding();
                c.encode(e, step, value, &tag);
            },
            std::string(c.call) + " on a compute encoder after endEncoding")
            << c.call;
}

TEST_F(EncodersDeathTest, CommittingNeedsTheEncoderEnded) {
    // Opening an encoder is enough to block the commit, even with nothing encoded; the label shows
    // up in the message.
    EXPECT_DEATH(
        {
            MTL::CommandBuffer* cb = queue->commandBuffer();
            cb->setLabel(str("OstrelCRT"));
            cb->computeCommandEncoder();
            cb->commit();
        },
        "command buffer OstrelCRT was committed before its encoder ended encoding");
    // A command buffer has one open encoder at a time, so the second request aborts before any
    // commit.
    EXPECT_DEATH(
        {
            MTL::CommandBuffer* cb = queue->commandBuffer();
            cb->computeCommandEncoder();
            cb->computeCommandEncoder();
        },
        "before the previous one ended encoding");
}

TEST_F(EncodersDeathTest, CommandBufferMisuse) {
    EXPECT_DEATH(
        {
            MTL::CommandBuffer* cb = queue->commandBuffer();
            cb->commit();
            cb->commit();
        },
        "committed twice");
    // The parentheses are escaped because the expected message is a regular expression.
    EXPECT_DEATH(
        {
            MTL::CommandBuffer* cb = queue->commandBuffer();
            cb->commit();
            cb->addCompletedHandler([](MTL::CommandBuffer*) {});
        },
        "completed handler was added to command buffer \\(unlabelled\\) after commit");
    EXPECT_DEATH(queue->commandBuffer()->waitUntilCompleted(), "never committed");
    // The inner pool drains at the end of the block and releases the encoder while it is still
    // open. Without that pool the encoder would live on in the fixture's pool and the statement
    // would end without an abort.
    EXPECT_DEATH(
        {
            ScopedPool pool;
            queue->commandBuffer()->computeCommandEncoder();
        },
        "a compute encoder was released without endEncoding");
}

TEST_F(EncodersDeathTest, SetBytesTakesAtMost4096Bytes) {
    std::vector<unsigned char> bytes(4097);
    MTL::ComputeCommandEncoder* e = queue->commandBuffer()->computeCommandEncoder();
    // Runs in the parent, showing that exactly 4096 bytes are accepted.
    e->setBytes(bytes.data(), 4096, 1);
    EXPECT_DEATH(e->setBytes(bytes.data(), 4097, 1), "setBytes of 4097 bytes at index 1; at most 4096");
    EXPECT_DEATH(e->setBytes(bytes.data(), 0, 1), "setBytes at index 1 without bytes");
    // Metal's buffer table has 31 entries, so 30 is the last index.
    EXPECT_DEATH(e->setBytes(bytes.data(), 4, 31), "setBytes at buffer index 31");
    // The aborts happened in child processes; here the encoder is still open and must be ended
    // before the fixture's pool releases it.
    e->endEncoding();
}

TEST_F(EncodersDeathTest, BindingsMustSuitTheQueuesDevice) {
    MTL::Device* other = MTL::StandIn::newDevice("other");
    MTL::Buffer* foreign = other->newBuffer(4, MTL::ResourceStorageModeShared);
    MTL::ComputePipelineState* foreignStep = newPipeline("Step", other);
    MTL::ComputeCommandEncoder* e = queue->commandBuffer()->computeCommandEncoder();
    EXPECT_DEATH(e->setBuffer(foreign, 0, 0), "buffer of another device");
    EXPECT_DEATH(e->setComputePipelineState(foreignStep), "pipeline state of kernel Step belongs to another device");
    EXPECT_DEATH(e->setBuffer(value, 5, 0), "offset 5 beyond the buffer's 4 bytes");
    // Must stay ahead of the setComputePipelineState below. The foreign pipeline state above was
    // set only in a child process, so this encoder still has none.
    EXPECT_DEATH(e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1, 1, 1)),
                 "dispatchThreadgroups before setComputePipelineState");
    e->setComputePipelineState(step);
    // One thread more than the 1024 a threadgroup may hold.
    EXPECT_DEATH(e->dispatchThreadgroups(MTL::Size(1, 1, 1), MTL::Size(1025, 1, 1)), "1025 x 1 threads");
    EXPECT_DEATH(e->dispatchThreadgroups(MTL::Size(1, 1, 2), MTL::Size(1, 1, 1)), "depth other than 1");
    e->endEncoding();
    foreignStep->release();
    foreign->release();
    other->release();
}

TEST_F(EncodersDeathTest, ABufferReleasedBeforeItsCommandBufferRanAborts) {
    // Pausing the queue makes the release certain to come before the work runs; otherwise the
    // worker could finish "Step" first and nothing would abort. The error surfaces after the
    // resume, while the statement waits for completion.
    EXPECT_DEATH(
        {
            MTL::StandIn::setQueuePaused(queue, true);
            MTL::Buffer* shortLived = newShared(4);
            const std::uint32_t tag = 1;
            MTL::CommandBuffer* cb = queue->commandBuffer();
            MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
            e->setComputePipelineState(step);
            e->setBuffer(shortLived, 0, 0);
            e->setBytes(&tag, 4, 1);
            dispatchOne(e);
            e->endEncoding();
            cb->commit();
            shortLived->release();
            MTL::StandIn::setQueuePaused(queue, false);
            cb->waitUntilCompleted();
        },
        "the buffer at index 0 of kernel Step was released before its command buffer ran");
}

}  // namespace
}  // namespace standin_test
