#pragma once

// The test binary's one plug-in: a factory whose describe, describe-in-context
// and create-instance steps each test sets, and a fixture that installs a
// fresh fake host and loads the plug-in through its main entry.

#include "fake_host.h"

#include "ofxsImageEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace testplugin {

constexpr const char* kIdentifier = "org.ostrel.test.SupportProbe";
constexpr unsigned int kMajor = 1;
constexpr unsigned int kMinor = 28;

struct Hooks {
  std::function<void(OFX::ImageEffectDescriptor&)> describe;
  std::function<void(OFX::ImageEffectDescriptor&, OFX::ContextEnum)> describeInContext;
  std::function<OFX::ImageEffect*(OfxImageEffectHandle, OFX::ContextEnum)> createInstance;
  std::function<void()> load;
};

Hooks& hooks();

/** @brief How often the library called OFX::Plugin::getPluginIDs in this process. */
extern std::atomic<int> gGetPluginIDsCalls;

class TestFactory final : public OFX::PluginFactoryHelper<TestFactory> {
 public:
  TestFactory();
  void load() override;
  void describe(OFX::ImageEffectDescriptor& desc) override;
  void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) override;
  OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum context) override;
};

/** @brief An effect instance that renders nothing. */
class NullEffect : public OFX::ImageEffect {
 public:
  explicit NullEffect(OfxImageEffectHandle h) : OFX::ImageEffect(h) {}
  void render(const OFX::RenderArguments&) override {}
};

/** @brief Sends an action to the plug-in's main entry. */
OfxStatus send(const char* action, const void* handle = nullptr,
               OfxPropertySetStruct* inArgs = nullptr, OfxPropertySetStruct* outArgs = nullptr);

/** @brief A fresh host, the plug-in's set-host call and a load action. */
class SupportTest : public ::testing::Test {
 protected:
  fakehost::Host host;
  OfxImageEffectStruct descriptor;  // the effect handle of the describe actions

  void SetUp() override;
  void TearDown() override;

  /** @brief Describes in context, then makes an instance handle with the
   *  described clips and parameters and sends create-instance. */
  OfxImageEffectStruct& createInstance(const char* context = kOfxImageEffectContextFilter);
  void destroyInstance();

  OfxImageEffectStruct instance;
  bool instanceCreated = false;
};

}  // namespace testplugin
