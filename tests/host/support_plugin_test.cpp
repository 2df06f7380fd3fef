// The host against an effect built on the project's Support library.
#include <gtest/gtest.h>

#include "TestBundles.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace host {
namespace {

// Red rises with x and green with y, so every pixel differs and a shifted or swapped row shows up;
// blue and alpha are constant. With w 33, red runs from 0 to 32/33 and stays below 1.
std::shared_ptr<PixelBuffer> ramp(int w, int h) {
  auto f = std::make_shared<PixelBuffer>(OfxRectI{0, 0, w, h}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      f->setChannel(x, y, 0, static_cast<float>(x) / static_cast<float>(w));
      f->setChannel(x, y, 1, static_cast<float>(y) / static_cast<float>(h));
      f->setChannel(x, y, 2, 0.25f);
      f->setChannel(x, y, 3, 1.0f);
    }
  return f;
}

// Connects one fixed picture to an instance of the TestGain bundle. The 17 rows do not divide
// evenly by the 4 processors the host reports.
class SupportPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostOptions o;
    o.cpuCount = 4;
    host = std::make_unique<Host>(o);
    plugin = Plugin::load(*host, testing::bundlePath("TestGain"));
    InstanceSettings s;
    s.project.width = 33;
    s.project.height = 17;
    instance = plugin->createInstance(kOfxImageEffectContextFilter, s);
    ClipFrames frames;
    // The time is ignored, so every frame is the same picture. The callback captures this and must
    // not be called once the fixture is gone.
    frames.frameAt = [this](double) { return std::shared_ptr<const PixelBuffer>(source); };
    instance->connectClip("Source", frames);
  }
  // Takes things down in the reverse order of their making: instance, plugin, and then the host as
  // a member.
  void TearDown() override {
    instance.reset();
    plugin.reset();
  }
  std::shared_ptr<PixelBuffer> source = ramp(33, 17);
  std::unique_ptr<Host> host;
  std::unique_ptr<Plugin> plugin;
  std::unique_ptr<Instance> instance;
};

TEST_F(SupportPluginTest, DescribesThroughTheSupportLibrary) {
  EXPECT_EQ(plugin->identifier(), "org.ostrel.tests.Gain");
  EXPECT_EQ(plugin->versionMajor(), 2u);
  EXPECT_EQ(plugin->descriptor().props().getString(kOfxPropLabel), "Gain");
  EXPECT_EQ(plugin->contexts(), std::vector<std::string>{kOfxImageEffectContextFilter});
  // The centre of the 33 by 17 project: 33 / 2 = 16.5 and 17 / 2 = 8.5.
  EXPECT_EQ(instance->requireParam("centre").value().numbers, (std::vector<double>{16.5, 8.5}));
}

TEST_F(SupportPluginTest, RendersInBandsOverTheHostThreads) {
  auto out = instance->render(RenderRequest{});
  ASSERT_EQ(out->width(), 33);
  ASSERT_EQ(out->height(), 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) {
      // No parameter was set, so the factor of 2 is the plugin's default gain. Doubling these
      // floats is exact, so no tolerance is needed.
      ASSERT_EQ(out->channel(x, y, 0), source->channel(x, y, 0) * 2.0f) << x << "," << y;
      ASSERT_EQ(out->channel(x, y, 1), source->channel(x, y, 1) * 2.0f) << x << "," << y;
      ASSERT_EQ(out->channel(x, y, 3), 1.0f);
    }
  EXPECT_EQ(instance->liveImageCount(), 0);
}

TEST_F(SupportPluginTest, LookWritesTheGainAsAPluginEdit) {
  // Setting "preset" makes the plugin itself write 0.5 to "gain", which turns the blue of 0.25
  // into 0.125.
  instance->userSetValue("preset", ParamValue{{1.0}, ""});
  EXPECT_EQ(instance->requireParam("gain").value().numbers, std::vector<double>{0.5});
  auto out = instance->render(RenderRequest{});
  EXPECT_EQ(out->channel(10, 3, 2), 0.125f);
}

TEST_F(SupportPluginTest, IdentityAndAbort) {
  instance->userSetValue("gain", ParamValue{{1.0}, ""});
  EXPECT_TRUE(instance->isIdentity(0).identity);
  // With a gain of 3 a rendered pixel at x 5 would have red 5/33 * 3, about 0.45, so the 0 below
  // shows that it was not written.
  instance->userSetValue("gain", ParamValue{{3.0}, ""});
  instance->setAbort(true);
  auto out = instance->render(RenderRequest{});  // every band stops before its first row
  EXPECT_EQ(out->channel(5, 5, 0), 0.0f);
}

}  // namespace
}  // namespace host
}  // namespace ostrel
