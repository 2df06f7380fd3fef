/*
 * These tests drive the host from the application's side and check it against what a real plug-in
 * binary saw. The fixture loads the TestInvert bundle, creates a filter instance and connects a
 * small known frame. A test then renders, edits parameters or calls the C suites directly. Results
 * come back two ways: through pixels and properties read from the host's objects, and through log
 * messages the plug-in sends, which the reports helper looks up by id. The host keeps that log
 * across calls, so tests that compare whole lists depend on it having been cleared after setup.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestBundles.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace host {
namespace {

using testing::bundlePath;
using testing::reports;

// A 5 x 3 float RGBA frame whose pixel (x, y) is (x/10, y/10, 0.5, 1).
std::shared_ptr<PixelBuffer> smallFrame() {
  // The upper bounds are exclusive, so x runs 0..4 and y runs 0..2.
  auto f = std::make_shared<PixelBuffer>(OfxRectI{0, 0, 5, 3}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      f->setChannel(x, y, 0, static_cast<float>(x) / 10.0f);
      f->setChannel(x, y, 1, static_cast<float>(y) / 10.0f);
      f->setChannel(x, y, 2, 0.5f);
      f->setChannel(x, y, 3, 1.0f);
    }
  return f;
}

// Wraps one frame as a clip. The first and last frame numbers are what the host publishes as the
// clip's frame range; they don't limit the callback.
ClipFrames framesOf(std::shared_ptr<PixelBuffer> frame, double first = 0, double last = 10) {
  ClipFrames f;
  // The time is ignored, so a request for any time yields the same buffer. Capturing the shared
  // pointer by value keeps the frame alive as long as the callback exists, even when the caller
  // passed a temporary such as smallFrame().
  f.frameAt = [frame](double) { return std::shared_ptr<const PixelBuffer>(frame); };
  f.firstFrame = first;
  f.lastFrame = last;
  return f;
}

ParamValue number(double v) { return ParamValue{{v}, ""}; }

// Each test gets its own host, plug-in and instance, so parameter edits and messages never carry
// over from one test to the next.
class InstanceTest : public ::testing::Test {
 protected:
  // The source frame is ready here because default member initialisers run before the constructor
  // body. Clearing comes last: loading, describing and connecting the clip all make the plug-in
  // log, and those entries would otherwise appear in the lists the tests compare.
  explicit InstanceTest(HostOptions o = HostOptions{}) : host(withCpus(o)) {
    plugin = Plugin::load(host, bundlePath("TestInvert"));
    instance = plugin->createInstance(kOfxImageEffectContextFilter, InstanceSettings{});
    instance->connectClip("Source", framesOf(source));
    host.clearMessages();
  }
  static HostOptions withCpus(HostOptions o) {
    // A count of 0 means the caller left it open. Fixing it at 3 makes the thread report the same
    // on every machine.
    if (o.cpuCount == 0) o.cpuCount = 3;
    return o;
  }
  const OfxParameterSuiteV1* params() const {
    return static_cast<const OfxParameterSuiteV1*>(host.fetchSuite(kOfxParameterSuite, 1));
  }

  // The order of these members matters. They are destroyed from the bottom up, so the instance
  // goes first, then the plug-in it was created from, and the host last.
  Host host;
  std::unique_ptr<Plugin> plugin;
  std::shared_ptr<PixelBuffer> source = smallFrame();
  std::unique_ptr<Instance> instance;
};

// "amount" defaults to 1, for which the plug-in's formula s + amount * (1 - 2s) becomes 1 - s. Red
// 0.3 turns into 0.7, blue 0.5 maps onto itself, and alpha is copied.
TEST_F(InstanceTest, RendersThroughThePluginAndReleasesItsImages) {
  auto out = instance->render(RenderRequest{});
  ASSERT_EQ(out->width(), 5);
  ASSERT_EQ(out->height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_FLOAT_EQ(out->channel(x, y, 0), 1.0f - static_cast<float>(x) / 10.0f);
      EXPECT_FLOAT_EQ(out->channel(x, y, 1), 1.0f - static_cast<float>(y) / 10.0f);
      EXPECT_FLOAT_EQ(out->channel(x, y, 2), 0.5f);
      EXPECT_FLOAT_EQ(out->channel(x, y, 3), 1.0f);
    }
  // The plug-in fetched one source and one output image, and both must have been handed back by
  // the time render returns.
  EXPECT_EQ(instance->liveImageCount(), 0);
  // The fields are time, window, horizontal scale, field and the Metal flag. The six decimals come
  // from std::to_string, which the plug-in uses for its doubles.
  EXPECT_EQ(reports(host, "renderArgs"),
            std::vector<std::string>{"0.000000 0 0 5 3 1.000000 OfxFieldNone metal=0"});
}

TEST_F(InstanceTest, RenderRunsOnTheConfiguredThreadsWithTheirIndices) {
  // The report holds the thread count and then one digit per index: 1 for a thread that saw its
  // own index and knew it was spawned, 2 for one that didn't, 0 for an index that never ran.
  instance->render(RenderRequest{});
  // Every one of the 3 threads saw its own index and knew it was spawned.
  EXPECT_EQ(reports(host, "threads"), std::vector<std::string>{"3 111"});
}

TEST_F(InstanceTest, RenderScaleShrinksTheOutputAndTheSource) {
  RenderRequest r;
  r.scaleX = r.scaleY = 0.5;
  // The scaled extent is 2.5 x 1.5, which grows to 3 x 2 so that no part of the source is cut off.
  auto out = instance->render(r);
  EXPECT_EQ(out->width(), 3);  // 5 / 2 rounded outwards
  EXPECT_EQ(out->height(), 2);
  // Output pixel (0, 0) averages source pixels x 0..1, y 0..1: red 0.05.
  EXPECT_FLOAT_EQ(out->channel(0, 0, 0), 1.0f - 0.05f);
  // So small a scale leaves one pixel, the average of the whole frame.
  r.scaleX = r.scaleY = 1e-300;
  // Rounding outwards keeps even a vanishing extent at one pixel instead of none.
  out = instance->render(r);
  ASSERT_EQ(out->width(), 1);
  ASSERT_EQ(out->height(), 1);
  // Red averages (0 + 0.1 + 0.2 + 0.3 + 0.4) / 5 = 0.2 over the frame, and the plug-in then
  // inverts it.
  EXPECT_FLOAT_EQ(out->channel(0, 0, 0), 1.0f - 0.2f);
  // A zero scale is refused with an exception, unlike the tiny but positive one above.
  EXPECT_THROW(instance->render(RenderRequest{0.0, 0.0, 1.0, false, {}}), HostError);
}

// With "amount" at 0 the plug-in answers the identity action by naming its source clip, so the
// host can skip the render action. The missing "renderArgs" report is the proof that it did.
TEST_F(InstanceTest, IdentityPassesTheSourceThroughWithoutRendering) {
  instance->userSetValue("amount", number(0.0));
  host.clearMessages();
  auto out = instance->render(RenderRequest{});
  EXPECT_TRUE(reports(host, "renderArgs").empty());
  // Pixel (3, 2) keeps its source values 0.3 and 0.2; an inverting render would have given 0.7 and
  // 0.8.
  EXPECT_FLOAT_EQ(out->channel(3, 2, 0), 0.3f);
  EXPECT_FLOAT_EQ(out->channel(3, 2, 1), 0.2f);
  EXPECT_TRUE(instance->isIdentity(0.0).identity);
  EXPECT_EQ(instance->isIdentity(0.0).clip, "Source");
  // A copy for whoever may write to it; the frame itself for a reader.
  EXPECT_NE(out->data(), source->data());
  // Equal data pointers show that no pixels were copied. The caller must therefore treat the
  // result as shared with the clip.
  EXPECT_EQ(instance->renderForReading(RenderRequest{})->data(), source->data());
  RenderRequest half;
  half.scaleX = half.scaleY = 0.5;
  // At half scale the source has to be resampled, so even an identity result needs a buffer of its
  // own.
  EXPECT_NE(instance->renderForReading(half)->data(), source->data());
  instance->userSetValue("amount", number(1.0));
  // With "amount" back at 1 the effect is no longer an identity, and the reader gets a freshly
  // rendered frame.
  EXPECT_NE(instance->renderForReading(RenderRequest{})->data(), source->data());
}

TEST_F(InstanceTest, KeyframesInterpolateLinearlyForDoublesAndStepOtherwise) {
  instance->userSetValueAtTime("amount", 0.0, number(0.0));
  instance->userSetValueAtTime("amount", 10.0, number(1.0));
  instance->userSetValueAtTime("count", 0.0, number(2));
  instance->userSetValueAtTime("count", 10.0, number(8));
  Param& amount = instance->requireParam("amount");
  Param& count = instance->requireParam("count");
  struct Case {
    double t, amount, count;
  } cases[] = {{-5, 0, 2}, {0, 0, 2}, {2.5, 0.25, 2}, {9.99, 0.999, 2}, {10, 1, 8}, {20, 1, 8}};
  for (const Case& c : cases) {
    EXPECT_NEAR(amount.valueAt(c.t).numbers[0], c.amount, 1e-12) << c.t;
    EXPECT_EQ(count.valueAt(c.t).numbers[0], c.count) << c.t;
  }
  RenderRequest r;
  r.time = 5.0;
  auto out = instance->render(r);
  // The plug-in samples "amount" at the render time and gets 0.5. Red is then 0.4 + 0.5 * (1 -
  // 0.8) = 0.5.
  EXPECT_FLOAT_EQ(out->channel(4, 1, 0), 0.5f);  // half way to inverted
}

TEST_F(InstanceTest, KeysAtTheEndsOfTheDoublesStillInterpolate) {
  // Key times and values so far apart that their distances overflow.
  instance->userSetValueAtTime("written", -1e308, number(-1e308));
  // The distance between these keys is 2e308, beyond the largest double of about 1.8e308. A plain
  // (t - t0) / (t1 - t0) would divide by infinity, so the host has to interpolate without forming
  // that difference. The keys lie on the line value = time, which is why the expected values
  // repeat the times.
  instance->userSetValueAtTime("written", 1e308, number(1e308));
  Param& p = instance->requireParam("written");
  struct Case {
    double t, value;
  } cases[] = {{-1e308, -1e308}, {-5e307, -5e307}, {0, 0}, {5e307, 5e307}, {1e308, 1e308}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(p.valueAt(c.t).numbers[0], c.value) << c.t;
}

TEST_F(InstanceTest, ParameterSuiteKeysDerivativeAndIntegral) {
  const OfxParameterSuiteV1* ps = params();
  OfxParamHandle h = instance->requireParam("amount").handle();
  ASSERT_EQ(ps->paramSetValueAtTime(h, 0.0, 0.0), kOfxStatOK);
  // The declared maximum of "amount" is 1, yet the key holds 2: the later checks of slope and
  // integral only work out if the value is stored unclamped. The two keys form a ramp that rises
  // 0.5 per frame.
  ASSERT_EQ(ps->paramSetValueAtTime(h, 4.0, 2.0), kOfxStatOK);
  unsigned n = 0;
  ASSERT_EQ(ps->paramGetNumKeys(h, &n), kOfxStatOK);
  EXPECT_EQ(n, 2u);
  double t = -1;
  EXPECT_EQ(ps->paramGetKeyTime(h, 1, &t), kOfxStatOK);
  EXPECT_EQ(t, 4.0);
  // Key indices start at 0 and follow time, so with two keys index 2 is already out of range.
  EXPECT_EQ(ps->paramGetKeyTime(h, 2, &t), kOfxStatErrBadIndex);
  int index = -1;
  // The third argument is the search direction: 0 wants a key exactly at the time, 1 the next key
  // after it, -1 the last key before it. From t = 1 the next key is index 1 and the previous is
  // index 0.
  EXPECT_EQ(ps->paramGetKeyIndex(h, 4.0, 0, &index), kOfxStatOK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ps->paramGetKeyIndex(h, 1.0, 1, &index), kOfxStatOK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ps->paramGetKeyIndex(h, 1.0, -1, &index), kOfxStatOK);
  EXPECT_EQ(index, 0);
  // Nothing lies after t = 5. A search that finds no key reports failure, whereas an index out of
  // range has its own status.
  EXPECT_EQ(ps->paramGetKeyIndex(h, 5.0, 1, &index), kOfxStatFailed);
  double d = 0;
  ASSERT_EQ(ps->paramGetDerivative(h, 1.0, &d), kOfxStatOK);
  // The slope is (2 - 0) / (4 - 0).
  EXPECT_DOUBLE_EQ(d, 0.5);
  ASSERT_EQ(ps->paramGetIntegral(h, 0.0, 6.0, &d), kOfxStatOK);
  EXPECT_DOUBLE_EQ(d, 4.0 + 4.0);  // ramp 0..2 over 4 frames, then 2 for 2 frames
  double v = 0;
  ASSERT_EQ(ps->paramGetValueAtTime(h, 2.0, &v), kOfxStatOK);
  EXPECT_DOUBLE_EQ(v, 1.0);
  // Deleting needs a key at exactly that time; 3.0 falls between the keys and removes nothing.
  EXPECT_EQ(ps->paramDeleteKey(h, 3.0), kOfxStatErrBadIndex);
  EXPECT_EQ(ps->paramDeleteKey(h, 4.0), kOfxStatOK);
  EXPECT_EQ(ps->paramDeleteAllKeys(h), kOfxStatOK);
  ASSERT_EQ(ps->paramGetNumKeys(h, &n), kOfxStatOK);
  EXPECT_EQ(n, 0u);
  // Choices refuse an index outside their options.
  EXPECT_EQ(ps->paramSetValue(instance->requireParam("mode").handle(), 2), kOfxStatErrValue);
  // Descriptor parameters hold no values.
  Param* descParam = plugin->contextDescriptor(kOfxImageEffectContextFilter)->params().find("amount");
  EXPECT_EQ(ps->paramGetValue(descParam->handle(), &v), kOfxStatErrBadHandle);
}

// The first reads return the defaults the plug-in set while describing itself. The suite's get and
// set calls are variadic, so each call must pass pointers of the parameter's own type and number.
TEST_F(InstanceTest, ValuesOfEveryKindReadBackThroughTheSuite) {
  const OfxParameterSuiteV1* ps = params();
  int i = 0;
  ASSERT_EQ(ps->paramGetValue(instance->requireParam("count").handle(), &i), kOfxStatOK);
  EXPECT_EQ(i, 3);
  ASSERT_EQ(ps->paramGetValue(instance->requireParam("flag").handle(), &i), kOfxStatOK);
  EXPECT_EQ(i, 1);
  // Green starts at 1 so that reading 0 proves the suite wrote it. The plug-in sets a default for
  // red only, and the other components stay at 0.
  double r = 0, g = 1, b = 1;
  ASSERT_EQ(ps->paramGetValue(instance->requireParam("tint").handle(), &r, &g, &b), kOfxStatOK);
  EXPECT_EQ(r, 1.0);
  EXPECT_EQ(g, 0.0);
  const char* text = nullptr;
  ASSERT_EQ(ps->paramGetValue(instance->requireParam("label").handle(), &text), kOfxStatOK);
  EXPECT_STREQ(text, "hello");
  ASSERT_EQ(ps->paramSetValue(instance->requireParam("label").handle(), "world"), kOfxStatOK);
  // The pointer is fetched again, since the earlier one was obtained before the write.
  ASSERT_EQ(ps->paramGetValue(instance->requireParam("label").handle(), &text), kOfxStatOK);
  EXPECT_STREQ(text, "world");
}

// A default given in normalised coordinates is scaled by the project size and then shifted by the
// project offset: (0.5, 0.25) becomes (970, 290). The instance reports this canonical value, not
// the fraction.
TEST(InstanceDefaults, NormalisedDefaultsBecomeCanonical) {
  Host host;
  auto plugin = Plugin::load(host, bundlePath("TestInvert"));
  InstanceSettings s;
  s.project.width = 1920;
  s.project.height = 1080;
  s.project.offsetX = 10;
  s.project.offsetY = 20;
  auto instance = plugin->createInstance(kOfxImageEffectContextFilter, s);
  const ParamValue c = instance->requireParam("center").value();
  EXPECT_EQ(c.numbers, (std::vector<double>{0.5 * 1920 + 10, 0.25 * 1080 + 20}));
  EXPECT_EQ(instance->props().getDoubles(kOfxImageEffectPropProjectSize), (std::vector<double>{1920, 1080}));
  EXPECT_EQ(instance->props().getString(kOfxPropType), kOfxTypeImageEffectInstance);
}

TEST_F(InstanceTest, InstanceChangedCarriesUserAndPluginReasons) {
  // A push button has no value, so the edit carries an empty one and serves only to trigger the
  // action.
  instance->userSetValue("press", ParamValue{});
  EXPECT_EQ(reports(host, "changed"),
            (std::vector<std::string>{"press OfxChangeUserEdited", "written OfxChangePluginEdited"}));
  // While handling "press" the plug-in writes "written". That second change isn't delivered inside
  // the first: the user's bracket closes before a new one opens with the plug-in's reason.
  EXPECT_EQ(reports(host, "bracket"),
            (std::vector<std::string>{"OfxActionBeginInstanceChanged OfxChangeUserEdited",
                                      "OfxActionEndInstanceChanged OfxChangeUserEdited",
                                      "OfxActionBeginInstanceChanged OfxChangePluginEdited",
                                      "OfxActionEndInstanceChanged OfxChangePluginEdited"}));
  EXPECT_EQ(instance->requireParam("written").value().numbers, std::vector<double>{0.75});
  EXPECT_THROW(instance->userSetValue("nope", number(1)), HostError);
  EXPECT_THROW(instance->userSetValue("center", number(1)), HostError);  // two values needed
}

TEST_F(InstanceTest, ConnectingAClipIsReportedToTheInstance) {
  // Reconnecting replaces both the frame and the published range, here 0..10 by 0..3, and counts
  // as a user edit named after the clip.
  instance->connectClip("Source", framesOf(smallFrame(), 0, 3));
  EXPECT_EQ(reports(host, "changed"), std::vector<std::string>{"Source OfxChangeUserEdited"});
  EXPECT_EQ(instance->findClip("Source")->props().getDoubles(kOfxImageEffectPropFrameRange),
            (std::vector<double>{0, 3}));
}

// The plug-in answers each change of "loop" by adding 1 to it, which would go on forever without a
// limit in the host.
TEST_F(InstanceTest, EndlessPluginEditsAreCutOff) {
  instance->userSetValue("loop", number(0.0));
  const std::vector<HostMessage> messages = host.messages();
  bool reported = false;
  for (const HostMessage& m : messages) reported |= m.text.find("kept triggering each other") != std::string::npos;
  EXPECT_TRUE(reported);
  // The value counts the plug-in's writes: one in answer to the user's edit and 1000 in answer to
  // its own, after which the host stops delivering changes.
  EXPECT_EQ(instance->requireParam("loop").value().numbers, std::vector<double>{1001.0});
}

TEST_F(InstanceTest, SequenceBracketsFramesNeededAndRegionOfDefinition) {
  instance->beginSequenceRender(1, 4, 1);
  instance->endSequenceRender(1, 4, 1);
  // These reports end after the action name because sequence actions carry no change reason.
  EXPECT_EQ(reports(host, "bracket"), (std::vector<std::string>{"OfxImageEffectActionBeginSequenceRender",
                                                                "OfxImageEffectActionEndSequenceRender"}));
  // The plug-in doesn't handle this action, so the host's default applies: one range per clip that
  // starts and ends at the requested time.
  const auto needed = instance->framesNeeded(7.5);
  ASSERT_EQ(needed.at("Source").size(), 1u);
  EXPECT_EQ(needed.at("Source")[0].min, 7.5);
  EXPECT_EQ(needed.at("Source")[0].max, 7.5);
  // "count" is at its default of 3, for which the plug-in declines to answer, and the region falls
  // back to the source's 5 x 3 extent.
  const OfxRectD rod = instance->regionOfDefinition(0);
  EXPECT_EQ(rod.x2, 5.0);
  EXPECT_EQ(rod.y2, 3.0);
  Clip* src = instance->findClip("Source");
  EXPECT_EQ(src->props().getString(kOfxImageEffectPropPixelDepth), kOfxBitDepthFloat);
  EXPECT_EQ(src->props().getString(kOfxImageEffectPropComponents), kOfxImageComponentRGBA);
  EXPECT_EQ(src->props().getDoubles(kOfxImageEffectPropFrameRange), (std::vector<double>{0, 10}));
  EXPECT_EQ(src->props().getInt(kOfxImageClipPropConnected), 1);
}

TEST(InstanceRegion, InfiniteSidesEndAtTheProjectExtent) {
  Host host;
  auto plugin = Plugin::load(host, bundlePath("TestInvert"));
  InstanceSettings s;
  s.project.width = 33;
  s.project.height = 17;
  auto instance = plugin->createInstance(kOfxImageEffectContextFilter, s);
  // A source larger than the project, so the default region differs.
  auto big = std::make_shared<PixelBuffer>(OfxRectI{0, 0, 40, 20}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  instance->connectClip("Source", framesOf(big));
  struct Case {
    int count;
    OfxRectI bounds;
  };
  // With 0 all four sides are infinite and the project's 33 x 17 takes over. With 1 only left and
  // bottom are infinite, so they become 0 while 20 and 10 stay. With 3 the default is the source's
  // extent, which may exceed the project: only infinite sides are cut.
  const Case cases[] = {{0, {0, 0, 33, 17}}, {1, {0, 0, 20, 10}}, {3, {0, 0, 40, 20}}};
  for (const Case& c : cases) {
    instance->userSetValue("count", number(c.count));
    const auto out = instance->render(RenderRequest{});
    const OfxRectI b = out->bounds();
    // The C rectangle struct has no equality operator, so its sides are compared as vectors.
    EXPECT_EQ((std::vector<int>{b.x1, b.y1, b.x2, b.y2}),
              (std::vector<int>{c.bounds.x1, c.bounds.y1, c.bounds.x2, c.bounds.y2}))
        << "count " << c.count;
  }
}

TEST_F(InstanceTest, ImagesAreCountedAndReleasedOnce) {
  const auto* fx = static_cast<const OfxImageEffectSuiteV1*>(host.fetchSuite(kOfxImageEffectSuite, 1));
  OfxImageClipHandle clip = instance->findClip("Source")->handle();
  OfxPropertySetHandle a = nullptr, b = nullptr;
  // Calls the suite as a plug-in would, outside any render; a source clip can deliver images at
  // that time too.
  ASSERT_EQ(fx->clipGetImage(clip, 0.0, nullptr, &a), kOfxStatOK);
  ASSERT_EQ(fx->clipGetImage(clip, 1.0, nullptr, &b), kOfxStatOK);
  EXPECT_EQ(instance->liveImageCount(), 2);
  const auto* props = static_cast<const OfxPropertySuiteV1*>(host.fetchSuite(kOfxPropertySuite, 1));
  int bounds[4] = {0, 0, 0, 0};
  int rowBytes = 0;
  ASSERT_EQ(props->propGetIntN(a, kOfxImagePropBounds, 4, bounds), kOfxStatOK);
  ASSERT_EQ(props->propGetInt(a, kOfxImagePropRowBytes, 0, &rowBytes), kOfxStatOK);
  EXPECT_EQ(bounds[2], 5);
  // A row is 5 pixels of four 4-byte floats, 80 bytes.
  EXPECT_EQ(rowBytes, 5 * 16);
  EXPECT_EQ(fx->clipReleaseImage(a), kOfxStatOK);
  // The second release of the same handle is refused and must not lower the count again, or the
  // image still held in b would go missing from it.
  EXPECT_EQ(fx->clipReleaseImage(a), kOfxStatErrBadHandle);
  EXPECT_EQ(fx->clipReleaseImage(b), kOfxStatOK);
  EXPECT_EQ(instance->liveImageCount(), 0);
  // No render in progress: the output has no image.
  OfxPropertySetHandle out = nullptr;
  EXPECT_EQ(fx->clipGetImage(instance->findClip("Output")->handle(), 0.0, nullptr, &out), kOfxStatFailed);
  EXPECT_EQ(fx->abort(instance->handle()), 0);
  instance->setAbort(true);
  EXPECT_EQ(fx->abort(instance->handle()), 1);
}

TEST(InstanceClips, UnconnectedSourceHasNoImages) {
  Host host;
  auto plugin = Plugin::load(host, bundlePath("TestInvert"));
  auto instance = plugin->createInstance(kOfxImageEffectContextFilter, InstanceSettings{});
  // The plug-in obtains the output image first and then fails on the source. It gives the output
  // back before returning, which is why the count is 0 even after the exception.
  EXPECT_THROW(instance->render(RenderRequest{}), HostError);  // the plug-in fails without a source
  EXPECT_EQ(instance->liveImageCount(), 0);
  EXPECT_THROW(instance->connectClip("Nope", ClipFrames{}), HostError);
  // The plug-in declares only the filter and general contexts, so a generator instance can't be
  // created.
  EXPECT_THROW(plugin->createInstance(kOfxImageEffectContextGenerator, InstanceSettings{}), HostError);
}

}  // namespace
}  // namespace host
}  // namespace ostrel
