#pragma once

// A small in-process OpenFX host for the Support library's tests: property
// sets, an effect with clips and parameters, the suites the library fetches,
// and knobs to make the host lack a suite, reject a property or fail a call.

#include "ofxCore.h"
#include "ofxDrawSuite.h"
#include "ofxImageEffect.h"
#include "ofxInteract.h"
#include "ofxMultiThread.h"
#include "ofxParam.h"
#include "ofxProperty.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The C API leaves these structs opaque; the fake host gives them a body.
struct OfxPropertySetStruct {
  struct Value {
    char kind = 0;  // 'p', 's', 'd', 'i'
    std::vector<void*> p;
    std::vector<std::string> s;
    std::vector<double> d;
    std::vector<int> i;
    int size() const;
  };
  std::map<std::string, Value> values;
  std::set<std::string> unknown;  // every access fails with kOfxStatErrUnknown
  std::set<std::string> illegal;  // every write fails with kOfxStatErrValue

  bool has(const std::string& name) const { return values.count(name) != 0; }
  int dim(const std::string& name) const;
  std::string str(const std::string& name, int idx = 0) const;
  int integer(const std::string& name, int idx = 0) const;
  double dbl(const std::string& name, int idx = 0) const;
  void* ptr(const std::string& name, int idx = 0) const;
  std::vector<std::string> strings(const std::string& name) const;

  void setStr(const std::string& name, const std::string& v, int idx = 0);
  void setInt(const std::string& name, int v, int idx = 0);
  void setDbl(const std::string& name, double v, int idx = 0);
  void setPtr(const std::string& name, void* v, int idx = 0);
};

struct OfxParamStruct {
  std::string name;
  std::string type;
  OfxPropertySetStruct props;
  std::vector<double> d;  // Double, Double2D, RGB
  int i = 0;              // Integer, Boolean, Choice
  std::string s;          // String
  std::map<double, std::vector<double>> dAtTime;  // values at a time, else d
  std::map<double, int> iAtTime;
  std::map<double, std::string> sAtTime;
  int sets = 0;
  OfxStatus valueStatus = kOfxStatOK;  // what the value calls return
};

struct OfxParamSetStruct {
  OfxPropertySetStruct props;
  std::map<std::string, std::unique_ptr<OfxParamStruct>> params;
  std::vector<std::string> order;
  OfxStatus defineStatus = kOfxStatOK;
};

struct FakeImage {
  OfxPropertySetStruct props;
  std::vector<float> pixels;
};

struct OfxImageClipStruct {
  std::string name;
  OfxPropertySetStruct props;
  std::map<double, FakeImage*> images;  // not owned; absent time: kOfxStatFailed
  OfxRectD rod{0.0, 0.0, 0.0, 0.0};
};

struct OfxImageEffectStruct {
  OfxPropertySetStruct props;
  OfxParamSetStruct params;
  std::map<std::string, std::unique_ptr<OfxImageClipStruct>> clips;
  std::vector<std::string> clipOrder;
  int abortAnswer = 0;
};

struct OfxInteract {
  OfxPropertySetStruct props;
  int redraws = 0;
};

struct OfxDrawContext {
  int calls = 0;
};

namespace fakehost {

/** @brief The one host of a test; the suites read the current one. */
struct Host {
  OfxPropertySetStruct hostProps;
  OfxHost ofxHost;
  std::set<std::pair<std::string, int>> missingSuites;
  std::vector<std::pair<std::string, int>> fetched;

  // multi-thread suite
  unsigned int cpus = 4;
  OfxStatus cpuStatus = kOfxStatOK;
  OfxStatus multiThreadStatus = kOfxStatOK;
  std::atomic<int> escapedExceptions{0};
  std::atomic<int> spawnedRuns{0};

  // images handed out and not yet released
  std::set<OfxPropertySetHandle> outstandingImages;
  OfxStatus getImageStatus = kOfxStatOK;

  Host();
  bool didFetch(const std::string& name, int version) const;
};

/** @brief Makes h the current host (a fresh host for every test). */
void install(Host* h);
Host& host();

/** @brief A parameter instance of the effect, made from a described parameter:
 *  the type and properties are copied, the value starts at the default. */
void instantiateParams(const OfxParamSetStruct& described, OfxParamSetStruct& instance);

/** @brief An RGBA float image over bounds; rowBytes 0 means packed rows. */
std::unique_ptr<FakeImage> makeImage(OfxRectI bounds, int rowBytes = 0,
                                     const char* depth = kOfxBitDepthFloat,
                                     const char* components = kOfxImageComponentRGBA);

}  // namespace fakehost
