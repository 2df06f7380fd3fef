// The image the effect renders through the host is the CPU renderer's frame
// for the record the processor used, whatever the number of host threads,
// the source bounds or an abort request.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EffectHost.h"
#include "ParamNames.h"
#include "RenderCPU.h"

namespace ostrel::test {
namespace {

// The frame OstrelCRT_RenderCPU renders from `source` with `record`.
std::vector<float> directRender(const CRTParams& record, const host::PixelBuffer& source)
{
    const size_t floats = size_t(record.width) * size_t(record.height) * 4;
    EXPECT_EQ(source.rowBytes() * size_t(source.height()), floats * sizeof(float));
    std::vector<float> packed(floats);
    if (floats > 0)
        std::memcpy(packed.data(), source.data(), floats * sizeof(float));
    std::vector<float> frame(floats, 0.0f);
    OstrelCRT_RenderCPU(record, packed.data(), frame.data());
    return frame;
}

// Pixel (x, y) of `output` against the frame over `frameBounds`: the frame's
// pixel inside it, transparent black outside.
void expectOutputIsFrame(const host::PixelBuffer& output, const std::vector<float>& frame,
                         const OfxRectI& frameBounds)
{
    const OfxRectI b = output.bounds();
    const int frameWidth = frameBounds.x2 - frameBounds.x1;
    int mismatches = 0;
    for (int y = b.y1; y < b.y2; ++y)
        for (int x = b.x1; x < b.x2; ++x) {
            const bool inside =
                x >= frameBounds.x1 && x < frameBounds.x2 && y >= frameBounds.y1 && y < frameBounds.y2;
            for (int c = 0; c < 4; ++c) {
                const float expected =
                    inside ? frame[(size_t(y - frameBounds.y1) * size_t(frameWidth) +
                                    size_t(x - frameBounds.x1)) * 4 + size_t(c)]
                           : 0.0f;
                const float got = output.channel(x, y, c);
                if (std::memcmp(&got, &expected, sizeof got) != 0 && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << got
                                  << " != " << expected;
            }
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(RenderOutput, AnyNumberOfHostThreadsGivesTheDirectRender)
{
    // 256 x 144 is 9 bands' worth of pixels: 1, 3, 8 and 9 threads.
    const OfxRectI bounds{0, 0, 256, 144};
    const auto source = patternFrame(bounds);
    for (unsigned cpus : {1u, 3u, 8u, 16u}) {
        SCOPED_TRACE(cpus);
        EffectHost effect(EffectHostOptions{cpus, kTestBundlePath, EffectHostOptions::projectOf(256, 144)});
        effect.connectSource(steadyFrames(source));
        effect.instance().userSetValue(kParamPreset, number(4));  // "Broken Sync"
        const auto output = effect.render(17.0);
        const CRTParams record = effect.lastRecord();
        expectOutputIsFrame(*output, directRender(record, *source), bounds);
        EXPECT_EQ(effect.instance().liveImageCount(), 0);
    }
}

TEST(RenderOutput, SourceBoundsStartingLeftOfTheOrigin)
{
    const OfxRectI bounds{-10, -3, 246, 61};
    const auto source = patternFrame(bounds);
    EffectHost effect(EffectHostOptions{4, kTestBundlePath, EffectHostOptions::projectOf(256, 64)});
    effect.connectSource(steadyFrames(source));
    const auto output = effect.render(2.0);
    ASSERT_EQ(output->bounds().x1, -10);
    expectOutputIsFrame(*output, directRender(effect.lastRecord(), *source), bounds);
}

TEST(RenderOutput, AHeldSourceWithOtherBoundsFillsOnlyWhereItLies)
{
    // The output takes the bounds of the frame at the render time; the held
    // frame lies partly outside them and covers only part of them.
    const OfxRectI outBounds{0, 0, 48, 32};
    const OfxRectI heldBounds{-6, 10, 30, 50};
    const auto now = patternFrame(outBounds);
    const auto held = patternFrame(heldBounds, 0.125f);
    host::ClipFrames frames = steadyFrames(now);
    frames.frameAt = [now, held](double time) {
        return std::shared_ptr<const host::PixelBuffer>(time == 10.0 ? held : now);
    };
    EffectHost effect(EffectHostOptions{4, kTestBundlePath, EffectHostOptions::projectOf(48, 32)});
    effect.connectSource(frames);
    effect.set(kParamOverlay, number(2));
    effect.set(kParamFrameHold, number(5));
    const auto output = effect.render(12.0);
    const CRTParams record = effect.lastRecord();
    EXPECT_EQ(record.width, 36);
    EXPECT_EQ(record.height, 40);
    expectOutputIsFrame(*output, directRender(record, *held), heldBounds);
    EXPECT_EQ(effect.instance().liveImageCount(), 0);
}

TEST(RenderOutput, AnAbortBeforeTheFirstRowLeavesTheOutputUnwritten)
{
    const OfxRectI bounds{0, 0, 128, 128};
    EffectHost effect(EffectHostOptions{4, kTestBundlePath, EffectHostOptions::projectOf(128, 128)});
    effect.connectSource(steadyFrames(patternFrame(bounds)));
    effect.instance().setAbort(true);
    std::shared_ptr<host::PixelBuffer> output;
    ASSERT_NO_THROW(output = effect.render(0.0));
    // The frame was still rendered, once.
    EXPECT_EQ(effect.records().size(), 1u);
    const float* pixels = reinterpret_cast<const float*>(output->data());
    size_t written = 0;
    for (size_t i = 0; i < size_t(128) * 128 * 4; ++i)
        written += pixels[i] != 0.0f;
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(effect.instance().liveImageCount(), 0);
}

}  // namespace
}  // namespace ostrel::test
