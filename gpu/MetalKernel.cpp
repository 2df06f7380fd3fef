// The GPU pass graph: the passes of the CPU frame driver, each one dispatch
// of a kernel, encoded in the driver's order on one compute encoder of one
// command buffer.
//
//   glow  camera  passes                                         buffers
//   off   off     main -> output                                  0
//   on    off     main -> base, glow (10 passes) -> output        7
//   off   on      main -> base (= L0), 5 mip halvings, camera     6
//   on    on      main -> base, glow -> screen (= L0), camera     13
#include "MetalKernel.h"

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "BlurRecords.h"
#include "PipelineCache.h"
#include "ScopedAutoreleasePool.h"
#include "kernelBindings.h"
#include "shared/glow.h"

namespace ostrel {
namespace {

constexpr char kCommandBufferLabel[] = "OstrelCRT";
// The kernels address pixels with 32-bit ints: at most 2^29 pixels of 16
// bytes keep the last float index below 2^31.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 29;
constexpr std::int64_t kPixelBytes = 16;
// The main pass's average luma: neutral, no exposure measure runs.
const float kNeutralAvgLuma[4] = {1.0f, 0.0f, 0.0f, 0.0f};
constexpr std::size_t kMostBuffers = 13;

// The render's intermediate buffers, each owned only by this set, which the
// command buffer's completion handler holds until the GPU is done.
class KeepAlive {
public:
    KeepAlive() { buffers_.reserve(kMostBuffers); }
    ~KeepAlive() {
        for (MTL::Buffer* b : buffers_) b->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    // Takes over the creating reference.
    void adopt(MTL::Buffer* buffer) { buffers_.push_back(buffer); }

private:
    std::vector<MTL::Buffer*> buffers_;
};

NS::UInteger imageBytes(int w, int h) {
    return NS::UInteger(std::int64_t(w) * std::int64_t(h) * kPixelBytes);
}

// One render's encoding: bindings, dispatches and the buffers it makes.
class FrameEncoder {
public:
    FrameEncoder(MTL::Device* device, MTL::ComputeCommandEncoder* encoder, KeepAlive& keepAlive)
        : device_(device), encoder_(encoder), keepAlive_(keepAlive) {}

    void buffer(const MTL::Buffer* b, NS::UInteger index) { encoder_->setBuffer(b, 0, index); }

    template <class Record>
    void bytes(const Record& r, NS::UInteger index) {
        encoder_->setBytes(&r, sizeof r, index);
    }

    // One thread per pixel of the w x h output, in threadgroups of one run of
    // the pipeline's execution width along a row.
    void dispatch(MTL::ComputePipelineState* pipeline, int w, int h) {
        encoder_->setComputePipelineState(pipeline);
        NS::UInteger tew = pipeline->threadExecutionWidth();
        if (tew == 0) tew = 1;
        const NS::UInteger columns = NS::UInteger(w);
        encoder_->dispatchThreadgroups(MTL::Size((columns + tew - 1) / tew, NS::UInteger(h), 1),
                                       MTL::Size(tew, 1, 1));
    }

    // A private w x h image owned by keepAlive, or null when the device
    // cannot make it.
    MTL::Buffer* image(int w, int h) {
        MTL::Buffer* b = device_->newBuffer(imageBytes(w, h), MTL::ResourceStorageModePrivate);
        if (!b) {
            std::fprintf(stderr, "OstrelCRT: no GPU memory for a %d x %d intermediate image\n", w, h);
            return nullptr;
        }
        keepAlive_.adopt(b);
        return b;
    }

