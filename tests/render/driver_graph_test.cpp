#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "BlurRecords.h"
#include "RenderCPU.h"
#include "cpu/CameraCPU.h"
#include "cpu/GlowCPU.h"
#include "cpu/MainPassCPU.h"
#include "passTestSupport.h"

using namespace ostrel;
using passtest::Image;
using passtest::blankImage;

namespace {

const int kSizes[][2] = {{1, 1}, {2, 1}, {5, 3}, {33, 17}};

struct GraphCase {
    bool glow, camera;
    const char* name;
};

const GraphCase kCases[] = {
    {false, false, "direct"}, {true, false, "glow"}, {false, true, "camera"}, {true, true, "glow+camera"}};

Image render(const CRTParams& p, const Image& src) {
    Image dst = blankImage(p.width, p.height, std::nanf(""));
    OstrelCRT_RenderCPU(p, src.data(), dst.data());
    return dst;
}

// The main pass over the whole frame, as the record asks for it.
Image mainPassImage(const CRTParams& p, const Image& src) {
    Image out = blankImage(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            mainPassPixel(p, src.data(), 1.0f, x, y,
                          out.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4);
    return out;
}

// The frame assembled pass by pass from the graph's table: main pass, then
// the glow composite over the raw base image, then the camera pass over the
// raw screen (or base) image.
Image assembledFrame(const CRTParams& p, const Image& src, bool glow, bool camera) {
    Image img = mainPassImage(p, src);
    if (glow) {
        GlowLevels levels = makeGlowLevels(p, img.data());
        Image composite = blankImage(p.width, p.height);
        compositeGlow(p, src.data(), img.data(), levels, composite.data());
        img = composite;
    }
    if (camera) {
        CameraPyramid pyramid(img.data(), p.width, p.height);
        Image out = blankImage(p.width, p.height);
        renderCameraPass(p, src.data(), pyramid, out.data());
        img = out;
    }
    return img;
}

}  // namespace

TEST(DriverGraph, EveryCaseChainsItsPassesOnEveryFrameSize) {
    for (const auto& size : kSizes)
        for (const GraphCase& c : kCases) {
            CRTParams p = passtest::graphRecord(size[0], size[1], c.glow, c.camera);
            Image src = passtest::rampImage(size[0], size[1]);
            EXPECT_TRUE(passtest::bitEqual(render(p, src), assembledFrame(p, src, c.glow, c.camera)))
                << c.name << " " << size[0] << "x" << size[1];
        }
}

// With the camera on and the glow off, the camera pass reads the main pass's
// raw colour, neither finished nor mixed: values above 1 reach it uncompressed.
// (The main pass clamps its input at 0, so its raw colour is never negative;
// the camera pass's own handling of negative screen values is in its suite.)
TEST(DriverGraph, CameraSeesTheRawMainPassOutput) {
    const int w = 33, h = 17;
    Image src = passtest::rampImage(w, h);
    CRTParams p = passtest::graphRecord(w, h, false, true);
    p.brightness = 2.0f;
    p.tonemap = 0.5f;
    p.mixAmt = 0.8f;

    Image raw = mainPassImage(p, src);
    float highest = 0.0f;
    for (std::size_t i = 0; i < raw.size(); i += 4) highest = std::fmax(highest, raw[i]);
    ASSERT_GT(highest, 1.0f);  // the output stage would have compressed this

    CameraPyramid pyramid(raw.data(), w, h);
    Image want = blankImage(w, h);
    renderCameraPass(p, src.data(), pyramid, want.data());
    EXPECT_TRUE(passtest::bitEqual(render(p, src), want));
}

// A threshold above every base value makes every glow level zero, and the
// composite then adds exactly nothing to the direct result.
TEST(DriverGraph, GlowBelowItsThresholdAddsExactlyNothing) {
    for (const auto& size : kSizes) {
        CRTParams on = passtest::graphRecord(size[0], size[1], true, false);
        on.glowThreshold = 100.0f;
        CRTParams off = on;
        off.glowIntensity = 0.0f;
        off.applyMixInMain = 1;
        Image src = passtest::rampImage(size[0], size[1]);
        EXPECT_TRUE(passtest::bitEqual(render(on, src), render(off, src))) << size[0] << "x" << size[1];
    }
}

TEST(DriverGraph, SameInputsGiveTheSameFrameOnAnyThread) {
    const int w = 33, h = 17;
    CRTParams p = passtest::graphRecord(w, h, true, true);
    p.noiseAmt = 0.3f;
    p.seed = 42;
    p.frame = 7;
    p.ssaa = 2;
    Image src = passtest::rampImage(w, h);
    Image first = render(p, src);
    EXPECT_TRUE(passtest::bitEqual(render(p, src), first));

    Image a, b;
    std::thread ta([&] { a = render(p, src); });
    std::thread tb([&] { b = render(p, src); });
    ta.join();
    tb.join();
    EXPECT_TRUE(passtest::bitEqual(a, first));
    EXPECT_TRUE(passtest::bitEqual(b, first));
}

TEST(DriverGraph, EmptyOrNegativeSizeLeavesDstUntouched) {
    const int sizes[][2] = {{0, 5}, {5, 0}, {0, 0}, {-3, 5}, {5, -1}, {INT_MIN, INT_MIN}};
    Image src = passtest::rampImage(5, 5);
    for (const auto& size : sizes)
        for (const GraphCase& c : kCases) {
            CRTParams p = passtest::graphRecord(5, 5, c.glow, c.camera);
            p.width = size[0];
            p.height = size[1];
            Image dst = blankImage(5, 5, -7.0f), before = dst;
            OstrelCRT_RenderCPU(p, src.data(), dst.data());
            EXPECT_TRUE(passtest::bitEqual(dst, before)) << c.name << " " << size[0] << "x" << size[1];
        }
}
