// A small kernel program of the tests' own, registered with the stand-in
// when the test binary loads, and a fixture with a device and a queue.
#pragma once

#include <gtest/gtest.h>

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <MetalStandIn/StandIn.hpp>
#include <cstdint>
#include <string>

namespace standin_test {

extern const char kTestSource[];

// "Scale": out[i] = in[i] * factor over width x height; reads 0 (in),
// 1 (out), 2 (ScaleParams).
struct ScaleParams {
    std::uint32_t width;
    std::uint32_t height;
    float factor;
};
// "Step": thread (0, 0) sets v = v * 10 + tag; reads 0 (one uint32 v),
// 1 (uint32 tag, by setBytes).
// "Mark": for every grid position p of a gridWidth-wide grid, counts[p] += 1
// and threads[p] = the running thread's ordinal; reads 0 (counts),
// 1 (uint32 gridWidth), 2 (threads).
// "Gather": each thread waits (up to ten seconds) until `expected` threads
// are inside, then writes 1 at its column when they all were; reads
// 0 (uint32 expected), 1 (uint32 per column).
// "Probe": calls Bindings on the index and length ProbeParams names;
// reads 0 (a buffer), 1 (ProbeParams).
struct ProbeParams {
    std::uint32_t index;
    std::uint32_t bytes;
    std::uint32_t access;  // 0 at, 1 mutableAt, 2 length
};
// "NeedsFour": reads 0 and 4, does nothing.

// Empties the room "Gather" counts threads in.
void resetGather();

// The ordinal of the calling thread, from 1 in order of first asking.
std::uint32_t threadOrdinal();

using ScopedPool = MTL::StandIn::ScopedAutoreleasePool;

NS::String* str(const char* text);

// A fresh queue on the system device, faults cleared and counters reset.
class StandInTest : public testing::Test {
protected:
    StandInTest();
    ~StandInTest() override;

    // Owned; the test program compiled on `device`.
    MTL::Library* newTestLibrary(MTL::Device* onDevice = nullptr);
    // Owned; the named kernel's pipeline state on `device`.
    MTL::ComputePipelineState* newPipeline(const char* kernel, MTL::Device* onDevice = nullptr);
    // Shared storage of `length` bytes (owned).
    MTL::Buffer* newShared(NS::UInteger length);

    MTL::Device* device = nullptr;
    MTL::CommandQueue* queue = nullptr;

private:
    ScopedPool pool_;
};

}  // namespace standin_test
