// The bundle's entry points, the plug-in record and the unique-id rule.

#include "test_plugin.h"

#include "ofxsSupportPrivate.h"

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using testplugin::gGetPluginIDsCalls;

// Each test runs in its own process under CTest, so this one sees the
// library's very first entry-point calls.
TEST(Registration, ConcurrentFirstCallsRegisterOnce) {
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  // Sized before the threads start and written one element per thread, so the results need no
  // lock.
  std::vector<OfxPlugin*> records(kThreads, nullptr);
  std::vector<int> counts(kThreads, 0);
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      // Odd threads ask for the record and even ones for the count, so either entry point may be
      // the first call and has to do the registration.
      if (k % 2)
        records[static_cast<size_t>(k)] = OfxGetPlugin(0);
      else
        counts[static_cast<size_t>(k)] = OfxGetNumberOfPlugins();
    });
  for (auto& t : threads) t.join();

  EXPECT_EQ(gGetPluginIDsCalls.load(), 1);
  for (int k = 0; k < kThreads; ++k) {
    // Odd threads must all have got the same record pointer that a later call returns.
    if (k % 2)
      EXPECT_EQ(records[static_cast<size_t>(k)], OfxGetPlugin(0));
    else
      EXPECT_EQ(counts[static_cast<size_t>(k)], 1);
  }
}

TEST(Registration, RecordCarriesTheFactorysIdentity) {
  ASSERT_EQ(OfxGetNumberOfPlugins(), 1);
  const OfxPlugin* record = OfxGetPlugin(0);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->pluginApi, "OfxImageEffectPluginAPI");
  EXPECT_EQ(record->apiVersion, 1);
  EXPECT_STREQ(record->pluginIdentifier, testplugin::kIdentifier);
  EXPECT_EQ(record->pluginVersionMajor, 1u);
  EXPECT_EQ(record->pluginVersionMinor, 28u);
  EXPECT_EQ(record->setHost, &OFX::Private::setHost);
  EXPECT_NE(record->mainEntry, nullptr);
  // Asking for the count and the record, even repeatedly, shares a single registration.
  EXPECT_EQ(gGetPluginIDsCalls.load(), 1);
}

TEST(Registration, OnlyIndexZeroHasARecord) {
  EXPECT_NE(OfxGetPlugin(0), nullptr);
  // Indexes on both sides of the valid one give null, negative ones included.
  for (int nth : {1, 2, -1, 1 << 30}) EXPECT_EQ(OfxGetPlugin(nth), nullptr) << nth;
}

TEST(Registration, UniqueIdIsIdentifierThenMajorThenMinor) {
  // The numbers are appended as plain decimals with no separator, so versions 1 and 28 give "128".
  EXPECT_EQ(OFX::Private::makePluginUID("com.veldmark.OstrelCRT", 1, 28), "com.veldmark.OstrelCRT128");
  EXPECT_EQ(OFX::Private::makePluginUID("a.B", 0, 0), "a.B00");
  EXPECT_EQ(OFX::Private::makePluginUID("a.B", 12, 3), "a.B123");
}

// A second factory class with its own unique id. It is not in the plug-in list, so its empty steps
// are not reached through the entry points.
class SecondProbe final : public OFX::PluginFactoryHelper<SecondProbe> {
 public:
  SecondProbe() : OFX::PluginFactoryHelper<SecondProbe>("org.ostrel.test.Second", 2, 5) {}
  void describe(OFX::ImageEffectDescriptor&) override {}
  void describeInContext(OFX::ImageEffectDescriptor&, OFX::ContextEnum) override {}
  OFX::ImageEffect* createInstance(OfxImageEffectHandle, OFX::ContextEnum) override {
    return nullptr;
  }
};

TEST(Registration, AFactoryClassIsConstructedOnlyOnce) {
  // Static, so this first object lives on while the second construction is tried.
  static SecondProbe first;
  EXPECT_EQ(first.getUID(), "org.ostrel.test.Second25");
  EXPECT_EQ(first.getID(), "org.ostrel.test.Second");
  EXPECT_EQ(first.getMajorVersion(), 2u);
  EXPECT_EQ(first.getMinorVersion(), 5u);
  // The limit is kept per class: a second SecondProbe throws even though the first is a different
  // plug-in from the registered one.
  EXPECT_THROW(SecondProbe(), std::logic_error);
  // The failed construction left the class's unique id alone.
  EXPECT_EQ(first.getUID(), "org.ostrel.test.Second25");

  // Asking for the count makes sure getPluginIDs has already built its static TestFactory, which
  // makes the construction below the second one.
  ASSERT_EQ(OfxGetNumberOfPlugins(), 1);
  EXPECT_THROW(testplugin::TestFactory(), std::logic_error);
}

}  // namespace
