// The built bundle through the host: a frame rendered with Metal enabled (on
// the stand-in, the images in the host's shared buffers, the host waiting
// for its queue) is the frame of the CPU path, bit for bit.
#include <gtest/gtest.h>

#include <MetalStandIn/StandIn.hpp>
#include <cstring>
#include <functional>

#include "EffectHost.h"
#include "ParamNames.h"
#include "ParityTable.h"

namespace ostrel::test {
namespace {

// Each case is rendered twice through a fresh effect host, once with Metal off and once with it
// on, and the two images are compared as flat float arrays. Both runs get the same pattern, size,
// time, scale and parameter changes, so the Metal switch is the one input that differs. The second
// test looks at the property through which host and plug-in announce Metal support.
std::shared_ptr<host::PixelBuffer> sourceFrame(int w, int h) {
    auto frame = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, w, h}, kOfxBitDepthFloat,
                                                     kOfxImageComponentRGBA);
    const std::vector<float> px = paritySource(w, h);
    std::memcpy(frame->data(), px.data(), px.size() * sizeof(float));
    return frame;
}

// Copies the pixels as one block of four floats each, which relies on rows without padding. A 45 x
// 26 buffer gives 4680 floats; the size comes from the buffer, so a half-scale render works too.
std::vector<float> floatsOf(const host::PixelBuffer& b) {
    std::vector<float> out(std::size_t(b.width()) * std::size_t(b.height()) * 4);
    std::memcpy(out.data(), b.data(), out.size() * sizeof(float));
    return out;
}

struct Case {
    const char* what;
    std::function<void(EffectHost&)> settings;
    double scale;
};

std::shared_ptr<host::PixelBuffer> renderWith(bool metal, const Case& c, int w, int h) {
    EffectHost effect(EffectHostOptions{4, kReleaseBundlePath, EffectHostOptions::projectOf(w, h), metal});
    effect.connectSource(steadyFrames(sourceFrame(w, h), 0.0, 50.0));
    // The defaults case holds an empty function, and calling that would throw
    // std::bad_function_call.
    if (c.settings) c.settings(effect);
    auto image = effect.render(7.0, c.scale, c.scale);
    // Checked while the effect still exists, so an image the plug-in failed to release shows up
    // here. ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(effect.instance().liveImageCount(), 0);
    return image;
}

TEST(HostMetal, TheMetalPathGivesTheCpuPathsFrame) {
    const Case cases[] = {
        {"defaults", {}, 1.0},
        {"a look with glow",
         [](EffectHost& e) { e.instance().userSetValue(kParamPreset, number(3)); }, 1.0},
        {"glow and camera off",
         [](EffectHost& e) {
             e.set(kParamAutoFocus, number(0));
             e.set(kParamGlowIntensity, number(0));
         },
         1.0},
        {"a tilted camera at half scale",
         [](EffectHost& e) {
             e.set(kParamCamTiltX, number(20));
             e.set(kParamEdgeMode, number(4));
         },
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cpu = renderWith(false, c, 45, 26);
        const auto gpu = renderWith(true, c, 45, 26);
        // Stops the test on a size mismatch, since the comparison below takes one row width for
        // both images.
        ASSERT_EQ(cpu->bounds().x2, gpu->bounds().x2);
        ASSERT_EQ(cpu->bounds().y2, gpu->bounds().y2);
        EXPECT_EQ(firstDifference(floatsOf(*cpu), floatsOf(*gpu), cpu->width()), "");
        // The host let every buffer go once it had waited for the frame.
        EXPECT_EQ(MTL::StandIn::liveObjects(MTL::StandIn::ObjectKind::Buffer), 0u);
    }
}

TEST(HostMetal, TheHostReportsMetalOnlyWhenItRendersWithIt) {
    for (bool metal : {false, true}) {
        EffectHost effect(EffectHostOptions{1, kReleaseBundlePath, EffectHostOptions::smallProject(), metal});
        EXPECT_EQ(effect.hostObject().props().getString(host::kPropMetalRenderSupported),
                  metal ? "true" : "false");
        // The plug-in's own claim stays "true" in both modes; the host's property alone follows
        // the switch.
        EXPECT_EQ(effect.plugin().descriptor().props().getString(host::kPropMetalRenderSupported), "true");
    }
}

}  // namespace
}  // namespace ostrel::test
