// Interacts: the overlay entry a described effect publishes, interact
// instances and the replies of their actions.

#include "test_plugin.h"

#include "ofxsInteract.h"
#include "ofxsSupportPrivate.h"

#include <cstring>

namespace {

using testplugin::hooks;
using testplugin::SupportTest;

// Runs an overlay interact the way a host does: describing the effect publishes an entry point as
// a property, and the fixture calls that entry with its own interact handle. Behind the entry the
// library builds a ProbeInteract for the effect instance named in the interact's properties, then
// routes draw and pen actions to it and turns its bool results into statuses. The order matters:
// describe the effect, create its instance, link it to the interact, then create the interact. The
// counter shows whether interacts that were built are also deleted.
int gInteractsAlive = 0;

class ProbeInteract : public OFX::OverlayInteract {
 public:
  // The fetches can throw, and they come before the increment. A constructor that throws gets no
  // destructor call, so a failed attempt leaves the count at its old value.
  ProbeInteract(OfxInteractHandle h, OFX::ImageEffect* effect) : OFX::OverlayInteract(h) {
    givenEffect = effect;
    // A parameter the effect lacks makes construction fail.
    centre = effect->fetchDouble2DParam("centre");
    addParamToSlaveTo(centre);
    addParamToSlaveTo(effect->fetchDoubleParam("size"));
    // "centre" is added a second time on purpose, so that the published list can be checked for
    // duplicates.
    addParamToSlaveTo(centre);
    ++gInteractsAlive;
  }
  ~ProbeInteract() override { --gInteractsAlive; }

  bool draw(const OFX::DrawArgs& args) override {
    // Recorded before the early return, so a test can tell that draw ran even when it had no
    // context to draw with.
    lastPixelScale = args.pixelScale;
    // The draw suite is optional and its pointer may be null on a host without it. Returning false
    // makes the action reply with the default.
    if (!OFX::Private::gDrawSuite || !args.context) return false;
    const OfxRGBAColourF colour{1.0f, 0.65f, 0.2f, 1.0f};
    OFX::Private::gDrawSuite->setColour(args.context, &colour);
    return true;
  }
  bool penDown(const OFX::PenArgs& args) override {
    lastPen = args.penPosition;
    // Any position right of zero counts as a hit, which lets a test choose the reply through x
    // alone.
    return args.penPosition.x > 0.0;
  }
  bool penMotion(const OFX::PenArgs& args) override {
    centre->setValue(args.penPosition.x, args.penPosition.y);
    requestRedraw();
    return true;
  }

  // Exposes the base class's own effect pointer, to be compared with the one passed to the
  // constructor.
  OFX::ImageEffect* effect() const { return _effect; }
  OFX::ImageEffect* givenEffect = nullptr;
  OFX::Double2DParam* centre = nullptr;
  OfxPointD lastPixelScale{0.0, 0.0};
  OfxPointD lastPen{0.0, 0.0};
};

class ProbeOverlay : public OFX::DefaultEffectOverlayDescriptor<ProbeOverlay, ProbeInteract> {};

class Interact : public SupportTest {
 protected:
  OfxPluginEntryPoint* entry = nullptr;
  OfxInteract interact;
  bool interactCreated = false;

  // The effect must be described before the entry can be read, and its instance must exist before
  // an interact can be created for it.
  void SetUp() override {
    SupportTest::SetUp();
    hooks().describe = [](OFX::ImageEffectDescriptor& d) {
      d.setOverlayInteractDescriptor(new ProbeOverlay);
    };
    hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
      d.defineDouble2DParam("centre");
      d.defineDoubleParam("size")->setDefault(1.0);
    };
    ASSERT_EQ(testplugin::send(kOfxActionDescribe, &descriptor), kOfxStatOK);
    void* value = descriptor.props.ptr(kOfxImageEffectPluginPropOverlayInteractV2);
    // The property holds an object pointer while the entry is a function pointer. Copying the
    // bytes avoids a static_cast that the language does not allow between the two.
    std::memcpy(&entry, &value, sizeof(entry));
    ASSERT_NE(entry, nullptr);
    createInstance();
    interact.props.setPtr(kOfxPropEffectInstance, &instance);
    interact.props.setDbl(kOfxInteractPropPixelScale, 2.0, 0);
    interact.props.setDbl(kOfxInteractPropPixelScale, 2.0, 1);
  }
  // The interact goes first, because it keeps pointers to the effect and its parameters, which the
  // base class's teardown ends.
  void TearDown() override {
    if (interactCreated) {
      EXPECT_EQ(send(kOfxActionDestroyInstance), kOfxStatOK);
    }
    SupportTest::TearDown();
  }

  // Within the fixture this hides testplugin::send, so actions meant for the effect need the
  // qualified name.
  OfxStatus send(const char* action, OfxPropertySetStruct* in = nullptr) {
    return entry(action, &interact, in, nullptr);
  }
  // A failed ASSERT returns from here before the flag is set, so TearDown does not destroy an
  // interact that was not created.
  void create() {
    ASSERT_EQ(send(kOfxActionDescribe), kOfxStatOK);
    ASSERT_EQ(send(kOfxActionCreateInstance), kOfxStatOK);
    interactCreated = true;
  }
  ProbeInteract* probe() {
    // The void pointer is read back as Interact first and then cast down, since casting it
    // straight to the derived class would skip any base offset.
    return static_cast<ProbeInteract*>(
        static_cast<OFX::Interact*>(interact.props.ptr(kOfxPropInstanceData)));
  }
  OfxPropertySetStruct penArgs(double x, double y) {
    OfxPropertySetStruct in;
    in.setDbl(kOfxPropTime, 1.0);
    in.setDbl(kOfxInteractPropPixelScale, 1.0, 0);
    in.setDbl(kOfxInteractPropPixelScale, 1.0, 1);
    in.setDbl(kOfxInteractPropPenPosition, x, 0);
    in.setDbl(kOfxInteractPropPenPosition, y, 1);
    return in;
  }
};

