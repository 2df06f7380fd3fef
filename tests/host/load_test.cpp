/*
 * These tests load plug-in bundles and check what the host accepts, what it refuses and how host
 * options change what a plug-in meets. Failures are judged by the text of the HostError, and
 * successful loads by the plug-in's properties and by the log messages it sends during its load
 * and describe actions. Since those actions run inside Plugin::load, options have to be in place
 * before the Host is constructed.
 */
#include <gtest/gtest.h>

#include "TestBundles.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace host {
namespace {

using testing::bundlePath;
using testing::reports;

// Returns the message of the failed load, or an empty string when loading succeeds. Searching an
// empty string for a message finds nothing, so an unexpected success also fails the callers'
// checks. Other exception types pass through and fail the test.
std::string loadError(Host& host, const std::string& path) {
  try {
    Plugin::load(host, path);
  } catch (const HostError& e) {
    return e.what();
  }
  return "";
}

TEST(PluginLoad, LoadsDescribesAndNamesTheHost) {
  Host host;
  auto plugin = Plugin::load(host, bundlePath("TestInvert"));
  EXPECT_EQ(plugin->identifier(), "org.ostrel.tests.Invert");
  EXPECT_EQ(plugin->versionMajor(), 1u);
  EXPECT_EQ(plugin->versionMinor(), 2u);
  EXPECT_EQ(plugin->descriptor().props().getString(kOfxPropLabel), "Test Invert");
  EXPECT_EQ(plugin->contexts(), (std::vector<std::string>{kOfxImageEffectContextFilter,
                                                          kOfxImageEffectContextGeneral}));
  // The plug-in reads this name from the host's own property set while loading, so it must match
  // the configured option.
  EXPECT_EQ(reports(host, "hostName"), std::vector<std::string>{host.options().name});
  const Effect* filter = plugin->contextDescriptor(kOfxImageEffectContextFilter);
  ASSERT_NE(filter, nullptr);
  EXPECT_NE(filter->findClip("Source"), nullptr);
  EXPECT_NE(filter->params().find("center"), nullptr);
}

TEST(PluginLoad, RefusesBrokenBinariesNamingTheFault) {
  struct Case {
    const char* bundle;
    const char* message;
  } cases[] = {
      {"TestBadApi", "plug-in API \"OfxSomethingElseAPI\" is not \"OfxImageEffectPluginAPI\""},
      {"TestNullRecord", "OfxGetPlugin returned no record"},
      {"TestBadVersion", "API version 2 is not supported"},
      {"TestNoMainEntry", "mainEntry is null"},
      {"TestNoGetPlugin", "does not export OfxGetPlugin"},
  };
  // Each bundle is broken in one way. The message has to state the fault and also contain the
  // bundle's name, so a user with many plug-ins can tell which one is at fault.
  for (const Case& c : cases) {
    Host host;
    const std::string error = loadError(host, bundlePath(c.bundle));
    EXPECT_NE(error.find(c.message), std::string::npos) << c.bundle << ": " << error;
    EXPECT_NE(error.find(c.bundle), std::string::npos) << "names the file: " << error;
  }
}

TEST(PluginLoad, RefusesPathsThatAreNoBundle) {
  Host host;
  EXPECT_NE(loadError(host, "/nonexistent/X.ofx.bundle").find("does not exist"), std::string::npos);
  // This directory exists but isn't itself a bundle, so the complaint differs from the one for a
  // missing path.
  EXPECT_NE(loadError(host, OSTREL_TEST_BUNDLES).find("is not an OpenFX bundle"), std::string::npos);
  // The trailing slash is dropped before the last path part is taken; the binary is named after
  // the bundle without its ".bundle" ending.
  EXPECT_EQ(bundleBinaryPath("/a/b/Foo.ofx.bundle/"), "/a/b/Foo.ofx.bundle/Contents/Linux-x86-64/Foo.ofx");
}

// The plug-in fetches six suites in its load action and gives up if one is null. Removing them one
// at a time shows that the host really withholds each, and that the plug-in's status reaches the
// error text by name.
TEST(PluginLoad, MissingSuiteFailsTheLoadAction) {
  for (const char* suite : {"OfxPropertySuite", "OfxParameterSuite", "OfxImageEffectSuite", "OfxMemorySuite",
                            "OfxMultiThreadSuite", "OfxMessageSuite"}) {
    HostOptions o;
    o.missingSuites = {suite};
    Host host(o);
    const std::string error = loadError(host, bundlePath("TestInvert"));
    EXPECT_NE(error.find("load action failed with kOfxStatErrMissingHostFeature"), std::string::npos)
        << suite << ": " << error;
  }
}

TEST(HostOptionsTest, OverlaySupportIsReported) {
  for (bool overlays : {true, false}) {
    HostOptions o;
    o.supportsOverlays = overlays;
    Host host(o);
    auto plugin = Plugin::load(host, bundlePath("TestInvert"));
    EXPECT_EQ(reports(host, "hostOverlays"), std::vector<std::string>{overlays ? "1" : "0"});
    // The property and the suite have to agree: a host that denies overlays also returns null for
    // the interact suite.
    EXPECT_EQ(host.fetchSuite(kOfxInteractSuite, 1) != nullptr, overlays);
  }
}

TEST(HostOptionsTest, IconPropertyUnknownOrRejected) {
  struct Case {
    bool unknown;
    bool rejected;
    int status;
  } cases[] = {{false, false, kOfxStatOK}, {true, false, kOfxStatErrUnknown}, {false, true, kOfxStatErrValue}};
  // An unknown property is missing from the descriptor altogether, while a rejected one exists but
  // refuses the write. The plug-in logs the status of its write as a number, and loading succeeds
  // in all three cases.
  for (const Case& c : cases) {
    HostOptions o;
    if (c.unknown) o.unknownEffectProperties = {kOfxPropIcon};
    if (c.rejected) o.rejectedProperties = {kOfxPropIcon};
    Host host(o);
    auto plugin = Plugin::load(host, bundlePath("TestInvert"));
    EXPECT_EQ(reports(host, "iconStatus"), std::vector<std::string>{std::to_string(c.status)});
    EXPECT_EQ(plugin->descriptor().props().has(kOfxPropIcon), !c.unknown);
  }
}

TEST(HostOptionsTest, NoSharedContextIsAnError) {
  HostOptions o;
  // The plug-in offers filter and general but the host only generator, so they share none. The
  // error lists what the plug-in supports, hence the search for the filter context.
  o.supportedContexts = {kOfxImageEffectContextGenerator};
  Host host(o);
  const std::string error = loadError(host, bundlePath("TestInvert"));
  EXPECT_NE(error.find("supports no context this host offers"), std::string::npos) << error;
  EXPECT_NE(error.find(kOfxImageEffectContextFilter), std::string::npos) << error;
}

TEST(HostOptionsTest, TwoHostsLoadTheSameBundle) {
  Host a;
  Host b;
  // Both plug-ins stay loaded at the same time, each through its own host.
  auto pa = Plugin::load(a, bundlePath("TestInvert"));
  auto pb = Plugin::load(b, bundlePath("TestInvert"));
  EXPECT_EQ(pa->identifier(), pb->identifier());
}

}  // namespace
}  // namespace host
}  // namespace ostrel
