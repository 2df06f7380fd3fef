// Effect instances: creation and destruction, parameter and clip fetch,
// images, and the instance actions' arguments and replies.

#include "test_plugin.h"

#include "ofxGPURender.h"
#include "ofxsImageEffect.h"

#include <functional>
#include <stdexcept>

namespace {

using testplugin::hooks;
using testplugin::send;
using testplugin::SupportTest;

// Plays the host towards one effect instance: actions go in as OpenFX property sets, the Support
// library turns them into virtual calls on a Probe, and the tests check the status, the reply
// properties and the fake host's own structs. The Instance fixture describes a fixed set of clips
// and parameters and hands out the Probe, whose callbacks each test fills in to steer a reply.
// Tests that use the Probe create the instance first, because the pointer is null until the
// creation hook has run. Values are checked from both sides, through the library's wrappers and in
// the host structs behind them. This counter ties the two ends of a Probe's life together, so a
// leaked or doubly kept instance shows up as a wrong number.
int gProbesAlive = 0;

// An effect whose overrides forward to optional callbacks, so each test supplies just the
// behaviour it needs. An empty callback makes the override do nothing or return false, which
// stands for an effect that leaves the action alone.
class Probe : public OFX::ImageEffect {
 public:
  // The count goes up after the base constructor has finished, so a base that throws leaves it
  // untouched and the destructor's decrement always has a matching increment.
  explicit Probe(OfxImageEffectHandle h) : OFX::ImageEffect(h) { ++gProbesAlive; }
  ~Probe() override { --gProbesAlive; }

  std::function<void(const OFX::RenderArguments&)> onRender;
  std::function<bool(const OFX::IsIdentityArguments&, OFX::Clip*&, double&)> onIdentity;
  std::function<void(const OFX::FramesNeededArguments&, OFX::FramesNeededSetter&)> onFrames;
  // Names are appended in the order the calls arrive, so comparing the whole vector also catches a
  // call that comes twice or under the wrong kind.
  std::vector<std::string> changedParams, changedClips;
  // Holds the arguments of the latest changedParam call; changedClip does not write here.
  OFX::InstanceChangedArgs lastChange{};

  void render(const OFX::RenderArguments& a) override {
    if (onRender) onRender(a);
  }
  // c and t are left as they came in when no callback is set, which is fine because a false result
  // means they carry no answer.
  bool isIdentity(const OFX::IsIdentityArguments& a, OFX::Clip*& c, double& t) override {
    return onIdentity ? onIdentity(a, c, t) : false;
  }
  void getFramesNeeded(const OFX::FramesNeededArguments& a, OFX::FramesNeededSetter& s) override {
    if (onFrames) onFrames(a, s);
  }
  void changedParam(const OFX::InstanceChangedArgs& a, const std::string& name) override {
    lastChange = a;
    changedParams.push_back(name);
  }
  void changedClip(const OFX::InstanceChangedArgs&, const std::string& name) override {
    changedClips.push_back(name);
  }
};

// Fixture for a described effect with two clips and one parameter of each kind under test. The
// defaults differ from zero so that a value which was never copied or read cannot pass for a
// correct one.
class Instance : public SupportTest {
 protected:
  // Borrowed: the creation hook sets it and the destroy action deletes the object, so it must not
  // be used after destroyInstance().
  Probe* probe = nullptr;

  // Only installs the hooks; no instance exists until a test calls createInstance(), which leaves
  // a test free to replace a hook before that.
  void SetUp() override {
    SupportTest::SetUp();
    hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
      d.defineClip("Source");
      d.defineClip("Output");
      d.defineDoubleParam("mix")->setDefault(1.0);
      d.defineDouble2DParam("centre")->setDefault(0.5, 0.25);
      d.defineRGBParam("tint")->setDefault(1.0, 0.5, 0.25);
      d.defineBooleanParam("on")->setDefault(true);
      d.defineChoiceParam("mode")->setDefault(2);
      d.defineIntParam("seed")->setDefault(7);
      d.defineStringParam("name")->setDefault("My Preset");
      d.definePushButtonParam("press");
    };
    // The new Probe is handed over through the return value, and the fixture keeps a plain pointer
    // to it. Capturing this is what lets the hook store that pointer.
    hooks().createInstance = [this](OfxImageEffectHandle h, OFX::ContextEnum) {
      return probe = new Probe(h);
    };
  }

