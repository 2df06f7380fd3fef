// The host and its suites: fetched on the load action, released with the
// last unload.

#include "ofxsLibrary.h"

#include "ofxGPURender.h"

namespace OFX {

namespace Private {

// Holds the library's link to the host: one pointer for each fetched suite, a cached description
// of the host and a count of loads, all shared as globals. A host must be set through setHost
// before loadAction, which fetches the suites, reads the host's properties and uses them to choose
// which further suites to fetch. Other code reaches the main suites through checked accessors that
// throw while a suite is absent. Loads and unloads are paired by the count, and the pointers are
// cleared when it falls back to zero.
OfxHost* gHost = nullptr;
OfxImageEffectSuiteV1* gEffectSuite = nullptr;
OfxPropertySuiteV1* gPropSuite = nullptr;
OfxParameterSuiteV1* gParamSuite = nullptr;
OfxMemorySuiteV1* gMemorySuite = nullptr;
OfxMultiThreadSuiteV1* gThreadSuite = nullptr;
OfxMessageSuiteV1* gMessageSuite = nullptr;
OfxInteractSuiteV1* gInteractSuite = nullptr;
OfxDrawSuiteV1* gDrawSuite = nullptr;
OfxProgressSuiteV1* gProgressSuiteV1 = nullptr;
OfxProgressSuiteV2* gProgressSuiteV2 = nullptr;
OfxTimeLineSuiteV1* gTimeLineSuite = nullptr;

namespace {

ImageEffectHostDescription gHostDescription;
// Counts successful loads only. Two loads take it to 2, the first unload to 1 with the suites
// kept, the second to 0, which clears them.
int gLoadCount = 0;

template <class SUITE>
SUITE* fetch(const char* name, int version, bool optional) {
  // The C API hands suites out as const, the library's pointers are not:
  // the library never writes through them.
  return static_cast<SUITE*>(const_cast<void*>(fetchSuite(name, version, optional)));
}

// Clears the library's pointers and nothing else: gHost and gHostDescription keep their values, so
// a later load can fetch the suites again.
void releaseSuites() {
  gEffectSuite = nullptr;
  gPropSuite = nullptr;
  gParamSuite = nullptr;
  gMemorySuite = nullptr;
  gThreadSuite = nullptr;
  gMessageSuite = nullptr;
  gInteractSuite = nullptr;
  gDrawSuite = nullptr;
  gProgressSuiteV1 = nullptr;
  gProgressSuiteV2 = nullptr;
  gTimeLineSuite = nullptr;
}

// A host that does not know one of these properties simply lacks the feature.
void readHostDescription() {
  PropertySet host(gHost->host);
  // Filled locally and assigned in one step at the end, so an exception part way leaves the
  // previous description intact.
  ImageEffectHostDescription d;
  d.hostName = host.propGetString(kOfxPropName, false);
  d.hostLabel = host.propGetString(kOfxPropLabel, false);
  d.supportsOverlays = host.propGetInt(kOfxImageEffectPropSupportsOverlays, false) != 0;
  d.supportsCustomInteract = host.propGetInt(kOfxParamHostPropSupportsCustomInteract, false) != 0;
  d.supportsMetalRender = host.propGetString(kOfxImageEffectPropMetalRenderSupported, false) == "true";
  gHostDescription = d;
}

// Being noreturn, it lets the accessors dereference their pointer straight after the null check.
[[noreturn]] void missing() { throw Exception::Suite(kOfxStatErrMissingHostFeature); }

}  // namespace

void setHost(OfxHost* host) { gHost = host; }

const OfxImageEffectSuiteV1& effectSuite() {
  if (!gEffectSuite) missing();
  return *gEffectSuite;
}

const OfxPropertySuiteV1& propSuite() {
  if (!gPropSuite) missing();
  return *gPropSuite;
}

const OfxParameterSuiteV1& paramSuite() {
  if (!gParamSuite) missing();
  return *gParamSuite;
}

const OfxInteractSuiteV1& interactSuite() {
  if (!gInteractSuite) missing();
  return *gInteractSuite;
}

// Also runs in full on a repeated load, fetching each suite again before the count goes up.
void loadAction() {
  if (!gHost || !gHost->fetchSuite) missing();
  try {
    gEffectSuite = fetch<OfxImageEffectSuiteV1>(kOfxImageEffectSuite, 1, false);
    gPropSuite = fetch<OfxPropertySuiteV1>(kOfxPropertySuite, 1, false);
    gParamSuite = fetch<OfxParameterSuiteV1>(kOfxParameterSuite, 1, false);
    gMemorySuite = fetch<OfxMemorySuiteV1>(kOfxMemorySuite, 1, false);
    gThreadSuite = fetch<OfxMultiThreadSuiteV1>(kOfxMultiThreadSuite, 1, false);
    gMessageSuite = fetch<OfxMessageSuiteV1>(kOfxMessageSuite, 1, false);

    readHostDescription();
    // The description must be read before this test. A host that claims either feature has to
    // supply the interact suite, while the draw suite may still be null.
    if (gHostDescription.supportsOverlays || gHostDescription.supportsCustomInteract) {
      gInteractSuite = fetch<OfxInteractSuiteV1>(kOfxInteractSuite, 1, false);
      gDrawSuite = fetch<OfxDrawSuiteV1>(kOfxDrawSuite, 1, true);
    } else {
      gInteractSuite = nullptr;
      gDrawSuite = nullptr;
    }

    // Version 2 is tried first and version 1 only when that gives null, so at most one of the two
    // pointers is set. Both are null on a host without progress support.
    gProgressSuiteV2 = fetch<OfxProgressSuiteV2>(kOfxProgressSuite, 2, true);
    gProgressSuiteV1 =
        gProgressSuiteV2 ? nullptr : fetch<OfxProgressSuiteV1>(kOfxProgressSuite, 1, true);
    gTimeLineSuite = fetch<OfxTimeLineSuiteV1>(kOfxTimeLineSuite, 1, true);
  } catch (...) {
    // A failed load leaves nothing half-fetched behind, unless an earlier
    // load of another plug-in of the bundle is still in force.
    if (gLoadCount == 0) releaseSuites();
    throw;
  }
  // Reached only when nothing threw, so a failed load must not be matched by an unload.
  ++gLoadCount;
}

void unloadAction() {
  // The first test keeps an unload without a load from driving the count below zero.
  if (gLoadCount > 0 && --gLoadCount == 0) releaseSuites();
}

ImageEffect* retrieveImageEffectPointer(OfxImageEffectHandle handle) {
  // No instance data yet is no instance, not a host failure.
  return static_cast<ImageEffect*>(
      fetchEffectProps(handle).propGetPointer(kOfxPropInstanceData, false));
}

PropertySet fetchEffectProps(OfxImageEffectHandle handle) {
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(effectSuite().getPropertySet(handle, &props));
  return PropertySet(props);
}

}  // namespace Private

const void* fetchSuite(const char* suiteName, int suiteVersion, bool optional) {
  const void* suite = nullptr;
  // Without a host the suite stays null and takes the same path as one the host does not offer:
  // null if optional, an exception if required.
  if (Private::gHost && Private::gHost->fetchSuite)
    suite = Private::gHost->fetchSuite(Private::gHost->host, suiteName, suiteVersion);
  if (!suite && !optional) throwHostMissingSuiteException(suiteName);
  return suite;
}

ImageEffectHostDescription* getImageEffectHostDescription() { return &Private::gHostDescription; }

}  // namespace OFX
