// Buffers: exact lengths, what new storage holds, allocation failures.
#include <cmath>
#include <cstring>

#include "TestProgram.h"

namespace standin_test {
namespace {

using Buffers = StandInTest;

// Allocates buffers of both storage modes on the fixture's device and checks their bytes, the
// refused lengths and the injected failures. Only the private-storage test needs the queue,
// because those bytes can be seen only after a kernel copies them into shared storage. The
// expected counter values rely on the fixture having reset the counters. Each buffer a test gets
// is its own to release.
TEST_F(Buffers, SharedStorageStartsZeroedAndIsTheCPUsToRead) {
    MTL::Buffer* b = newShared(13);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->length(), 13u);
    EXPECT_EQ(b->storageMode(), MTL::StorageModeShared);
    const auto* bytes = static_cast<const unsigned char*>(b->contents());
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(bytes[i], 0) << i;
    b->release();
}

// Private storage is the GPU's: the CPU sees no contents, and a kernel that
// reads what no pass wrote gets NaN. "Scale" copies it out to check.
TEST_F(Buffers, PrivateStorageHoldsQuietNaNsAndHasNoContents) {
    const ScaleParams p{5, 3, 1.0f};
    const NS::UInteger bytes = 5 * 3 * sizeof(float);
    MTL::Buffer* used = newShared(bytes);
    // Dirties a block of the same length before freeing it, so storage handed on to hidden would
    // show 0x11 bytes instead of NaN.
    std::memset(used->contents(), 0x11, bytes);
    used->release();
    MTL::Buffer* hidden = device->newBuffer(bytes, MTL::ResourceStorageModePrivate);
    MTL::Buffer* out = newShared(bytes);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->contents(), nullptr);
    EXPECT_EQ(hidden->length(), bytes);
    EXPECT_EQ(hidden->storageMode(), MTL::StorageModePrivate);

    MTL::ComputePipelineState* scale = newPipeline("Scale");
    MTL::CommandBuffer* cb = queue->commandBuffer();
    MTL::ComputeCommandEncoder* e = cb->computeCommandEncoder();
    e->setComputePipelineState(scale);
    e->setBuffer(hidden, 0, 0);
    e->setBuffer(out, 0, 1);
    e->setBytes(&p, sizeof p, 2);
    // One group of 5 threads per row over 3 rows covers the 5 x 3 grid exactly.
    e->dispatchThreadgroups(MTL::Size(1, 3, 1), MTL::Size(5, 1, 1));
    e->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();

    const auto* v = static_cast<const float*>(out->contents());
    for (int i = 0; i < 15; ++i) {
        std::uint32_t bits;
        // Compares bits because a NaN never equals itself; a kernel that wrote nothing would leave
        // 0 here.
        std::memcpy(&bits, &v[i], 4);
        EXPECT_EQ(bits, 0x7fc00000u) << i;
    }
    scale->release();
    out->release();
    hidden->release();
}

// Released storage may serve the next buffer of its length: it starts over.
TEST_F(Buffers, ANewBufferNeverShowsAReleasedOnesBytes) {
    for (int round = 0; round < 3; ++round) {
        MTL::Buffer* used = newShared(20);
        std::memset(used->contents(), 0x5a, 20);
        used->release();
        MTL::Buffer* fresh = newShared(20);
        const auto* bytes = static_cast<const unsigned char*>(fresh->contents());
        for (int i = 0; i < 20; ++i) ASSERT_EQ(bytes[i], 0) << round << ", byte " << i;
        // Dirties this one too, so whichever freed block the next round gets holds 0x5a.
        std::memset(fresh->contents(), 0x5a, 20);
        fresh->release();
    }
}

TEST_F(Buffers, LengthsTheDeviceCannotGiveAreRefused) {
    EXPECT_EQ(device->newBuffer(0, MTL::ResourceStorageModePrivate), nullptr);
    EXPECT_EQ(device->newBuffer(device->maxBufferLength() + 1, MTL::ResourceStorageModeShared), nullptr);
    // Both refused requests count, so the counter tallies attempts and not live buffers.
    EXPECT_EQ(MTL::StandIn::counters().buffersCreated, 2u);
}

TEST_F(Buffers, TheKthAllocationFailsAndOnlyIt) {
    // Counts from 1: the third call, made[2], gives null and the later two succeed.
    MTL::StandIn::setBufferFailureAt(3);
    MTL::Buffer* made[5];
    for (MTL::Buffer*& b : made) b = device->newBuffer(64, MTL::ResourceStorageModePrivate);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(made[i] == nullptr, i == 2) << i;
    EXPECT_EQ(MTL::StandIn::counters().buffersCreated, 5u);
    for (MTL::Buffer* b : made)
        if (b) b->release();
}

TEST_F(Buffers, ClearingTheFaultLetsEveryAllocationThrough) {
    MTL::StandIn::setBufferFailureAt(1);
    MTL::StandIn::setBufferFailureAt(0);
    MTL::Buffer* b = newShared(4);
    EXPECT_NE(b, nullptr);
    b->release();
}

TEST(BuffersDeathTest, StorageModesBeyondSharedAndPrivateAreNotModelled) {
    MTL::Device* device = MTL::CreateSystemDefaultDevice();
    // Managed is storage mode 1 shifted left by 4 in the resource options, hence the 16 in the
    // message.
    EXPECT_DEATH(device->newBuffer(16, MTL::ResourceStorageModeManaged), "storage mode 16 is not modelled");
    device->release();
}

}  // namespace
}  // namespace standin_test
