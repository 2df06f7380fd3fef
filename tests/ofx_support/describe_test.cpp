// Describe and describe-in-context: effect, clip and parameter descriptors,
// the overlay hand-over and the exception-to-status mapping.

#include "test_plugin.h"

#include "ofxGPURender.h"
#include "ofxsImageEffect.h"

#include <new>
#include <stdexcept>

namespace {

using testplugin::hooks;
using testplugin::send;
using testplugin::SupportTest;

using Describe = SupportTest;

// Runs the describe action against the effect and returns the status that the host would see, so
// exceptions thrown in a hook have already been turned into codes.
OfxStatus describe(OfxImageEffectStruct& effect) { return send(kOfxActionDescribe, &effect); }

// Runs describe-in-context with the context name as the single in-argument. The name is passed on
// unchecked, which lets a test send a context that does not exist. The argument set lives on the
// stack and is valid only during the call.
OfxStatus describeIn(OfxImageEffectStruct& effect, const char* context) {
  OfxPropertySetStruct in;
  in.setStr(kOfxImageEffectPropContext, context);
  return send(kOfxImageEffectActionDescribeInContext, &effect, &in);
}

// The hook runs inside the describe action, and the checks then read the host-side property set
// directly. That covers both the property each setter picks and the way it encodes the value.
TEST_F(Describe, EffectSettersWriteTheirProperties) {
  hooks().describe = [](OFX::ImageEffectDescriptor& d) {
    d.setLabels("Label", "Short", "Long");
    d.setPluginGrouping("Group");
    d.setPluginDescription("Text");
    d.addSupportedContext(OFX::eContextFilter);
    // A second context has to be appended at index 1 and not overwrite index 0; the comparison of
    // the whole list below shows both, in the order of the calls.
    d.addSupportedContext(OFX::eContextGeneral);
    d.addSupportedBitDepth(OFX::eBitDepthFloat);
    d.setSingleInstance(false);
    d.setTemporalClipAccess(true);
    d.setSupportsMetalRender(true);
    d.setNoSpatialAwareness(false);
  };
  ASSERT_EQ(describe(descriptor), kOfxStatOK);
  const OfxPropertySetStruct& p = descriptor.props;
  EXPECT_EQ(p.str(kOfxPropLabel), "Label");
  EXPECT_EQ(p.str(kOfxPropShortLabel), "Short");
  EXPECT_EQ(p.str(kOfxPropLongLabel), "Long");
  EXPECT_EQ(p.str(kOfxImageEffectPluginPropGrouping), "Group");
  EXPECT_EQ(p.str(kOfxPropPluginDescription), "Text");
  EXPECT_EQ(p.strings(kOfxImageEffectPropSupportedContexts),
            (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
  EXPECT_EQ(p.strings(kOfxImageEffectPropSupportedPixelDepths),
            std::vector<std::string>{kOfxBitDepthFloat});
  // integer() throws when the property was never written, so a 0 here proves that false was sent
  // and not merely left out.
  EXPECT_EQ(p.integer(kOfxImageEffectPluginPropSingleInstance), 0);
  EXPECT_EQ(p.integer(kOfxImageEffectPropTemporalClipAccess), 1);
  // These two flags travel as the strings "true" and "false", whereas single instance and temporal
  // access are the integers 0 and 1.
  EXPECT_EQ(p.str(kOfxImageEffectPropMetalRenderSupported), "true");
  EXPECT_EQ(p.str(kOfxImageEffectPropNoSpatialAwareness), "false");
}

TEST_F(Describe, NewerPropertiesAreSkippedByHostsThatDoNotKnowThem) {
  // The fake host answers kOfxStatErrUnknown to writes of names listed in unknown. The two setters
  // must absorb that status without ending the description.
  descriptor.props.unknown = {kOfxImageEffectPropMetalRenderSupported,
                              kOfxImageEffectPropNoSpatialAwareness};
  hooks().describe = [](OFX::ImageEffectDescriptor& d) {
    d.setSupportsMetalRender(true);
    d.setNoSpatialAwareness(false);
    // Comes after both refused setters on purpose: the label arrives only if neither of them
    // threw.
    d.setLabel("After");
  };
  ASSERT_EQ(describe(descriptor), kOfxStatOK);
  EXPECT_EQ(descriptor.props.str(kOfxPropLabel), "After");
}

// The counterpart of the previous test: a name in illegal is answered with kOfxStatErrValue, which
// says the host knows the property but refuses the value. That is not tolerated, and the whole
// action fails.
TEST_F(Describe, ARejectedPropertyFailsTheDescription) {
  descriptor.props.illegal = {kOfxImageEffectPropMetalRenderSupported};
  hooks().describe = [](OFX::ImageEffectDescriptor& d) { d.setSupportsMetalRender(true); };
  EXPECT_EQ(describe(descriptor), kOfxStatFailed);
}

// What the host receives for each failure leaving describe.
TEST_F(Describe, ExceptionsBecomeTheirStatus) {
  // One row of the table: raise is called inside the describe hook, status is what the action must
  // return, and what names the row when a check fails.
  struct Case {
    const char* what;
    std::function<void()> raise;
    OfxStatus status;
  };
  // The two property exceptions map to different codes: an unknown property becomes
  // kOfxStatErrMissingHostFeature, an illegal value plain kOfxStatFailed. Suite exceptions keep
  // the status they carry, and the last row shows that even a thrown int must not get past the
  // action.
  const Case cases[] = {
      {"suite error", [] { OFX::throwSuiteStatusException(kOfxStatErrValue); }, kOfxStatErrValue},
      {"suite out of memory", [] { OFX::throwSuiteStatusException(kOfxStatErrMemory); },
       kOfxStatErrMemory},
      {"status exception", [] { throw OFX::Exception::Suite(kOfxStatErrUnsupported); },
       kOfxStatErrUnsupported},
      {"unknown property", [] { throw OFX::Exception::PropertyUnknownToHost("p"); },
       kOfxStatErrMissingHostFeature},
      {"illegal value", [] { throw OFX::Exception::PropertyValueIllegalToHost("p"); },
       kOfxStatFailed},
      {"bad_alloc", [] { throw std::bad_alloc(); }, kOfxStatErrMemory},
      {"runtime_error", [] { throw std::runtime_error("x"); }, kOfxStatFailed},
      {"not an exception class", [] { throw 42; }, kOfxStatFailed},
  };
  for (const Case& c : cases) {
    // The hook holds c by reference, so it has to run within the same pass of the loop; the next
    // line does that. Each pass replaces the hook of the pass before.
    hooks().describe = [&](OFX::ImageEffectDescriptor&) { c.raise(); };
    EXPECT_EQ(describe(descriptor), c.status) << c.what;
  }
}

// The reply codes are answers and not errors, so they must pass through just like kOfxStatOK. Code
// that treated everything other than kOfxStatOK as a failure would break here.
TEST_F(Describe, StatusReplyIsNotAFailure) {
  EXPECT_NO_THROW(OFX::throwSuiteStatusException(kOfxStatOK));
  EXPECT_NO_THROW(OFX::throwSuiteStatusException(kOfxStatReplyDefault));
  EXPECT_NO_THROW(OFX::throwSuiteStatusException(kOfxStatReplyYes));
  EXPECT_THROW(OFX::throwSuiteStatusException(kOfxStatFailed), OFX::Exception::Suite);
}

TEST_F(Describe, PropertyExceptionsOwnTheirMessage) {
  // The temporary string dies at the end of this statement. An exception that stored just the
  // pointer would have nothing valid to return from what() on the next line.
  OFX::Exception::PropertyUnknownToHost e(std::string("OfxPropTemporary").c_str());
  EXPECT_STREQ(e.what(), "OfxPropTemporary");
}

////////////////////////////////////////////////////////////////////////////////
// Overlay hand-over

int gOverlayDescriptorsAlive = 0;

// The smallest interact that can serve as template argument for the overlay descriptor below. It
// needs this constructor signature but has no use for the effect pointer.
class ProbeInteract : public OFX::OverlayInteract {
 public:
  ProbeInteract(OfxInteractHandle h, OFX::ImageEffect*) : OFX::OverlayInteract(h) {}
};

// Counts its live objects in the constructor and destructor, so a test can tell when the library
// deletes a descriptor that was handed to it.
class ProbeOverlay : public OFX::DefaultEffectOverlayDescriptor<ProbeOverlay, ProbeInteract> {
 public:
  ProbeOverlay() { ++gOverlayDescriptorsAlive; }
  ~ProbeOverlay() override { --gOverlayDescriptorsAlive; }
};

TEST_F(Describe, OverlayEntryIsPublishedOnlyForOverlayHosts) {
  hooks().describe = [](OFX::ImageEffectDescriptor& d) {
    // Ownership passes to the library with this call; the test never deletes the object and
    // follows it through the counter alone.
    d.setOverlayInteractDescriptor(new ProbeOverlay);
  };
  ASSERT_EQ(describe(descriptor), kOfxStatOK);
  ASSERT_TRUE(descriptor.props.has(kOfxImageEffectPluginPropOverlayInteractV2));
  EXPECT_NE(descriptor.props.ptr(kOfxImageEffectPluginPropOverlayInteractV2), nullptr);
  EXPECT_FALSE(descriptor.props.has(kOfxImageEffectPluginPropOverlayInteractV1));

  // A host without overlays: no entry, and the descriptor is still owned and deleted.
  ASSERT_EQ(send(kOfxActionUnload), kOfxStatOK);
  // Unloading destroys the descriptor kept since describe, which brings the count from 1 back to
  // 0.
  EXPECT_EQ(gOverlayDescriptorsAlive, 0);
  // Changed while the plug-in is unloaded, so that the load on the next line already meets a host
  // without overlays.
  host.hostProps.setInt(kOfxImageEffectPropSupportsOverlays, 0);
  ASSERT_EQ(send(kOfxActionLoad), kOfxStatOK);
  // A fresh effect is needed, because descriptor still holds the V2 entry written in the first
  // half and would spoil the check for its absence.
  OfxImageEffectStruct plain;
  ASSERT_EQ(describe(plain), kOfxStatOK);
  EXPECT_FALSE(plain.props.has(kOfxImageEffectPluginPropOverlayInteractV2));
  // The hook created a descriptor this time too. The library keeps it although nothing was
  // published, so the count is 1 and not 0.
  EXPECT_EQ(gOverlayDescriptorsAlive, 1);
}

// Two descriptions create two overlay descriptors. The first must be deleted when the second takes
// its place, which leaves one alive until unload.
TEST_F(Describe, DescribingAgainReplacesTheOverlayDescriptor) {
  hooks().describe = [](OFX::ImageEffectDescriptor& d) {
    d.setOverlayInteractDescriptor(new ProbeOverlay);
  };
  ASSERT_EQ(describe(descriptor), kOfxStatOK);
  ASSERT_EQ(describe(descriptor), kOfxStatOK);
  EXPECT_EQ(gOverlayDescriptorsAlive, 1);
  ASSERT_EQ(send(kOfxActionUnload), kOfxStatOK);
  EXPECT_EQ(gOverlayDescriptorsAlive, 0);
  // Puts the plug-in back into the loaded state it had when the test began.
  ASSERT_EQ(send(kOfxActionLoad), kOfxStatOK);
}

////////////////////////////////////////////////////////////////////////////////
// Describe in context: clips and parameters

TEST_F(Describe, ContextReachesTheFactory) {
  std::vector<OFX::ContextEnum> seen;
  hooks().describeInContext = [&](OFX::ImageEffectDescriptor&, OFX::ContextEnum c) {
    seen.push_back(c);
  };
  EXPECT_EQ(describeIn(descriptor, kOfxImageEffectContextFilter), kOfxStatOK);
  EXPECT_EQ(describeIn(descriptor, kOfxImageEffectContextGeneral), kOfxStatOK);
  // The made-up name fails before the factory is asked: the action returns kOfxStatFailed, and the
  // list below still has just two entries.
  EXPECT_EQ(describeIn(descriptor, "OfxImageEffectContextMadeUp"), kOfxStatFailed);
  EXPECT_EQ(seen, (std::vector<OFX::ContextEnum>{OFX::eContextFilter, OFX::eContextGeneral}));
}

TEST_F(Describe, ClipSettersWriteTheirProperties) {
  hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
    OFX::ClipDescriptor* src = d.defineClip("Source");
    src->addSupportedComponent(OFX::ePixelComponentRGBA);
    src->setTemporalClipAccess(true);
    src->setSupportsTiles(false);
    src->setIsMask(false);
    // Defining a clip again under the same name must give back the same descriptor and not a
    // second one for the same host clip.
    EXPECT_EQ(d.defineClip("Source"), src);
  };
  ASSERT_EQ(describeIn(descriptor, kOfxImageEffectContextFilter), kOfxStatOK);
  const OfxPropertySetStruct& p = descriptor.clips.at("Source")->props;
  EXPECT_EQ(p.strings(kOfxImageEffectPropSupportedComponents),
            std::vector<std::string>{kOfxImageComponentRGBA});
  EXPECT_EQ(p.integer(kOfxImageEffectPropTemporalClipAccess), 1);
  // As with the effect flags, a written 0 is told apart from a missing property, since reading a
  // missing one throws.
  EXPECT_EQ(p.integer(kOfxImageEffectPropSupportsTiles), 0);
  EXPECT_EQ(p.integer(kOfxImageClipPropIsMask), 0);
}

TEST_F(Describe, ParameterSettersWriteTheirProperties) {
  hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
    // The sequence of define calls in this hook matters, because the host's parameter order is
    // compared with it below. The page and the group count as parameters of their own.
    OFX::PageParamDescriptor* page = d.definePageParam("Controls");
    OFX::GroupParamDescriptor* group = d.defineGroupParam("g");
    group->setLabel("Group");
    group->setOpen(true);

    OFX::DoubleParamDescriptor* dbl = d.defineDoubleParam("amount");
    dbl->setLabels("Amount", "Amount", "Amount");
    dbl->setScriptName("amount");
    dbl->setHint("How much");
    dbl->setDefault(0.12);
    dbl->setRange(-8, 8);
    dbl->setIncrement(0.02);
    dbl->setDisplayRange(-3, 3);
    // Takes the group's descriptor, but what reaches the host is the group's name, "g".
    dbl->setParent(*group);
    page->addChild(*dbl);

    OFX::Double2DParamDescriptor* centre = d.defineDouble2DParam("centre");
    centre->setDoubleType(OFX::eDoubleTypeXYAbsolute);
    centre->setDefaultCoordinateSystem(OFX::eCoordinatesNormalised);
    centre->setDefault(0.5, 0.25);
    centre->setDimensionLabels("x", "y");
    // Second child of the page. Children are listed in the order they were added, and the
    // parameters from "folder" onwards are never added, so the list ends with "mode".
    page->addChild(*centre);

    OFX::ChoiceParamDescriptor* choice = d.defineChoiceParam("mode");
    choice->setHint("Pick one");
    // Options are added here without a label or an order, so the hint must stay as set and no
    // order property may appear.
    choice->appendOption("First");
    choice->appendOption("Second");
    // The default of a choice is an index into its options, so 1 selects "Second".
    choice->setDefault(1);
    choice->setEvaluateOnChange(false);
    page->addChild(*choice);

    OFX::StringParamDescriptor* path = d.defineStringParam("folder");
    path->setStringType(OFX::eStringTypeFilePath);
    path->setDefault("/tmp");
    OFX::IntParamDescriptor* seed = d.defineIntParam("seed");
    seed->setRange(0, 10000);
    seed->setDisplayRange(0, 100);
    OFX::RGBParamDescriptor* tint = d.defineRGBParam("tint");
    tint->setDefault(1, 0.5, 0.25);
    OFX::BooleanParamDescriptor* on = d.defineBooleanParam("on");
    on->setDefault(true);
    d.definePushButtonParam("press")->setHint("Press");
  };
  ASSERT_EQ(describeIn(descriptor, kOfxImageEffectContextFilter), kOfxStatOK);
  auto props = [&](const char* name) -> const OfxPropertySetStruct& {
    return descriptor.params.params.at(name)->props;
  };
  EXPECT_EQ(descriptor.params.order,
            (std::vector<std::string>{"Controls", "g", "amount", "centre", "mode", "folder", "seed",
                                      "tint", "on", "press"}));
  EXPECT_EQ(props("Controls").strings(kOfxParamPropPageChild),
            (std::vector<std::string>{"amount", "centre", "mode"}));
  EXPECT_EQ(props("g").str(kOfxPropLabel), "Group");
  EXPECT_EQ(props("g").integer(kOfxParamPropGroupOpen), 1);

  const OfxPropertySetStruct& a = props("amount");
  EXPECT_EQ(a.str(kOfxParamPropType), kOfxParamTypeDouble);
  EXPECT_EQ(a.str(kOfxParamPropScriptName), "amount");
  EXPECT_EQ(a.str(kOfxParamPropHint), "How much");
  EXPECT_EQ(a.str(kOfxParamPropParent), "g");
  EXPECT_DOUBLE_EQ(a.dbl(kOfxParamPropDefault), 0.12);
  EXPECT_DOUBLE_EQ(a.dbl(kOfxParamPropMin), -8.0);
  EXPECT_DOUBLE_EQ(a.dbl(kOfxParamPropMax), 8.0);
  EXPECT_DOUBLE_EQ(a.dbl(kOfxParamPropDisplayMin), -3.0);
  EXPECT_DOUBLE_EQ(a.dbl(kOfxParamPropDisplayMax), 3.0);
  EXPECT_DOUBLE_EQ(a.dbl(kOfxParamPropIncrement), 0.02);

  const OfxPropertySetStruct& c = props("centre");
  EXPECT_EQ(c.str(kOfxParamPropDoubleType), kOfxParamDoubleTypeXYAbsolute);
  EXPECT_EQ(c.str(kOfxParamPropDefaultCoordinateSystem), kOfxParamCoordinatesNormalised);
  // Index 1 is the second component of the pair (0.5, 0.25).
  EXPECT_DOUBLE_EQ(c.dbl(kOfxParamPropDefault, 1), 0.25);
  EXPECT_EQ(c.strings(kOfxParamPropDimensionLabel), (std::vector<std::string>{"x", "y"}));
  // No range was set on this parameter, and the library must not send one of its own.
  EXPECT_FALSE(c.has(kOfxParamPropMin));

  const OfxPropertySetStruct& m = props("mode");
  EXPECT_EQ(m.strings(kOfxParamPropChoiceOption), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(m.str(kOfxParamPropHint), "Pick one");
  EXPECT_FALSE(m.has(kOfxParamPropChoiceOrder));
  EXPECT_EQ(m.integer(kOfxParamPropDefault), 1);
  EXPECT_EQ(m.integer(kOfxParamPropEvaluateOnChange), 0);

  EXPECT_EQ(props("folder").str(kOfxParamPropStringMode), kOfxParamStringIsFilePath);
  EXPECT_EQ(props("folder").str(kOfxParamPropDefault), "/tmp");
  EXPECT_EQ(props("seed").integer(kOfxParamPropMax), 10000);
  EXPECT_EQ(props("seed").integer(kOfxParamPropDisplayMax), 100);
  // Index 2 is the third component of (1, 0.5, 0.25), so reaching it shows that all three were
  // written.
  EXPECT_DOUBLE_EQ(props("tint").dbl(kOfxParamPropDefault, 2), 0.25);
  EXPECT_EQ(props("on").integer(kOfxParamPropDefault), 1);
  EXPECT_EQ(props("press").str(kOfxParamPropHint), "Press");
}

// Each labelled option adds a line "name: label" to the hint. B has no label and adds nothing, so
// the hint goes from "Pick one" to "Pick one", "A: the first" and "C: the third" on three lines.
TEST_F(Describe, ChoiceOptionLabelsAreAddedToTheHint) {
  hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
    OFX::ChoiceParamDescriptor* choice = d.defineChoiceParam("mode");
    choice->setHint("Pick one");
    choice->appendOption("A", "the first");
    choice->appendOption("B");
    choice->appendOption("C", "the third", 0);
  };
  ASSERT_EQ(describeIn(descriptor, kOfxImageEffectContextFilter), kOfxStatOK);
  const OfxPropertySetStruct& m = descriptor.params.params.at("mode")->props;
  EXPECT_EQ(m.str(kOfxParamPropHint), "Pick one\nA: the first\nC: the third");
  // Only C was given an order, namely 0. A and B get their own positions, 0 and 1, so the list has
  // one entry for each option and reads 0, 1, 0.
  EXPECT_EQ(m.values.at(kOfxParamPropChoiceOrder).i, (std::vector<int>{0, 1, 0}));
}

TEST_F(Describe, RedefiningAParameter) {
  hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
    OFX::DoubleParamDescriptor* first = d.defineDoubleParam("x");
    // The library has to answer the repeated call from its own records, because the fake host
    // refuses a second definition of a name with kOfxStatErrExists.
    EXPECT_EQ(d.defineDoubleParam("x"), first);
    EXPECT_EQ(d.getParamDescriptor("x"), first);
    // Looking up a name that was not defined gives null; it neither throws nor defines the
    // parameter.
    EXPECT_EQ(d.getParamDescriptor("y"), nullptr);
    d.defineIntParam("x");  // another kind: the description fails
  };
  EXPECT_EQ(describeIn(descriptor, kOfxImageEffectContextFilter), kOfxStatFailed);
}

TEST_F(Describe, HostRefusingAParameterGivesItsStatus) {
  // Makes the host refuse each parameter definition. The code has to come back from the action
  // unchanged, and not flattened to kOfxStatFailed.
  descriptor.params.defineStatus = kOfxStatErrMemory;
  hooks().describeInContext = [](OFX::ImageEffectDescriptor& d, OFX::ContextEnum) {
    d.defineDoubleParam("x");
  };
  EXPECT_EQ(describeIn(descriptor, kOfxImageEffectContextFilter), kOfxStatErrMemory);
}

}  // namespace
