// The image processor against images that keep or break the host contract:
// padded and top-down rows, source bounds other than the output's, windows
// reaching outside the source, overlapping rows, misaligned pixel data. The
// output must equal the renderer's frame where the source lies, be
// transparent black elsewhere in the window and untouched outside it; no
// access may leave an image (the buffers are sized exactly).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <MetalStandIn/StandIn.hpp>

#include "CRTProcessor.h"
#include "RenderCPU.h"
#include "test_plugin.h"

namespace ostrel {
namespace {

constexpr float kSentinel = -7.0f;

// An image over `bounds` in a buffer of exactly the bytes its rows need:
// `padFloats` extra floats per row, rows top first when `topDown`, the pixel
// data `byteOffset` bytes into the buffer.
struct TestImage {
    TestImage(OfxRectI b, int padFloats = 0, bool reversed = false, int byteOffset = 0,
              int strideOverride = 0, const char* depth = kOfxBitDepthFloat)
        : bounds(b), topDown(reversed)
    {
        const int w = b.x2 - b.x1, h = b.y2 - b.y1;
        strideBytes = strideOverride != 0 ? strideOverride : (w * 4 + padFloats) * 4;
        const size_t rowsBytes = size_t(strideBytes) * size_t(h);
        bytes.assign(rowsBytes + size_t(byteOffset), 0);
        base = bytes.data() + byteOffset;
        unsigned char* origin = reversed && h > 0 ? base + size_t(strideBytes) * size_t(h - 1) : base;
        image.props.setPtr(kOfxImagePropData, origin);
        image.props.setStr(kOfxImageEffectPropPixelDepth, depth);
        image.props.setStr(kOfxImageEffectPropComponents, kOfxImageComponentRGBA);
        image.props.setInt(kOfxImagePropRowBytes, reversed ? -strideBytes : strideBytes);
        image.props.setInt(kOfxImagePropBounds, b.x1, 0);
        image.props.setInt(kOfxImagePropBounds, b.y1, 1);
        image.props.setInt(kOfxImagePropBounds, b.x2, 2);
        image.props.setInt(kOfxImagePropBounds, b.y2, 3);
        // Pixels and padding alike start as the sentinel, so a write shows.
        for (size_t i = 0; i + 4 <= rowsBytes; i += 4)
            std::memcpy(base + i, &kSentinel, 4);
    }

    unsigned char* at(int x, int y, int c)
    {
        const int row = topDown ? bounds.y2 - 1 - y : y - bounds.y1;
        return base + size_t(row) * size_t(strideBytes) + size_t(x - bounds.x1) * 16 + size_t(c) * 4;
    }
    float get(int x, int y, int c)
    {
        float v;
        std::memcpy(&v, at(x, y, c), 4);
        return v;
    }
    void set(int x, int y, int c, float v) { std::memcpy(at(x, y, c), &v, 4); }

    // Every pixel distinct.
    void fillPattern()
    {
        for (int y = bounds.y1; y < bounds.y2; ++y)
            for (int x = bounds.x1; x < bounds.x2; ++x) {
                set(x, y, 0, 0.2f + 0.003f * float(x - bounds.x1));
                set(x, y, 1, 0.4f + 0.01f * float(y - bounds.y1));
                set(x, y, 2, float((x * 5 + y * 3) % 7) / 6.0f);
                set(x, y, 3, 1.0f);
            }
    }
    std::vector<float> packed()
    {
        std::vector<float> out;
        for (int y = bounds.y1; y < bounds.y2; ++y)
            for (int x = bounds.x1; x < bounds.x2; ++x)
                for (int c = 0; c < 4; ++c)
                    out.push_back(get(x, y, c));
        return out;
    }
    // The padding after each row, which nothing may write.
    bool paddingUntouched()
    {
        const size_t rowBytes = size_t(bounds.x2 - bounds.x1) * 16;
        for (int row = 0; row < bounds.y2 - bounds.y1; ++row)
            for (size_t i = rowBytes; i + 4 <= size_t(strideBytes); i += 4) {
                float v;
                std::memcpy(&v, base + size_t(row) * size_t(strideBytes) + i, 4);
                if (v != kSentinel)
                    return false;
            }
        return true;
    }