  // The host's side of a parameter, used to plant values or failures and to see what a wrapper
  // wrote. The at() lookup throws for a name the instance lacks instead of adding an empty entry.
  OfxParamStruct& param(const char* name) { return *instance.params.params.at(name); }
  OfxImageClipStruct& clip(const char* name) { return *instance.clips.at(name); }
};

TEST_F(Instance, CreatedOnTheHandleAndDeletedOnDestroy) {
  createInstance(kOfxImageEffectContextGeneral);
  ASSERT_NE(probe, nullptr);
  // The instance data is a void pointer, so the address has to be compared as the ImageEffect
  // pointer the library works with, not as a Probe pointer.
  EXPECT_EQ(instance.props.ptr(kOfxPropInstanceData), static_cast<OFX::ImageEffect*>(probe));
  EXPECT_EQ(probe->getHandle(), &instance);
  EXPECT_EQ(probe->getContext(), OFX::eContextGeneral);
  EXPECT_EQ(gProbesAlive, 1);
  destroyInstance();
  EXPECT_EQ(gProbesAlive, 0);
  // The property must be cleared as well as the object deleted, otherwise a later action on this
  // handle would reach a dead effect.
  EXPECT_EQ(instance.props.ptr(kOfxPropInstanceData), nullptr);
}

// Covers an exception that leaves the creation hook after an effect object has already been built.
TEST_F(Instance, AFailedConstructionLeavesNoInstance) {
  hooks().createInstance = [](OfxImageEffectHandle h, OFX::ContextEnum) -> OFX::ImageEffect* {
    // The unique_ptr owns the Probe while the fetch throws, so unwinding deletes it and the count
    // goes from 1 back to 0. The release() line is not reached.
    std::unique_ptr<Probe> p(new Probe(h));
    p->fetchDoubleParam("no such parameter");
    return p.release();
  };
  OfxPropertySetStruct in;
  in.setStr(kOfxImageEffectPropContext, kOfxImageEffectContextFilter);
  ASSERT_EQ(send(kOfxImageEffectActionDescribeInContext, &descriptor, &in), kOfxStatOK);
  instance.props.setStr(kOfxImageEffectPropContext, kOfxImageEffectContextFilter);
  // The host's status for the unknown parameter name travels through the exception and comes back
  // as the reply of the create action.
  EXPECT_EQ(send(kOfxActionCreateInstance, &instance), kOfxStatErrUnknown);
  EXPECT_EQ(gProbesAlive, 0);
  EXPECT_FALSE(instance.props.has(kOfxPropInstanceData));
  // Actions for a handle without an instance are refused.
  EXPECT_EQ(send(kOfxImageEffectActionRender, &instance), kOfxStatErrBadHandle);
}

