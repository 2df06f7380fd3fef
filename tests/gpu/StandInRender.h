// Rendering through RunMetalKernel on the Metal-shaped stand-in, as a host
// does: the images in shared buffers, the call, then a wait for the queue.
#pragma once

#include <gtest/gtest.h>

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <MetalStandIn/StandIn.hpp>
#include <cstring>
#include <vector>

#include "CRTParams.h"
#include "MetalKernel.h"
#include "RenderCPU.h"

namespace ostrel::test {

// What an output pixel holds before any pass writes it.
constexpr float kUnwritten = -7.0f;

inline std::size_t frameFloats(const CRTParams& p) {
    return p.width > 0 && p.height > 0 ? std::size_t(p.width) * std::size_t(p.height) * 4 : 0;
}

// A shared buffer, released with the object.
class SharedBuffer {
public:
    SharedBuffer(MTL::Device* device, const std::vector<float>& floats)
        : buffer_(device->newBuffer(floats.size() * sizeof(float), MTL::ResourceStorageModeShared)) {
        if (buffer_) std::memcpy(buffer_->contents(), floats.data(), floats.size() * sizeof(float));
    }
    ~SharedBuffer() {
        if (buffer_) buffer_->release();
    }
    SharedBuffer(const SharedBuffer&) = delete;
    SharedBuffer& operator=(const SharedBuffer&) = delete;

    MTL::Buffer* buffer() const { return buffer_; }
    // The buffer as an image's data pointer, as Metal rendering hands it over.
    float* data() const { return reinterpret_cast<float*>(buffer_); }
    std::vector<float> floats() const {
        if (!buffer_) return {};
        std::vector<float> out(buffer_->length() / sizeof(float));
        std::memcpy(out.data(), buffer_->contents(), out.size() * sizeof(float));
        return out;
    }

private:
    MTL::Buffer* buffer_;
};

// A device and command queue of the stand-in for one test; faults and
// counters start clear. Each test has a device of its own, so no test finds
// the pipelines of another in the cache (whose entries keep their device).
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        MTL::StandIn::resetFaults();
        MTL::StandIn::resetCounters();
        device = MTL::StandIn::newDevice("test device");
        queue = device->newCommandQueue();
    }
    void TearDown() override {
        MTL::StandIn::resetFaults();
        MTL::StandIn::waitUntilIdle(queue);
        queue->release();
        device->release();
    }

    // The output of RunMetalKernel on `onQueue` once the queue is idle;
    // `outputExtra` unwritten floats follow the frame in the output buffer.
    std::vector<float> renderGpu(const CRTParams& p, const std::vector<float>& source,
                                 MTL::CommandQueue* onQueue = nullptr, std::size_t outputExtra = 0) {
        MTL::CommandQueue* q = onQueue ? onQueue : queue;
        SharedBuffer src(q->device(), source);
        SharedBuffer dst(q->device(), std::vector<float>(frameFloats(p) + outputExtra, kUnwritten));
        RunMetalKernel(q, p, src.data(), dst.data());
        MTL::StandIn::waitUntilIdle(q);
        return dst.floats();
    }

    static std::vector<float> renderCpu(const CRTParams& p, const std::vector<float>& source) {
        std::vector<float> out(frameFloats(p), kUnwritten);
        OstrelCRT_RenderCPU(p, source.data(), out.data());
        return out;
    }

    MTL::Device* device = nullptr;
    MTL::CommandQueue* queue = nullptr;
};

}  // namespace ostrel::test