    OfxRectI bounds;
    int strideBytes = 0;
    bool topDown = false;
    std::vector<unsigned char> bytes;
    unsigned char* base = nullptr;
    FakeImage image;
};

// A plain screen: enough for the renderer to draw something.
CRTParams screenRecord()
{
    CRTParams p{};
    p.pitch = 3.0f;
    p.fillRatio = 0.85f;
    p.softness = 0.25f;
    p.maskStrength = 0.85f;
    p.brightComp = 0.8f;
    p.scanIntensity = 0.5f;
    p.scanWidth = 0.4f;
    p.scanSoftness = 0.3f;
    p.mixAmt = 1.0f;
    p.applyMixInMain = 1;
    p.tintR = p.tintG = p.tintB = 1.0f;
    p.brightness = 1.0f;
    p.inputGamma = 1.0f;
    p.satBoost = 1.0f;
    p.ssaa = 1;
    p.bulgeMbSamples = 1;
    p.mbSamples = 1;
    p.transInProg = 1.0f;
    p.transOutProg = 1.0f;
    return p;
}

std::vector<float> directRender(TestImage& source)
{
    CRTParams p = screenRecord();
    p.width = source.bounds.x2 - source.bounds.x1;
    p.height = source.bounds.y2 - source.bounds.y1;
    const std::vector<float> src = source.packed();
    std::vector<float> frame(src.size(), 0.0f);
    OstrelCRT_RenderCPU(p, src.data(), frame.data());
    return frame;
}

// The GPU paths the host enables for a render.
struct GpuFlags {
    bool openCL = false;
    bool cuda = false;
    bool metal = false;
    void* metalQueue = nullptr;
};

class Processor : public testplugin::SupportTest {
protected:
    void SetUp() override
    {
        SupportTest::SetUp();
        createInstance();
        effect = static_cast<OFX::ImageEffect*>(instance.props.ptr(kOfxPropInstanceData));
    }

    // Runs the processor over `window` (the CPU path unless `gpu` enables
    // one); the status it fails with, or OK.
    OfxStatus run(TestImage& source, TestImage& output, OfxRectI window, GpuFlags gpu = {})
    {
        OFX::Image src(&source.image.props);
        OFX::Image dst(&output.image.props);
        CRTProcessor processor(*effect);
        processor.record() = screenRecord();
        processor.setSrcImg(&src);
        processor.setDstImg(&dst);
        processor.setRenderWindow(window);
        OFX::RenderArguments args{};
        args.isEnabledOpenCLRender = gpu.openCL;
        args.isEnabledCudaRender = gpu.cuda;
        args.isEnabledMetalRender = gpu.metal;
        args.pMetalCmdQ = gpu.metalQueue;
        processor.setGPURenderArgs(args);
        try {
            processor.process();
        } catch (const OFX::Exception::Suite& e) {
            return e.status();
        }
        return kOfxStatOK;
    }

    // Inside the window: the frame where the source lies, else black;
    // outside it: untouched.
    void expectOutput(TestImage& output, TestImage& source, const std::vector<float>& frame,
                      OfxRectI window)
    {
        const OfxRectI s = source.bounds;
        int mismatches = 0;
        for (int y = output.bounds.y1; y < output.bounds.y2; ++y)
            for (int x = output.bounds.x1; x < output.bounds.x2; ++x)
                for (int c = 0; c < 4; ++c) {
                    const bool inWindow = x >= window.x1 && x < window.x2 && y >= window.y1 && y < window.y2;
                    const bool inSource = x >= s.x1 && x < s.x2 && y >= s.y1 && y < s.y2;
                    float expected = kSentinel;
                    if (inWindow)
                        expected = inSource ? frame[(size_t(y - s.y1) * size_t(s.x2 - s.x1) +
                                                     size_t(x - s.x1)) * 4 + size_t(c)]
                                            : 0.0f;
                    const float got = output.get(x, y, c);
                    if (std::memcmp(&got, &expected, 4) != 0 && mismatches++ < 5)
                        ADD_FAILURE() << x << "," << y << "[" << c << "] " << got << " != " << expected;
                }
        EXPECT_EQ(mismatches, 0);
        EXPECT_TRUE(output.paddingUntouched());
    }

    OFX::ImageEffect* effect = nullptr;
};

TEST_F(Processor, RowsOfAnyStrideGiveTheFrameOfThePackedSource)
{
    struct Case {
        int srcPad;
        bool srcTopDown;
        int srcOffset;
        int dstPad;
        bool dstTopDown;
    };
    const Case cases[] = {
        {0, false, 0, 0, false},  // the contract
        {8, false, 0, 0, false},  // padded source
        {0, true, 0, 0, false},   // top-down source
        {4, true, 0, 0, false},
        {0, false, 2, 0, false},  // source data not float-aligned
        {0, false, 0, 12, false}, // padded output
        {0, false, 0, 4, true},   // top-down output
    };
    const OfxRectI bounds{-3, 2, 37, 21};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.srcPad << " " << c.srcTopDown << " " << c.srcOffset
                                          << " " << c.dstPad << " " << c.dstTopDown);
        TestImage source(bounds, c.srcPad, c.srcTopDown, c.srcOffset);
        source.fillPattern();
        TestImage output(bounds, c.dstPad, c.dstTopDown);
        ASSERT_EQ(run(source, output, bounds), kOfxStatOK);
        expectOutput(output, source, directRender(source), bounds);
        EXPECT_EQ(host.escapedExceptions.load(), 0);
    }
}