    bool images(MTL::Buffer** out, const int* w, const int* h, int count) {
        for (int i = 0; i < count; ++i)
            if (!(out[i] = image(w[i], h[i]))) return false;
        return true;
    }

private:
    MTL::Device* device_;
    MTL::ComputeCommandEncoder* encoder_;
    KeepAlive& keepAlive_;
};

// Encodes the pass graph; false when a buffer could not be made, the
// encoding then being left unfinished.
bool encodeFrame(FrameEncoder& e, const Pipelines& pipes, const CRTParams& p,
                 MTL::Buffer* source, MTL::Buffer* output) {
    const bool glowOn = p.glowIntensity > 1e-4f;
    const bool cameraOn = p.cameraActive != 0;
    const MipSizes ms = mipSizesFor(p.width, p.height);
    const int w[6] = {ms.w0, ms.w1, ms.w2, ms.w3, ms.w4, ms.w5};
    const int h[6] = {ms.h0, ms.h1, ms.h2, ms.h3, ms.h4, ms.h5};

    e.bytes(kNeutralAvgLuma, kMainAvgLuma);
    MTL::Buffer* base = output;
    if ((glowOn || cameraOn) && !(base = e.image(w[0], h[0]))) return false;
    e.buffer(source, kMainSource);
    e.buffer(base, kMainOutput);
    e.bytes(p, kMainParams);
    e.dispatch(pipes.crtMainPipeline, w[0], h[0]);

    MTL::Buffer* screen = base;
    if (glowOn) {
        // Each level and then its blur scratch, levels 1 to 3.
        MTL::Buffer* made[6];
        const int lw[6] = {w[1], w[1], w[2], w[2], w[3], w[3]};
        const int lh[6] = {h[1], h[1], h[2], h[2], h[3], h[3]};
        if (!e.images(made, lw, lh, 6)) return false;
        MTL::Buffer* const level[3] = {made[0], made[2], made[4]};
        MTL::Buffer* const scratch[3] = {made[1], made[3], made[5]};
        const float step = glowTapStep(p.glowRadius);
        const BlurParams b[3] = {{w[1], h[1], step}, {w[2], h[2], step}, {w[3], h[3], step}};

        for (int k = 0; k < 3; ++k) {
            if (k == 0) {
                e.buffer(base, kExtractBase);
                e.buffer(level[0], kExtractOut);
                e.bytes(b[0], kExtractLevel);
                e.bytes(p, kExtractParams);
                e.dispatch(pipes.glowExtractPipeline, w[1], h[1]);
            } else {
                e.buffer(level[k - 1], kDownIn);
                e.buffer(level[k], kDownOut);
                e.bytes(b[k], kDownLevel);
                e.bytes(b[k - 1], kDownInLevel);
                e.dispatch(pipes.glowDownPipeline, w[k + 1], h[k + 1]);
            }
            // The level's record stays bound at kBlurLevel for both blurs.
            e.buffer(level[k], kBlurIn);
            e.buffer(scratch[k], kBlurOut);
            if (k == 0) e.bytes(b[0], kBlurLevel);
            e.dispatch(pipes.glowBlurHPipeline, w[k + 1], h[k + 1]);
            e.buffer(scratch[k], kBlurIn);
            e.buffer(level[k], kBlurOut);
            e.dispatch(pipes.glowBlurVPipeline, w[k + 1], h[k + 1]);
        }

        screen = output;
        if (cameraOn && !(screen = e.image(w[0], h[0]))) return false;
        e.buffer(source, kCompositeSource);
        e.buffer(base, kCompositeBase);
        e.buffer(level[0], kCompositeL1);
        e.buffer(level[1], kCompositeL2);
        e.buffer(level[2], kCompositeL3);
        e.bytes(b[0], kCompositeB1);
        e.bytes(b[1], kCompositeB2);
        e.bytes(b[2], kCompositeB3);
        e.buffer(screen, kCompositeOutput);
        e.bytes(p, kCompositeParams);
        e.dispatch(pipes.glowCompositePipeline, w[0], h[0]);
    }

    if (cameraOn) {
        MTL::Buffer* mip[6] = {screen};
        if (!e.images(mip + 1, w + 1, h + 1, 5)) return false;
        for (int k = 1; k <= 5; ++k) {
            e.buffer(mip[k - 1], kDownIn);
            e.buffer(mip[k], kDownOut);
            e.bytes(BlurParams{w[k], h[k], 0.0f}, kDownLevel);
            e.bytes(BlurParams{w[k - 1], h[k - 1], 0.0f}, kDownInLevel);
            e.dispatch(pipes.glowDownPipeline, w[k], h[k]);
        }
        e.buffer(source, kCameraSource);
        const NS::UInteger mipIndex[6] = {kCameraL0, kCameraL1, kCameraL2,
                                          kCameraL3, kCameraL4, kCameraL5};
        for (int k = 0; k < 6; ++k) e.buffer(mip[k], mipIndex[k]);
        e.bytes(ms, kCameraMips);
        e.buffer(output, kCameraOutput);
        e.bytes(p, kCameraParams);
        e.dispatch(pipes.cameraPassPipeline, w[0], h[0]);
    }
    return true;
}

}  // namespace
}  // namespace ostrel

void RunMetalKernel(void* commandQueue, const ostrel::CRTParams& p, const float* source,
                    float* output) {
    using namespace ostrel;
    if (p.width <= 0 || p.height <= 0) return;
    if (!commandQueue || !source || !output) return;
    const std::int64_t pixels = std::int64_t(p.width) * std::int64_t(p.height);
    if (pixels > kMaxPixels) {
        std::fprintf(stderr, "OstrelCRT: a %d x %d frame is too large for the GPU\n", p.width,
                     p.height);
        return;
    }
    auto* queue = static_cast<MTL::CommandQueue*>(commandQueue);
    // Under Metal rendering the images' data pointers are their buffers.
    auto* src = reinterpret_cast<MTL::Buffer*>(const_cast<float*>(source));
    auto* dst = reinterpret_cast<MTL::Buffer*>(output);
    const NS::UInteger frameBytes = imageBytes(p.width, p.height);
    if (src->length() < frameBytes || dst->length() < frameBytes) return;

    ScopedAutoreleasePool pool;
    const std::optional<Pipelines> pipes = pipelinesForQueue(queue);
    if (!pipes) return;

    auto keepAlive = std::make_shared<KeepAlive>();
    MTL::CommandBuffer* commands = queue->commandBuffer();
    commands->setLabel(NS::String::string(kCommandBufferLabel, NS::UTF8StringEncoding));
    MTL::ComputeCommandEncoder* encoder = commands->computeCommandEncoder();
    FrameEncoder frame(queue->device(), encoder, *keepAlive);
    const bool encoded = encodeFrame(frame, *pipes, p, src, dst);
    encoder->endEncoding();
    // Without every buffer the frame is abandoned: nothing is committed and
    // the buffers made so far go with keepAlive.
    if (!encoded) return;
    commands->addCompletedHandler([keepAlive](MTL::CommandBuffer*) {});
    commands->commit();
}
