/*
 * Builds the one plug-in the tests talk to and drives it through its C entry point as a host
 * would. Factory steps forward to the process-wide hooks, and without a create hook an instance is
 * a NullEffect. The fixture sets the host, loads, describes in context, creates, and on the way
 * out destroys and unloads, in that order. Hooks are cleared at both ends, so a test sets its own
 * after SetUp.
 */
#include "test_plugin.h"

namespace testplugin {

std::atomic<int> gGetPluginIDsCalls{0};

Hooks& hooks() {
  static Hooks h;
  return h;
}

TestFactory::TestFactory() : OFX::PluginFactoryHelper<TestFactory>(kIdentifier, kMajor, kMinor) {}

void TestFactory::load() {
  if (hooks().load) hooks().load();
}

void TestFactory::describe(OFX::ImageEffectDescriptor& desc) {
  if (hooks().describe) hooks().describe(desc);
}

void TestFactory::describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) {
  if (hooks().describeInContext) hooks().describeInContext(desc, context);
}

OFX::ImageEffect* TestFactory::createInstance(OfxImageEffectHandle handle,
                                              OFX::ContextEnum context) {
  if (hooks().createInstance) return hooks().createInstance(handle, context);
  return new NullEffect(handle);
}

OfxStatus send(const char* action, const void* handle, OfxPropertySetStruct* inArgs,
               OfxPropertySetStruct* outArgs) {
  return OfxGetPlugin(0)->mainEntry(action, handle, inArgs, outArgs);
}

void SupportTest::SetUp() {
  hooks() = Hooks();
  fakehost::install(&host);
  // The host must be set before any action is sent, since the load action already runs against it.
  OfxGetPlugin(0)->setHost(&host.ofxHost);
  ASSERT_EQ(send(kOfxActionLoad), kOfxStatOK);
}

void SupportTest::TearDown() {
  // A live instance is destroyed before the unload. A test that has already destroyed its own has
  // cleared the flag, so the action is not sent twice.
  if (instanceCreated) destroyInstance();
  EXPECT_EQ(send(kOfxActionUnload), kOfxStatOK);
  hooks() = Hooks();
}

OfxImageEffectStruct& SupportTest::createInstance(const char* context) {
  OfxPropertySetStruct in;
  in.setStr(kOfxImageEffectPropContext, context);
  EXPECT_EQ(send(kOfxImageEffectActionDescribeInContext, &descriptor, &in), kOfxStatOK);
  // The instance's parameters and clips are copied from what the describe action just put in the
  // descriptor, so the order of these steps matters.
  fakehost::instantiateParams(descriptor.params, instance.params);
  for (const std::string& name : descriptor.clipOrder) {
    std::unique_ptr<OfxImageClipStruct> clip(new OfxImageClipStruct);
    clip->name = name;
    clip->props.setStr(kOfxImageEffectPropPixelDepth, kOfxBitDepthFloat);
    clip->props.setStr(kOfxImageEffectPropComponents, kOfxImageComponentRGBA);
    instance.clipOrder.push_back(name);
    instance.clips[name] = std::move(clip);
  }
  instance.props.setStr(kOfxImageEffectPropContext, context);
  const OfxStatus stat = send(kOfxActionCreateInstance, &instance);
  EXPECT_EQ(stat, kOfxStatOK);
  // Set only on success, so teardown sends no destroy for an instance that was not made.
  instanceCreated = stat == kOfxStatOK;
  return instance;
}

void SupportTest::destroyInstance() {
  EXPECT_EQ(send(kOfxActionDestroyInstance, &instance), kOfxStatOK);
  instanceCreated = false;
}

}  // namespace testplugin

void OFX::Plugin::getPluginIDs(OFX::PluginFactoryArray& ids) {
  ++testplugin::gGetPluginIDsCalls;
  // A local static is built once and outlives the list, which keeps just its address.
  static testplugin::TestFactory factory;
  ids.push_back(&factory);
}