TEST_F(Processor, ManyHostThreadsGiveTheSameImage)
{
    host.cpus = 8;
    const OfxRectI bounds{0, 0, 64, 512};  // eight bands
    TestImage source(bounds);
    source.fillPattern();
    TestImage output(bounds, 4);
    ASSERT_EQ(run(source, output, bounds), kOfxStatOK);
    expectOutput(output, source, directRender(source), bounds);
}

TEST_F(Processor, SourceBoundsOtherThanTheOutputsAreRenderedWhereBothLie)
{
    struct Case {
        OfxRectI source, output, window;
    };
    const Case cases[] = {
        // Columns 100 to 200 of a source starting at x = -10.
        {{-10, 0, 250, 6}, {-10, 0, 250, 6}, {100, 1, 200, 5}},
        // A smaller source inside the output, and one overlapping it.
        {{4, 3, 20, 9}, {0, 0, 32, 16}, {0, 0, 32, 16}},
        {{-6, 10, 30, 50}, {0, 0, 48, 32}, {0, 0, 48, 32}},
        // A window that misses the source altogether.
        {{0, 0, 8, 8}, {0, 0, 40, 40}, {20, 20, 40, 40}},
        // An empty source.
        {{5, 5, 5, 5}, {0, 0, 8, 8}, {0, 0, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source.x1 << "," << c.source.y1 << " "
                                          << c.source.x2 << "," << c.source.y2);
        TestImage source(c.source);
        source.fillPattern();
        TestImage output(c.output);
        ASSERT_EQ(run(source, output, c.window), kOfxStatOK);
        expectOutput(output, source, directRender(source), c.window);
    }
}

TEST_F(Processor, ImagesWhoseRowsCannotBeUsedAreDeclinedUntouched)
{
    const OfxRectI bounds{0, 0, 8, 4};
    struct Case {
        int srcStride, dstStride;
        const char* depth;
    };
    const Case cases[] = {
        {64, 128, kOfxBitDepthFloat},  // source rows overlap
        {128, 96, kOfxBitDepthFloat},  // output rows overlap
        {128, 128, kOfxBitDepthByte}, // both images not float, whatever the clip said
    };
    for (const Case& c : cases) {
        TestImage source(bounds, 0, false, 0, c.srcStride, c.depth);
        TestImage output(bounds, 0, false, 0, c.dstStride, c.depth);
        EXPECT_EQ(run(source, output, bounds), kOfxStatErrImageFormat) << c.srcStride << " " << c.dstStride;
        for (size_t i = 0; i + 4 <= output.bytes.size(); i += 4) {
            float v;
            std::memcpy(&v, output.bytes.data() + i, 4);
            ASSERT_EQ(v, kSentinel) << "byte " << i;
        }
    }
}

TEST_F(Processor, AnAbortBeforeTheFirstRowCopiesNothing)
{
    instance.abortAnswer = 1;
    const OfxRectI bounds{0, 0, 16, 8};
    TestImage source(bounds);
    source.fillPattern();
    TestImage output(bounds);
    ASSERT_EQ(run(source, output, bounds), kOfxStatOK);
    expectOutput(output, source, directRender(source), OfxRectI{0, 0, 0, 0});
}

// OpenCL and CUDA are tested before Metal, and refused: in every case
// nothing is written, and neither the CPU path nor Metal stands in.
TEST_F(Processor, OpenClAndCudaAreRefusedWithoutWriting)
{
    struct Case {
        const char* what;
        GpuFlags gpu;
    };
    const Case cases[] = {
        {"OpenCL", {true, false, false}},
        {"CUDA", {false, true, false}},
        {"OpenCL and Metal", {true, false, true}},
        {"CUDA and Metal", {false, true, true}},
    };
    const OfxRectI bounds{0, 0, 16, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage source(bounds);
        source.fillPattern();
        TestImage output(bounds);
        EXPECT_EQ(run(source, output, bounds, c.gpu), kOfxStatErrUnsupported);
        expectOutput(output, source, {}, OfxRectI{0, 0, 0, 0});
    }
}

// An image whose pixels live in a shared buffer of the Metal stand-in, the
// buffer being its data pointer, as under Metal rendering.
class MetalBacked {
public:
    MetalBacked(MTL::Device* device, TestImage& image)
        : image_(image),
          buffer_(device->newBuffer(image.bytes.size(), MTL::ResourceStorageModeShared))
    {
        std::memcpy(buffer_->contents(), image.bytes.data(), image.bytes.size());
        image.image.props.setPtr(kOfxImagePropData, buffer_);
    }
    ~MetalBacked() { buffer_->release(); }
    MetalBacked(const MetalBacked&) = delete;
    MetalBacked& operator=(const MetalBacked&) = delete;

    // The buffer's bytes back into the image, to be looked at.
    void copyBack() { std::memcpy(image_.bytes.data(), buffer_->contents(), image_.bytes.size()); }

private:
    TestImage& image_;
    MTL::Buffer* buffer_;
};

class MetalProcessor : public Processor {
protected:
    void SetUp() override
    {
        Processor::SetUp();
        device = MTL::CreateSystemDefaultDevice();
        queue = device->newCommandQueue();
    }
    void TearDown() override
    {
        MTL::StandIn::waitUntilIdle(queue);
        queue->release();
        device->release();
        Processor::TearDown();
    }

    MTL::Device* device = nullptr;
    MTL::CommandQueue* queue = nullptr;
};

// The GPU renders the whole source frame into the output buffer, whatever
// the window, and the frame is the CPU renderer's.
TEST_F(MetalProcessor, RendersTheWholeFrameOnTheHostsQueue)
{
    const OfxRectI bounds{-3, 2, 37, 21};
    TestImage source(bounds);
    source.fillPattern();
    TestImage output(bounds);
    const std::vector<float> frame = directRender(source);
    MetalBacked gpuSource(device, source);
    MetalBacked gpuOutput(device, output);
    ASSERT_EQ(run(source, output, OfxRectI{0, 5, 10, 9}, GpuFlags{false, false, true, queue}),
              kOfxStatOK);
    MTL::StandIn::waitUntilIdle(queue);
    gpuOutput.copyBack();
    expectOutput(output, source, frame, bounds);
}

// Without a queue there is nothing to render on; the render still succeeds.
TEST_F(MetalProcessor, NoQueueRendersNothing)
{
    const OfxRectI bounds{0, 0, 16, 8};
    TestImage source(bounds);
    source.fillPattern();
    TestImage output(bounds);
    MetalBacked gpuSource(device, source);
    MetalBacked gpuOutput(device, output);
    EXPECT_EQ(run(source, output, bounds, GpuFlags{false, false, true, nullptr}), kOfxStatOK);
    gpuOutput.copyBack();
    expectOutput(output, source, {}, OfxRectI{0, 0, 0, 0});
}

// The kernels address both buffers as packed frames over the same bounds;
// other layouts cannot be re-addressed on the GPU and are declined.
TEST_F(MetalProcessor, ImagesTheKernelsCannotAddressAreDeclinedUntouched)
{
    struct Case {
        const char* what;
        OfxRectI sourceBounds;
        int sourcePad, outputPad;
    };
    const Case cases[] = {
        {"padded source", {0, 0, 16, 8}, 4, 0},
        {"padded output", {0, 0, 16, 8}, 0, 8},
        {"other source bounds", {0, 0, 15, 8}, 0, 0},
    };
    const OfxRectI bounds{0, 0, 16, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage source(c.sourceBounds, c.sourcePad);
        source.fillPattern();
        TestImage output(bounds, c.outputPad);
        MetalBacked gpuSource(device, source);
        MetalBacked gpuOutput(device, output);
        EXPECT_EQ(run(source, output, bounds, GpuFlags{false, false, true, queue}),
                  kOfxStatErrImageFormat);
        MTL::StandIn::waitUntilIdle(queue);
        gpuOutput.copyBack();
        expectOutput(output, source, {}, OfxRectI{0, 0, 0, 0});
    }
}

// An empty window is no work, so no path is chosen and nothing is refused.
TEST_F(Processor, AnEmptyWindowWithAGpuPathEnabledSucceedsUntouched)
{
    const OfxRectI bounds{0, 0, 16, 8};
    TestImage source(bounds);
    TestImage output(bounds);
    EXPECT_EQ(run(source, output, OfxRectI{4, 2, 4, 6}, GpuFlags{true, true, true}), kOfxStatOK);
    expectOutput(output, source, {}, OfxRectI{0, 0, 0, 0});
}

}  // namespace
}  // namespace ostrel
