// Fetching the host suites on the load action.

#include "test_plugin.h"

#include "ofxsSupportPrivate.h"

#include "ofxProgress.h"
#include "ofxTimeLine.h"

#include <stdexcept>

namespace {

using testplugin::send;

// Sends the load and unload actions to the plugin and inspects the library's global suite pointers
// after each. The host's knobs decide which suites exist, so the tests can tell mandatory suites,
// whose absence fails the load, from optional ones, which just stay null. The fixture must install
// its host before loading, and it remembers the last load status so that a successful load is
// paired with one unload. Tests that unload by themselves reset that status, unless they load
// again.
class Load : public ::testing::Test {
 protected:
  fakehost::Host host;

  void SetUp() override {
    testplugin::hooks() = testplugin::Hooks();
    fakehost::install(&host);
    OfxGetPlugin(0)->setHost(&host.ofxHost);
  }
  OfxStatus load() { return loaded = send(kOfxActionLoad); }
  void TearDown() override {
    if (loaded == kOfxStatOK) {
      EXPECT_EQ(send(kOfxActionUnload), kOfxStatOK);
    }
  }
  // Starts as a failure, so a test that loads nothing triggers no unload.
  OfxStatus loaded = kOfxStatFailed;
};

TEST_F(Load, FetchesEveryMandatorySuite) {
  ASSERT_EQ(load(), kOfxStatOK);
  EXPECT_NE(OFX::Private::gEffectSuite, nullptr);
  EXPECT_NE(OFX::Private::gPropSuite, nullptr);
  EXPECT_NE(OFX::Private::gParamSuite, nullptr);
  EXPECT_NE(OFX::Private::gMemorySuite, nullptr);
  EXPECT_NE(OFX::Private::gThreadSuite, nullptr);
  EXPECT_NE(OFX::Private::gMessageSuite, nullptr);
  EXPECT_EQ(OFX::getImageEffectHostDescription()->hostName, "org.ostrel.testhost");
}

TEST_F(Load, AMissingMandatorySuiteFailsTheLoad) {
  const char* const mandatory[] = {kOfxImageEffectSuite, kOfxPropertySuite,   kOfxParameterSuite,
                                   kOfxMemorySuite,      kOfxMultiThreadSuite, kOfxMessageSuite};
  for (const char* suite : mandatory) {
    // Assigning replaces the whole set, so exactly one suite is missing in each round.
    host.missingSuites = {{suite, 1}};
    bool factoryLoaded = false;
    // The factory must not run when a suite is missing, because its code may rely on all of them.
    testplugin::hooks().load = [&] { factoryLoaded = true; };
    EXPECT_EQ(load(), kOfxStatErrMissingHostFeature) << suite;
    EXPECT_FALSE(factoryLoaded) << suite;
    // Nothing half-fetched is left behind.
    EXPECT_EQ(OFX::Private::gPropSuite, nullptr) << suite;
    EXPECT_EQ(OFX::Private::gEffectSuite, nullptr) << suite;
  }
}

TEST_F(Load, InteractAndDrawSuitesOnlyForHostsWithOverlays) {
  struct Case {
    int overlays;
    int customInteract;
    bool interact;
  };
  // Either flag alone is enough to need the suites; only the case with both at zero goes without.
  for (const Case c : {Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
    host.hostProps.setInt(kOfxImageEffectPropSupportsOverlays, c.overlays);
    host.hostProps.setInt(kOfxParamHostPropSupportsCustomInteract, c.customInteract);
    // The host's record grows over loads, so it is cleared to keep one case from answering for the
    // next.
    host.fetched.clear();
    ASSERT_EQ(load(), kOfxStatOK);
    EXPECT_EQ(OFX::Private::gInteractSuite != nullptr, c.interact);
    EXPECT_EQ(OFX::Private::gDrawSuite != nullptr, c.interact);
    // Checks the request as well as the pointer: a host without overlays must not even be asked.
    EXPECT_EQ(host.didFetch(kOfxInteractSuite, 1), c.interact);
    EXPECT_EQ(host.didFetch(kOfxDrawSuite, 1), c.interact);
    EXPECT_EQ(send(kOfxActionUnload), kOfxStatOK);
  }
  // Each round has already unloaded, so the status is reset to keep TearDown from unloading twice.
  loaded = kOfxStatFailed;
}

TEST_F(Load, OverlayHostWithoutInteractSuiteIsMissingAFeature) {
  host.missingSuites = {{kOfxInteractSuite, 1}};
  EXPECT_EQ(load(), kOfxStatErrMissingHostFeature);
}

TEST_F(Load, DrawProgressAndTimeLineSuitesAreOptional) {
  // Suites are withheld by name and version, so version 2 of the progress suite can be absent
  // while version 1 remains as the fallback.
  host.missingSuites = {{kOfxDrawSuite, 1}, {kOfxProgressSuite, 2}, {kOfxTimeLineSuite, 1}};
  ASSERT_EQ(load(), kOfxStatOK);
  EXPECT_NE(OFX::Private::gInteractSuite, nullptr);
  EXPECT_EQ(OFX::Private::gDrawSuite, nullptr);
  EXPECT_EQ(OFX::Private::gProgressSuiteV2, nullptr);
  EXPECT_NE(OFX::Private::gProgressSuiteV1, nullptr);
  EXPECT_EQ(OFX::Private::gTimeLineSuite, nullptr);

  EXPECT_EQ(send(kOfxActionUnload), kOfxStatOK);
  host.missingSuites.clear();
  // With every suite back, version 2 is taken and the version 1 pointer must be null again, so
  // nothing survives from the first load. TearDown unloads this second one.
  ASSERT_EQ(load(), kOfxStatOK);
  EXPECT_NE(OFX::Private::gProgressSuiteV2, nullptr);
  EXPECT_EQ(OFX::Private::gProgressSuiteV1, nullptr);
  EXPECT_NE(OFX::Private::gTimeLineSuite, nullptr);
}

TEST_F(Load, AFailingFactoryLoadFailsTheLoadAndReleasesTheSuites) {
  // The factory runs after the suites are fetched, so its exception must both become a failed
  // status and undo the fetching.
  testplugin::hooks().load = [] { throw std::runtime_error("no licence"); };
  EXPECT_EQ(load(), kOfxStatFailed);
  EXPECT_EQ(OFX::Private::gPropSuite, nullptr);
}

TEST_F(Load, UnloadReleasesTheSuites) {
  ASSERT_EQ(load(), kOfxStatOK);
  ASSERT_EQ(send(kOfxActionUnload), kOfxStatOK);
  loaded = kOfxStatFailed;
  EXPECT_EQ(OFX::Private::gPropSuite, nullptr);
  EXPECT_EQ(OFX::Private::gInteractSuite, nullptr);
  // Actions after unload fail cleanly instead of using a stale suite.
  OfxImageEffectStruct effect;
  // A fresh effect handle is used, so the error comes from the released suites and not from
  // anything an earlier action left behind.
  EXPECT_EQ(send(kOfxActionDescribe, &effect), kOfxStatErrMissingHostFeature);
}

}  // namespace