TEST_F(Instance, ParametersReadAndWriteTheHostsValues) {
  createInstance();
  OFX::DoubleParam* mix = probe->fetchDoubleParam("mix");
  // A second fetch by the same name gives the same wrapper, so pointers an effect keeps stay
  // interchangeable with freshly fetched ones.
  EXPECT_EQ(probe->fetchDoubleParam("mix"), mix);
  EXPECT_DOUBLE_EQ(mix->getValue(), 1.0);
  // The host looks for a value at the exact time first and falls back to the plain value. Time 12
  // therefore gives 0.25, while time 11 has no entry and gives the default 1.0.
  param("mix").dAtTime[12.0] = {0.25};
  EXPECT_DOUBLE_EQ(mix->getValueAtTime(12.0), 0.25);
  EXPECT_DOUBLE_EQ(mix->getValueAtTime(11.0), 1.0);
  mix->setValue(0.5);
  EXPECT_EQ(param("mix").d, std::vector<double>{0.5});

  double x = 0, y = 0;
  OFX::Double2DParam* centre = probe->fetchDouble2DParam("centre");
  centre->getValue(x, y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_DOUBLE_EQ(y, 0.25);
  centre->setValue(960.0, 540.0);
  // No value is stored for time 3, so the read falls back to the pair that setValue has just
  // written.
  centre->getValueAtTime(3.0, x, y);
  EXPECT_DOUBLE_EQ(x, 960.0);
  EXPECT_DOUBLE_EQ(y, 540.0);

  double r = 0, g = 0, b = 0;
  OFX::RGBParam* tint = probe->fetchRGBParam("tint");
  tint->getValueAtTime(0.0, r, g, b);
  EXPECT_DOUBLE_EQ(g, 0.5);
  EXPECT_DOUBLE_EQ(b, 0.25);
  tint->setValue(0.1, 0.2, 0.3);
  // Compares the whole vector on the host's side, which checks the component order and that
  // exactly three values were written.
  EXPECT_EQ(param("tint").d, (std::vector<double>{0.1, 0.2, 0.3}));

  OFX::BooleanParam* on = probe->fetchBooleanParam("on");
  EXPECT_TRUE(on->getValue());
  on->setValue(false);
  EXPECT_FALSE(on->getValueAtTime(1.0));

  int mode = -1;
  OFX::ChoiceParam* choice = probe->fetchChoiceParam("mode");
  choice->getValue(mode);
  EXPECT_EQ(mode, 2);
  // The stored default is 2, so reading 3 at time 4 shows that the time reached the host.
  param("mode").iAtTime[4.0] = 3;
  choice->getValueAtTime(4.0, mode);
  EXPECT_EQ(mode, 3);
  choice->setValue(0);
  EXPECT_EQ(param("mode").i, 0);

  OFX::IntParam* seed = probe->fetchIntParam("seed");
  EXPECT_EQ(seed->getValueAtTime(0.0), 7);
  seed->setValue(9);
  EXPECT_EQ(seed->getValue(), 9);

  std::string text;
  OFX::StringParam* name = probe->fetchStringParam("name");
  name->getValue(text);
  EXPECT_EQ(text, "My Preset");
  name->setValue("Other");
  name->getValueAtTime(2.0, text);
  EXPECT_EQ(text, "Other");

  EXPECT_EQ(probe->fetchPushButtonParam("press")->getName(), "press");
}

// A wrong kind and an unknown name are different errors: the first is a TypeRequest, the second a
// Suite exception that carries the host's status.
TEST_F(Instance, FetchingByTheWrongKindOrAnUnknownName) {
  createInstance();
  EXPECT_THROW(probe->fetchIntParam("mix"), OFX::Exception::TypeRequest);
  probe->fetchDoubleParam("mix");
  // Repeats the wrong-kind request once a wrapper for "mix" exists, so the type must also be
  // checked when the name has been fetched before.
  EXPECT_THROW(probe->fetchBooleanParam("mix"), OFX::Exception::TypeRequest);
  try {
    probe->fetchDoubleParam("nothing");
    FAIL() << "no exception";
  } catch (const OFX::Exception::Suite& e) {
    EXPECT_EQ(e.status(), kOfxStatErrUnknown);
  }
  EXPECT_THROW(probe->fetchClip("Nothing"), OFX::Exception::Suite);
}

// The wrapper is fetched while the host still answers normally; the failure is planted afterwards,
// so it is the value call itself that throws.
TEST_F(Instance, AFailingValueCallThrowsTheHostsStatus) {
  createInstance();
  OFX::DoubleParam* mix = probe->fetchDoubleParam("mix");
  param("mix").valueStatus = kOfxStatErrBadHandle;
  try {
    mix->getValue();
    FAIL() << "no exception";
  } catch (const OFX::Exception::Suite& e) {
    EXPECT_EQ(e.status(), kOfxStatErrBadHandle);
  }
  // Out of memory is the special case: it surfaces as std::bad_alloc, not as a Suite exception
  // with a status.
  param("mix").valueStatus = kOfxStatErrMemory;
  EXPECT_THROW(mix->setValue(0.0), std::bad_alloc);
}

TEST_F(Instance, IdentityAnswersWithTheClipAndTime) {
  createInstance();
  // The callback fills c and t only from time 5 on, so one test covers both replies: 2.0 is not an
  // identity, 7.5 is.
  probe->onIdentity = [this](const OFX::IsIdentityArguments& a, OFX::Clip*& c, double& t) {
    if (a.time < 5.0) return false;
    c = probe->fetchClip("Source");
    t = a.time;
    return true;
  };
  OfxPropertySetStruct in, out;
  in.setDbl(kOfxPropTime, 2.0);
  in.setDbl(kOfxImageEffectPropRenderScale, 1.0, 0);
  in.setDbl(kOfxImageEffectPropRenderScale, 1.0, 1);
  for (int k = 0; k < 4; ++k) in.setInt(kOfxImageEffectPropRenderWindow, k, k);
  EXPECT_EQ(send(kOfxImageEffectActionIsIdentity, &instance, &in, &out), kOfxStatReplyDefault);
  // A false answer must leave the reply empty. This has to be checked before the second send,
  // which writes into the same property set.
  EXPECT_FALSE(out.has(kOfxPropName));
  in.setDbl(kOfxPropTime, 7.5);
  EXPECT_EQ(send(kOfxImageEffectActionIsIdentity, &instance, &in, &out), kOfxStatOK);
  EXPECT_EQ(out.str(kOfxPropName), "Source");
  EXPECT_DOUBLE_EQ(out.dbl(kOfxPropTime), 7.5);
}

TEST_F(Instance, FramesNeededAreSetPerClip) {
  createInstance();
  OfxPropertySetStruct in, out;
  in.setDbl(kOfxPropTime, 12.0);
  // Sent before the callback is set, so the setter is not used and the reply stays at the default.
  EXPECT_EQ(send(kOfxImageEffectActionGetFramesNeeded, &instance, &in, &out), kOfxStatReplyDefault);
  probe->onFrames = [this](const OFX::FramesNeededArguments& a, OFX::FramesNeededSetter& s) {
    // Asks for the single frame two before the current one: at time 12 both ends of the range are
    // 12 - 2 = 10.
    s.setFramesNeeded(*probe->fetchClip("Source"), OfxRangeD{a.time - 2.0, a.time - 2.0});
  };
  EXPECT_EQ(send(kOfxImageEffectActionGetFramesNeeded, &instance, &in, &out), kOfxStatOK);
  // The reply property is named by a fixed prefix plus the clip's name. "Output" was not set by
  // the effect, so no property may appear for it.
  EXPECT_DOUBLE_EQ(out.dbl("OfxImageClipPropFrameRange_Source", 0), 10.0);
  EXPECT_DOUBLE_EQ(out.dbl("OfxImageClipPropFrameRange_Source", 1), 10.0);
  EXPECT_FALSE(out.has("OfxImageClipPropFrameRange_Output"));
}

TEST_F(Instance, InstanceChangedReachesChangedParamOrChangedClip) {
  createInstance();
  OfxPropertySetStruct in;
  in.setStr(kOfxPropType, kOfxTypeParameter);
  // No parameter of this name is defined. The name is passed on as text, so the effect hears of it
  // without a lookup.
  in.setStr(kOfxPropName, "preset");
  in.setStr(kOfxPropChangeReason, kOfxChangePluginEdited);
  in.setDbl(kOfxPropTime, 3.0);
  in.setDbl(kOfxImageEffectPropRenderScale, 0.5, 0);
  in.setDbl(kOfxImageEffectPropRenderScale, 0.5, 1);
  // The reply is the default even though the effect handled the change; the calls recorded below
  // are the proof that it was delivered.
  EXPECT_EQ(send(kOfxActionInstanceChanged, &instance, &in), kOfxStatReplyDefault);
  EXPECT_EQ(probe->changedParams, std::vector<std::string>{"preset"});
  EXPECT_EQ(probe->lastChange.reason, OFX::eChangePluginEdit);
  EXPECT_DOUBLE_EQ(probe->lastChange.time, 3.0);
  EXPECT_DOUBLE_EQ(probe->lastChange.renderScale.x, 0.5);

  // The same property set is reused with a new type and name. The type alone decides whether
  // changedParam or changedClip is called.
  in.setStr(kOfxPropType, kOfxTypeClip);
  in.setStr(kOfxPropName, "Source");
  EXPECT_EQ(send(kOfxActionInstanceChanged, &instance, &in), kOfxStatReplyDefault);
  EXPECT_EQ(probe->changedClips, std::vector<std::string>{"Source"});
}

TEST_F(Instance, ActionsTheEffectLeavesAloneGetTheDefaultReply) {
  createInstance();
  // One argument set serves the whole list: it holds the union of what these actions are given
  // here, and each action picks out what it needs.
  OfxPropertySetStruct in, out;
  in.setDbl(kOfxPropTime, 1.0);
  in.setStr(kOfxPropChangeReason, kOfxChangeUserEdited);
  in.setDbl(kOfxImageEffectPropRenderScale, 1.0, 0);
  in.setDbl(kOfxImageEffectPropRenderScale, 1.0, 1);
  in.setDbl(kOfxImageEffectPropFrameRange, 0.0, 0);
  in.setDbl(kOfxImageEffectPropFrameRange, 10.0, 1);
  for (int k = 0; k < 4; ++k) in.setDbl(kOfxImageEffectPropRegionOfInterest, 1.0, k);
  const char* const actions[] = {kOfxActionPurgeCaches,
                                 kOfxActionSyncPrivateData,
                                 kOfxImageEffectActionBeginSequenceRender,
                                 kOfxImageEffectActionEndSequenceRender,
                                 kOfxImageEffectActionGetRegionOfDefinition,
                                 kOfxImageEffectActionGetRegionsOfInterest,
                                 kOfxImageEffectActionGetClipPreferences,
                                 kOfxImageEffectActionGetTimeDomain,
                                 kOfxActionBeginInstanceEdit,
                                 kOfxActionEndInstanceEdit,
                                 kOfxActionBeginInstanceChanged,
                                 kOfxActionEndInstanceChanged,
                                 "OfxActionNobodyKnows"};
  // The last entry is an action name the library does not know; it must be answered like one the
  // effect ignores, not as an error.
  for (const char* action : actions)
    EXPECT_EQ(send(action, &instance, &in, &out), kOfxStatReplyDefault) << action;
  // The reply set is shared by every action above, so one check at the end shows that none of them
  // wrote a property.
  EXPECT_TRUE(out.values.empty());
}

// Arguments for a render at time 4 without any GPU property. The two scales and the four window
// edges all differ, so values read from the wrong index can be told apart.
OfxPropertySetStruct renderArgs() {
  OfxPropertySetStruct in;
  in.setDbl(kOfxPropTime, 4.0);
  in.setDbl(kOfxImageEffectPropRenderScale, 0.5, 0);
  in.setDbl(kOfxImageEffectPropRenderScale, 1.0, 1);
  const int window[] = {1, 2, 30, 40};
  for (int k = 0; k < 4; ++k) in.setInt(kOfxImageEffectPropRenderWindow, window[k], k);
  return in;
}

TEST_F(Instance, RenderArgumentsCarryTheGPUQueuesOnlyWhenEnabled) {
  createInstance();
  OFX::RenderArguments seen{};
  // Copies the arguments out, because the reference is good only for the duration of the call.
  probe->onRender = [&](const OFX::RenderArguments& a) { seen = a; };
  // These two serve as distinct addresses; nothing reads them as queues.
  int metalQueue = 0, clQueue = 0;

  OfxPropertySetStruct in = renderArgs();
  // A host that sets no GPU property at all must still get a successful render, with all three
  // flags false.
  ASSERT_EQ(send(kOfxImageEffectActionRender, &instance, &in), kOfxStatOK);
  EXPECT_DOUBLE_EQ(seen.time, 4.0);
  EXPECT_DOUBLE_EQ(seen.renderScale.x, 0.5);
  EXPECT_EQ(seen.renderWindow.x2, 30);
  EXPECT_EQ(seen.renderWindow.y2, 40);
  EXPECT_FALSE(seen.isEnabledMetalRender || seen.isEnabledOpenCLRender || seen.isEnabledCudaRender);

  in.setInt(kOfxImageEffectPropMetalEnabled, 1);
  in.setPtr(kOfxImageEffectPropMetalCommandQueue, &metalQueue);
  // OpenCL is off although its queue is present, so the pointer must be dropped: the enabled flag
  // decides, not the presence of a queue.
  in.setInt(kOfxImageEffectPropOpenCLEnabled, 0);
  in.setPtr(kOfxImageEffectPropOpenCLCommandQueue, &clQueue);
  ASSERT_EQ(send(kOfxImageEffectActionRender, &instance, &in), kOfxStatOK);
  EXPECT_TRUE(seen.isEnabledMetalRender);
  EXPECT_EQ(seen.pMetalCmdQ, &metalQueue);
  EXPECT_FALSE(seen.isEnabledOpenCLRender);
  EXPECT_EQ(seen.pOpenCLCmdQ, nullptr);
}

// Exceptions must not cross the C entry point. Each is turned into a status: bad_alloc into the
// memory error, a suite exception into the status it carries.
TEST_F(Instance, RenderFailuresBecomeTheirStatus) {
  createInstance();
  OfxPropertySetStruct in = renderArgs();
  probe->onRender = [](const OFX::RenderArguments&) { throw std::bad_alloc(); };
  EXPECT_EQ(send(kOfxImageEffectActionRender, &instance, &in), kOfxStatErrMemory);
  probe->onRender = [](const OFX::RenderArguments&) {
    OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
  };
  EXPECT_EQ(send(kOfxImageEffectActionRender, &instance, &in), kOfxStatErrUnsupported);
}

////////////////////////////////////////////////////////////////////////////////
// Clips and images

TEST_F(Instance, ClipReportsFormatRangeAndRegion) {
  createInstance();
  clip("Source").props.setDbl(kOfxImageEffectPropFrameRange, 0.0, 0);
  clip("Source").props.setDbl(kOfxImageEffectPropFrameRange, 100.0, 1);
  clip("Source").props.setStr(kOfxImageEffectPropPixelDepth, kOfxBitDepthHalf);
  // The region is a field of the fake clip, not one of its properties, and its negative left edge
  // shows that the origin need not be zero.
  clip("Source").rod = OfxRectD{-10.0, 0.0, 1910.0, 1080.0};
  OFX::Clip* src = probe->fetchClip("Source");
  EXPECT_EQ(probe->fetchClip("Source"), src);
  EXPECT_EQ(src->name(), "Source");
  EXPECT_EQ(src->getPixelDepth(), OFX::eBitDepthHalf);
  EXPECT_EQ(src->getPixelComponents(), OFX::ePixelComponentRGBA);
  EXPECT_DOUBLE_EQ(src->getFrameRange().max, 100.0);
  EXPECT_DOUBLE_EQ(src->getRegionOfDefinition(0.0).x1, -10.0);
}

TEST_F(Instance, FetchedImagesDescribeTheirPixelsAndAreReleased) {
  createInstance();
  // Bounds exclude their upper edges, so this is 23 - (-10) = 33 pixels by 22 - 5 = 17 rows. At
  // four floats, or 16 bytes, a pixel, a packed row takes 528 bytes.
  auto image = fakehost::makeImage(OfxRectI{-10, 5, 23, 22});
  clip("Source").images[6.0] = image.get();
  OFX::Clip* src = probe->fetchClip("Source");

  // A failed status from the host means there is no image at this time, which is an ordinary null
  // result and not an exception.
  EXPECT_EQ(src->fetchImage(5.0), nullptr);  // the host has none there
  std::unique_ptr<OFX::Image> img(src->fetchImage(6.0));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(host.outstandingImages.size(), 1u);
  EXPECT_EQ(img->getPixelDepth(), OFX::eBitDepthFloat);
  EXPECT_EQ(img->getPixelComponents(), OFX::ePixelComponentRGBA);
  EXPECT_EQ(img->getPixelComponentCount(), 4);
  EXPECT_EQ(img->getRowBytes(), 33 * 16);
  EXPECT_EQ(img->getBounds().x1, -10);
  EXPECT_EQ(img->getBounds().y2, 22);

  const char* base = static_cast<const char*>(img->getPixelData());
  EXPECT_EQ(img->getPixelAddress(-10, 5), base);
  // The last pixel is 21 - 5 = 16 rows up and 22 - (-10) = 32 pixels in, both counted from the
  // corner of the bounds and not from the origin.
  EXPECT_EQ(img->getPixelAddress(22, 21), base + 16 * (33 * 16) + 32 * 16);
  EXPECT_EQ(img->getPixelAddress(0, 6), base + 33 * 16 + 10 * 16);
  // One point just outside each edge. The coordinates 23 and 22 are the upper bounds themselves
  // and already count as outside.
  for (auto xy : {std::pair<int, int>{-11, 5}, {23, 5}, {0, 4}, {0, 22}})
    EXPECT_EQ(img->getPixelAddress(xy.first, xy.second), nullptr) << xy.first << "," << xy.second;

  // Deleting the wrapper is what hands the image back to the host, so the caller must own the
  // result of fetchImage.
  img.reset();
  EXPECT_TRUE(host.outstandingImages.empty());
}

TEST_F(Instance, TopDownRowsAreAddressedThroughTheirNegativeStride) {
  createInstance();
  // Five pixels of 16 bytes give a stride of -80. Row 0 is then the last row in memory, at byte
  // 160, and row 2 starts at byte 0.
  auto image = fakehost::makeImage(OfxRectI{0, 0, 5, 3}, -5 * 16);
  clip("Source").images[0.0] = image.get();
  std::unique_ptr<OFX::Image> img(probe->fetchClip("Source")->fetchImage(0.0));
  const char* row0 = static_cast<const char*>(img->getPixelAddress(0, 0));
  EXPECT_EQ(static_cast<const char*>(img->getPixelAddress(0, 2)), row0 - 2 * 5 * 16);
  // Every address stays inside the buffer.
  const char* first = reinterpret_cast<const char*>(image->pixels.data());
  // The last pixel of row 2 lies 4 * 16 = 64 bytes into the buffer, which ties the addresses to
  // the real start of the allocation.
  EXPECT_EQ(static_cast<const char*>(img->getPixelAddress(4, 2)), first + 4 * 16);
}

TEST_F(Instance, AnImageThatCannotBeReadIsReleasedAgain) {
  createInstance();
  auto image = fakehost::makeImage(OfxRectI{0, 0, 4, 4});
  // Without bounds the host still hands the image out, and reading it fails afterwards. The
  // library holds the handle by then and must give it back before the exception leaves.
  image->props.values.erase(kOfxImagePropBounds);
  clip("Source").images[0.0] = image.get();
  EXPECT_THROW(probe->fetchClip("Source")->fetchImage(0.0), OFX::Exception::PropertyUnknownToHost);
  EXPECT_TRUE(host.outstandingImages.empty());

  // Unlike the plain failure that yields null, running out of memory is thrown.
  host.getImageStatus = kOfxStatErrMemory;
  EXPECT_THROW(probe->fetchClip("Source")->fetchImage(0.0), std::bad_alloc);
}

TEST_F(Instance, CustomComponentsHaveNoPixelAddresses) {
  createInstance();
  auto image = fakehost::makeImage(OfxRectI{0, 0, 2, 2}, 0, kOfxBitDepthFloat, "OfxImageComponentWeird");
  clip("Source").images[0.0] = image.get();
  std::unique_ptr<OFX::Image> img(probe->fetchClip("Source")->fetchImage(0.0));
  EXPECT_EQ(img->getPixelComponents(), OFX::ePixelComponentCustom);
  // The point lies inside the bounds, so the null comes from the custom components and not from
  // the range check.
  EXPECT_EQ(img->getPixelAddress(0, 0), nullptr);
}

TEST_F(Instance, AbortAsksTheHost) {
  createInstance();
  EXPECT_FALSE(probe->abort());
  // The answer changes on a live instance, so the second call must ask the host again and not
  // reuse the first result.
  instance.abortAnswer = 1;
  EXPECT_TRUE(probe->abort());
}

}  // namespace