TEST_F(Interact, InstanceIsMadeForTheEffectAndListsItsParametersOnce) {
  create();
  ProbeInteract* p = probe();
  ASSERT_NE(p, nullptr);
  OFX::ImageEffect* effect = static_cast<OFX::ImageEffect*>(instance.props.ptr(kOfxPropInstanceData));
  EXPECT_EQ(p->givenEffect, effect);
  EXPECT_EQ(p->effect(), effect);
  EXPECT_EQ(interact.props.strings(kOfxInteractPropSlaveToParam),
            (std::vector<std::string>{"centre", "size"}));
  EXPECT_DOUBLE_EQ(p->getPixelScale().x, 2.0);
  EXPECT_EQ(gInteractsAlive, 1);
  // Destroyed by hand to see the count drop; clearing the flag keeps TearDown from sending the
  // action again.
  ASSERT_EQ(send(kOfxActionDestroyInstance), kOfxStatOK);
  interactCreated = false;
  EXPECT_EQ(gInteractsAlive, 0);
}

TEST_F(Interact, DrawUsesTheHostsDrawSuiteAndContext) {
  create();
  OfxDrawContext context;
  OfxPropertySetStruct in;
  in.setDbl(kOfxPropTime, 1.0);
  in.setDbl(kOfxInteractPropPixelScale, 0.5, 0);
  in.setDbl(kOfxInteractPropPixelScale, 0.5, 1);
  EXPECT_EQ(send(kOfxInteractActionDraw, &in), kOfxStatReplyDefault);  // no context
  EXPECT_DOUBLE_EQ(probe()->lastPixelScale.x, 0.5);
  in.setPtr(kOfxInteractPropDrawContext, &context);
  // With a context the single setColour call succeeds in reaching the host, hence a count of one.
  EXPECT_EQ(send(kOfxInteractActionDraw, &in), kOfxStatOK);
  EXPECT_EQ(context.calls, 1);
}

TEST_F(Interact, PenEventsReplyByWhatTheInteractReturns) {
  create();
  OfxPropertySetStruct hit = penArgs(960.0, 540.0), miss = penArgs(-1.0, 0.0);
  EXPECT_EQ(send(kOfxInteractActionPenDown, &hit), kOfxStatOK);
  EXPECT_DOUBLE_EQ(probe()->lastPen.y, 540.0);
  EXPECT_EQ(send(kOfxInteractActionPenDown, &miss), kOfxStatReplyDefault);
  EXPECT_EQ(send(kOfxInteractActionPenUp, &hit), kOfxStatReplyDefault);  // the base's default

  EXPECT_EQ(send(kOfxInteractActionPenMotion, &hit), kOfxStatOK);
  // The new centre is checked in the host's parameter, so the motion went through the wrapper and
  // did not just stay in the interact.
  EXPECT_EQ(instance.params.params.at("centre")->d, (std::vector<double>{960.0, 540.0}));
  EXPECT_EQ(interact.redraws, 1);
}

TEST_F(Interact, AFailedConstructionGivesItsStatusAndNoInstance) {
  // An effect without the "centre" parameter.
  OfxImageEffectStruct bare;
  bare.props.setStr(kOfxImageEffectPropContext, kOfxImageEffectContextFilter);
  ASSERT_EQ(testplugin::send(kOfxActionCreateInstance, &bare), kOfxStatOK);
  // Points the interact at the bare effect, whose missing "centre" makes the constructor throw.
  // The interact flag stays false, so TearDown leaves it alone.
  interact.props.setPtr(kOfxPropEffectInstance, &bare);
  EXPECT_EQ(send(kOfxActionCreateInstance), kOfxStatErrUnknown);
  EXPECT_EQ(gInteractsAlive, 0);
  EXPECT_FALSE(interact.props.has(kOfxPropInstanceData));
  EXPECT_EQ(send(kOfxInteractActionDraw), kOfxStatErrBadHandle);
  // The bare effect is a local, so its instance has to be destroyed before the handle goes out of
  // scope.
  EXPECT_EQ(testplugin::send(kOfxActionDestroyInstance, &bare), kOfxStatOK);
}

// A missing argument is an error and not a zero default: time and scale are given, so the absent
// pen position alone fails the action.
TEST_F(Interact, ArgumentsTheHostLeftOutFailTheAction) {
  create();
  OfxPropertySetStruct in;  // no pen position
  in.setDbl(kOfxPropTime, 1.0);
  in.setDbl(kOfxInteractPropPixelScale, 1.0, 0);
  in.setDbl(kOfxInteractPropPixelScale, 1.0, 1);
  EXPECT_EQ(send(kOfxInteractActionPenDown, &in), kOfxStatErrMissingHostFeature);
}

}  // namespace
