// What a render reports when it cannot run, and that every image it fetched
// is released on every path (the host counts the images it handed out).

#include <gtest/gtest.h>

#include "EffectHost.h"
#include "ParamNames.h"

namespace ostrel::test {
namespace {

class RenderStatus : public ::testing::Test {
protected:
    RenderStatus() { effect.connectSource(steadyFrames(source)); }

    void expectFails(OfxStatus status, double time = 0.0)
    {
        const OfxStatus got = effect.renderStatus(time);
        EXPECT_EQ(got, status) << host::statusName(got);
        EXPECT_EQ(effect.instance().liveImageCount(), 0);
        EXPECT_TRUE(effect.records().empty()) << "nothing may be rendered";
    }

    std::shared_ptr<host::PixelBuffer> source = patternFrame({0, 0, 64, 40});
    EffectHost effect;
};

TEST_F(RenderStatus, AnOutputClipOtherThanFloatRgbaIsUnsupported)
{
    struct Case {
        const char* depth;
        const char* components;
    };
    for (const Case& c : {Case{kOfxBitDepthByte, kOfxImageComponentRGBA},
                          Case{kOfxBitDepthShort, kOfxImageComponentRGBA},
                          Case{kOfxBitDepthFloat, kOfxImageComponentRGB}}) {
        effect.clipProps(kOfxImageEffectOutputClipName).setString(kOfxImageEffectPropPixelDepth, c.depth);
        effect.clipProps(kOfxImageEffectOutputClipName)
            .setString(kOfxImageEffectPropComponents, c.components);
        expectFails(kOfxStatErrUnsupported);
    }
}

TEST_F(RenderStatus, ASourceUnlikeTheOutputIsAValueErrorAfterReleasingBoth)
{
    struct Case {
        const char* depth;
        const char* components;
    };
    for (const Case& c : {Case{kOfxBitDepthShort, kOfxImageComponentRGBA},
                          Case{kOfxBitDepthByte, kOfxImageComponentRGBA},
                          Case{kOfxBitDepthFloat, kOfxImageComponentRGB}}) {
        effect.clipProps("Source").setString(kOfxImageEffectPropPixelDepth, c.depth);
        effect.clipProps("Source").setString(kOfxImageEffectPropComponents, c.components);
        expectFails(kOfxStatErrValue);
    }
}

TEST_F(RenderStatus, NoSourceImageFails)
{
    // Without a Source frame the project gives the output region.
    effect.connectSource(host::ClipFrames{});
    expectFails(kOfxStatFailed);
}

TEST_F(RenderStatus, ASourceMissingAtTheHeldTimeIsFetchedAtTheRenderTime)
{
    host::ClipFrames frames = steadyFrames(source);
    frames.frameAt = [this](double time) {
        return time == 12.0 ? std::shared_ptr<const host::PixelBuffer>(source) : nullptr;
    };
    effect.connectSource(frames);
    effect.set(kParamOverlay, number(2));
    effect.set(kParamFrameHold, number(5));
    EXPECT_EQ(effect.renderStatus(12.0), kOfxStatOK);
    EXPECT_EQ(effect.instance().liveImageCount(), 0);
    // The frame number still follows the held time.
    EXPECT_EQ(effect.lastRecord().frame, 10);
}

TEST_F(RenderStatus, AFrameBufferThatCannotBeAllocatedIsAMemoryError)
{
    // 64 x 40 runs on the calling thread; 64 x 256 on four host threads,
    // where the failure must be carried back to the render call.
    for (OfxRectI bounds : {OfxRectI{0, 0, 64, 40}, OfxRectI{0, 0, 64, 256}}) {
        effect.connectSource(steadyFrames(patternFrame(bounds)));
        effect.limitFrameBuffer(1000);
        expectFails(kOfxStatErrMemory);
        // Memory back, the same instance renders again.
        effect.limitFrameBuffer(SIZE_MAX);
        EXPECT_EQ(effect.renderStatus(0.0), kOfxStatOK);
        EXPECT_EQ(effect.instance().liveImageCount(), 0);
        effect.clearRecords();
    }
}

TEST_F(RenderStatus, ASuccessfulRenderReleasesBothImages)
{
    EXPECT_EQ(effect.renderStatus(3.0), kOfxStatOK);
    EXPECT_EQ(effect.instance().liveImageCount(), 0);
    EXPECT_EQ(effect.records().size(), 1u);
}

}  // namespace
}  // namespace ostrel::test
