/*
 * Plays the host side of OFX inside the test process: it implements the C suites on top of plain
 * structs that tests fill beforehand and inspect afterwards. The library calls fetchSuite to get
 * static function tables, and the handles passed to those functions are simply pointers to the
 * structs. Typed property access goes through one pair of templates, store and load, so the rules
 * on kind and index are the same for nearly all of it. State that belongs to no handle sits in the
 * Host that gCurrent points to, so install() must run before a suite is fetched, an image is
 * requested or threads are started. Tests provoke failures through status fields and name sets in
 * these structs, which the functions consult before doing their work. Calls that are not modelled
 * answer kOfxStatErrUnsupported, or kOfxStatOK where having no effect is harmless.
 */
#include "fake_host.h"

#include "ofxMemory.h"
#include "ofxMessage.h"
#include "ofxProgress.h"
#include "ofxTimeLine.h"

#include <cstdarg>
#include <cstdlib>
#include <thread>

using Props = OfxPropertySetStruct;

// kind tells which of the four vectors is in use. A value that was never written has kind 0 and
// counts as empty.
int Props::Value::size() const {
  switch (kind) {
    case 'p': return static_cast<int>(p.size());
    case 's': return static_cast<int>(s.size());
    case 'd': return static_cast<int>(d.size());
    case 'i': return static_cast<int>(i.size());
    default: return 0;
  }
}

// A missing name gives 0 and does not throw, so callers can test for a value before they read it,
// as instantiateParams does.
int Props::dim(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? 0 : it->second.size();
}

// Both at() calls are deliberate in effect: a missing property, a wrong type or an index past the
// end throws std::out_of_range, so a test cannot mistake an absent value for a default. The three
// readers below behave alike.
std::string Props::str(const std::string& name, int idx) const {
  return values.at(name).s.at(static_cast<size_t>(idx));
}
int Props::integer(const std::string& name, int idx) const {
  return values.at(name).i.at(static_cast<size_t>(idx));
}
double Props::dbl(const std::string& name, int idx) const {
  return values.at(name).d.at(static_cast<size_t>(idx));
}
void* Props::ptr(const std::string& name, int idx) const {
  return values.at(name).p.at(static_cast<size_t>(idx));
}
// Unlike str(), a missing property gives an empty list here, and so does one that holds another
// type.
std::vector<std::string> Props::strings(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? std::vector<std::string>() : it->second.s;
}

namespace {

// The one way into a property set, for tests and suite functions alike. The member pointer picks
// the vector that belongs to kind, and the two have to match.
template <class T>
OfxStatus store(Props& props, const std::string& name, char kind, int idx, const T& v,
                std::vector<T> Props::Value::*member) {
  // Both name sets are checked before values[name], which would otherwise create an entry for a
  // refused property.
  if (props.unknown.count(name)) return kOfxStatErrUnknown;
  if (props.illegal.count(name)) return kOfxStatErrValue;
  Props::Value& value = props.values[name];
  // The first write fixes the type of a property. Writing another type later is an error until
  // propReset has erased the entry.
  if (value.kind != 0 && value.kind != kind) return kOfxStatErrValue;
  value.kind = kind;
  std::vector<T>& vec = value.*member;
  // An index may replace an existing value or extend the list by exactly one. With two values
  // stored, 0 and 1 overwrite, 2 appends and 3 gives kOfxStatErrBadIndex, so lists must be filled
  // in order from 0.
  if (idx < 0 || idx > static_cast<int>(vec.size())) return kOfxStatErrBadIndex;
  if (idx == static_cast<int>(vec.size()))
    vec.push_back(v);
  else
    vec[static_cast<size_t>(idx)] = v;
  return kOfxStatOK;
}

// The reading counterpart of store. The output is assigned only on success, so after an error the
// caller's variable still has its old value. The illegal set plays no part in reading.
template <class T>
OfxStatus load(const Props& props, const std::string& name, char kind, int idx, T& out,
               std::vector<T> Props::Value::*member) {
  if (props.unknown.count(name)) return kOfxStatErrUnknown;
  auto it = props.values.find(name);
  // A property that was never written looks to the reader just like one the host does not know.
  if (it == props.values.end()) return kOfxStatErrUnknown;
  if (it->second.kind != kind) return kOfxStatErrValue;
  const std::vector<T>& vec = it->second.*member;
  if (idx < 0 || idx >= static_cast<int>(vec.size())) return kOfxStatErrBadIndex;
  out = vec[static_cast<size_t>(idx)];
  return kOfxStatOK;
}

}  // namespace

// The four setters are shortcuts for tests and for this file. They drop the status from store, so
// a write that breaks one of its rules goes unreported.
void Props::setStr(const std::string& name, const std::string& v, int idx) {
  store(*this, name, 's', idx, v, &Value::s);
}
void Props::setInt(const std::string& name, int v, int idx) {
  store(*this, name, 'i', idx, v, &Value::i);
}
void Props::setDbl(const std::string& name, double v, int idx) {
  store(*this, name, 'd', idx, v, &Value::d);
}
void Props::setPtr(const std::string& name, void* v, int idx) {
  store(*this, name, 'p', idx, v, &Value::p);
}

namespace fakehost {

namespace {

// The host under test, set by install() and not owned here. It is null until then, and the
// functions that use it do not check.
Host* gCurrent = nullptr;

////////////////////////////////////////////////////////////////////////////////
// Property suite

OfxStatus propSetPointer(OfxPropertySetHandle h, const char* n, int idx, void* v) {
  return store(*h, n, 'p', idx, v, &Props::Value::p);
}
// The text is copied into a std::string, so the caller's buffer may go away after the call. The
// pointer must not be null.
OfxStatus propSetString(OfxPropertySetHandle h, const char* n, int idx, const char* v) {
  return store(*h, n, 's', idx, std::string(v), &Props::Value::s);
}
OfxStatus propSetDouble(OfxPropertySetHandle h, const char* n, int idx, double v) {
  return store(*h, n, 'd', idx, v, &Props::Value::d);
}
OfxStatus propSetInt(OfxPropertySetHandle h, const char* n, int idx, int v) {
  return store(*h, n, 'i', idx, v, &Props::Value::i);
}
// The calls for several values at once are all refused, here and for the getters below, so a
// caller depends on the single-value functions.
OfxStatus propSetPointerN(OfxPropertySetHandle, const char*, int, void* const*) {
  return kOfxStatErrUnsupported;
}
OfxStatus propSetStringN(OfxPropertySetHandle, const char*, int, const char* const*) {
  return kOfxStatErrUnsupported;
}
OfxStatus propSetDoubleN(OfxPropertySetHandle, const char*, int, const double*) {
  return kOfxStatErrUnsupported;
}
OfxStatus propSetIntN(OfxPropertySetHandle, const char*, int, const int*) {
  return kOfxStatErrUnsupported;
}
OfxStatus propGetPointer(OfxPropertySetHandle h, const char* n, int idx, void** v) {
  return load(*h, n, 'p', idx, *v, &Props::Value::p);
}
// Repeats the checks of load instead of calling it, because load would copy the text into a local
// string that dies on return. The pointer handed out leads into the stored string and holds until
// that property is changed or erased.
OfxStatus propGetString(OfxPropertySetHandle h, const char* n, int idx, char** v) {
  if (h->unknown.count(n)) return kOfxStatErrUnknown;
  auto it = h->values.find(n);
  if (it == h->values.end()) return kOfxStatErrUnknown;
  if (it->second.kind != 's') return kOfxStatErrValue;
  if (idx < 0 || idx >= static_cast<int>(it->second.s.size())) return kOfxStatErrBadIndex;
  *v = const_cast<char*>(it->second.s[static_cast<size_t>(idx)].c_str());
  return kOfxStatOK;
}
OfxStatus propGetDouble(OfxPropertySetHandle h, const char* n, int idx, double* v) {
  return load(*h, n, 'd', idx, *v, &Props::Value::d);
}
OfxStatus propGetInt(OfxPropertySetHandle h, const char* n, int idx, int* v) {
  return load(*h, n, 'i', idx, *v, &Props::Value::i);
}
OfxStatus propGetPointerN(OfxPropertySetHandle, const char*, int, void**) {
  return kOfxStatErrUnsupported;
}
OfxStatus propGetStringN(OfxPropertySetHandle, const char*, int, char**) {
  return kOfxStatErrUnsupported;
}
OfxStatus propGetDoubleN(OfxPropertySetHandle, const char*, int, double*) {
  return kOfxStatErrUnsupported;
}
OfxStatus propGetIntN(OfxPropertySetHandle, const char*, int, int*) {
  return kOfxStatErrUnsupported;
}
// Erases the whole entry, including its type, so the next write may use another one. Resetting a
// property that was never set succeeds.
OfxStatus propReset(OfxPropertySetHandle h, const char* n) {
  if (h->unknown.count(n)) return kOfxStatErrUnknown;
  h->values.erase(n);
  return kOfxStatOK;
}
// A property that was never written has dimension 0 and status kOfxStatOK, where the getters would
// report kOfxStatErrUnknown.
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* n, int* count) {
  if (h->unknown.count(n)) return kOfxStatErrUnknown;
  *count = h->dim(n);
  return kOfxStatOK;
}

// The tables are filled by position, so the functions must stand in the order of the members in
// the suite's struct.
OfxPropertySuiteV1 gPropertySuite = {
    propSetPointer,  propSetString,  propSetDouble,  propSetInt,  propSetPointerN,
    propSetStringN,  propSetDoubleN, propSetIntN,    propGetPointer, propGetString,
    propGetDouble,   propGetInt,     propGetPointerN, propGetStringN, propGetDoubleN,
    propGetIntN,     propReset,      propGetDimension};

////////////////////////////////////////////////////////////////////////////////
// Image effect suite

OfxStatus getPropertySet(OfxImageEffectHandle e, OfxPropertySetHandle* h) {
  *h = &e->props;
  return kOfxStatOK;
}
OfxStatus getParamSet(OfxImageEffectHandle e, OfxParamSetHandle* h) {
  *h = &e->params;
  return kOfxStatOK;
}
// Defining a clip twice returns the same property set and adds nothing to clipOrder. Parameters
// differ: paramDefine refuses a name it already has.
OfxStatus clipDefine(OfxImageEffectHandle e, const char* name, OfxPropertySetHandle* h) {
  auto& clip = e->clips[name];
  if (!clip) {
    // Each clip is a heap object of its own, so the handles given out stay valid as more clips are
    // defined.
    clip.reset(new OfxImageClipStruct);
    clip->name = name;
    e->clipOrder.push_back(name);
  }
  *h = &clip->props;
  return kOfxStatOK;
}
OfxStatus clipGetHandle(OfxImageEffectHandle e, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* h) {
  auto it = e->clips.find(name);
  if (it == e->clips.end()) return kOfxStatErrUnknown;
  *clip = it->second.get();
  // The property set is optional for the caller, whereas the clip handle is written without a
  // check.
  if (h) *h = &it->second->props;
  return kOfxStatOK;
}
OfxStatus clipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* h) {
  *h = &clip->props;
  return kOfxStatOK;
}
// Hands out the image stored for exactly this time; the region argument is ignored. The image
// remains the clip's property, and the caller owes a clipReleaseImage.
OfxStatus clipGetImage(OfxImageClipHandle clip, OfxTime t, const OfxRectD*,
                       OfxPropertySetHandle* h) {
  // Lets a test fail each fetch with a status of its choice, before the clip is even looked at.
  if (gCurrent->getImageStatus != kOfxStatOK) return gCurrent->getImageStatus;
  auto it = clip->images.find(t);
  if (it == clip->images.end()) return kOfxStatFailed;
  *h = &it->second->props;
  // Handles stay in this collection until release, so a test can look for leaked images at the
  // end.
  gCurrent->outstandingImages.insert(*h);
  return kOfxStatOK;
}
// Releasing an unknown handle, or one already released, is an error. One release clears the handle
// however often the image was fetched.
OfxStatus clipReleaseImage(OfxPropertySetHandle h) {
  return gCurrent->outstandingImages.erase(h) ? kOfxStatOK : kOfxStatErrBadHandle;
}
OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle clip, OfxTime, OfxRectD* rod) {
  *rod = clip->rod;
  return kOfxStatOK;
}
int abortEffect(OfxImageEffectHandle e) { return e->abortAnswer; }
OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*) {
  return kOfxStatErrUnsupported;
}
OfxStatus imageMemoryFree(OfxImageMemoryHandle) { return kOfxStatErrUnsupported; }
OfxStatus imageMemoryLock(OfxImageMemoryHandle, void**) { return kOfxStatErrUnsupported; }
OfxStatus imageMemoryUnlock(OfxImageMemoryHandle) { return kOfxStatErrUnsupported; }

OfxImageEffectSuiteV1 gEffectSuite = {getPropertySet,    getParamSet,      clipDefine,
                                      clipGetHandle,     clipGetPropertySet, clipGetImage,
                                      clipReleaseImage,  clipGetRegionOfDefinition,
                                      abortEffect,       imageMemoryAlloc, imageMemoryFree,
                                      imageMemoryLock,   imageMemoryUnlock};

////////////////////////////////////////////////////////////////////////////////
// Parameter suite

int valueCount(const std::string& type) {
  if (type == kOfxParamTypeDouble2D) return 2;
  if (type == kOfxParamTypeRGB) return 3;
  return 1;
}

bool isDoubleKind(const std::string& type) {
  return type == kOfxParamTypeDouble || type == kOfxParamTypeDouble2D || type == kOfxParamTypeRGB;
}

// Booleans and choices are passed as int, a choice as the index of its option. Strings, groups,
// pages and push buttons fall under neither kind.
bool isIntKind(const std::string& type) {
  return type == kOfxParamTypeInteger || type == kOfxParamTypeBoolean ||
         type == kOfxParamTypeChoice;
}

// Creates a parameter and returns its property set. The order of checks counts: a status set by
// the test wins over the check for duplicates.
OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name,
                      OfxPropertySetHandle* props) {
  if (set->defineStatus != kOfxStatOK) return set->defineStatus;
  if (set->params.count(name)) return kOfxStatErrExists;
  std::unique_ptr<OfxParamStruct> p(new OfxParamStruct);
  p->name = name;
  p->type = type;
  p->props.setStr(kOfxParamPropType, type);
  *props = &p->props;
  // order records the sequence of definition, which instantiateParams later replays.
  set->order.push_back(name);
  // Only ownership moves. The struct stays where it is, so the property set pointer already given
  // to the caller remains valid.
  set->params[name] = std::move(p);
  return kOfxStatOK;
}
OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* props) {
  auto it = set->params.find(name);
  if (it == set->params.end()) return kOfxStatErrUnknown;
  *param = it->second.get();
  if (props) *props = &it->second->props;
  return kOfxStatOK;
}
OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* props) {
  *props = &set->props;
  return kOfxStatOK;
}
OfxStatus paramGetPropertySet(OfxParamHandle p, OfxPropertySetHandle* props) {
  *props = &p->props;
  return kOfxStatOK;
}

// Shared body of both getters; a null time means the current value. The variable arguments are
// output pointers that must fit the type: one double* per component, so two for Double2D and three
// for RGB, one int* for the int kinds, or one char** for a string.
OfxStatus readValue(OfxParamHandle p, const double* time, va_list ap) {
  if (p->valueStatus != kOfxStatOK) return p->valueStatus;
  if (isDoubleKind(p->type)) {
    std::vector<double> v = p->d;
    // Values per time need an exact match. There is no interpolation, and a time without an entry
    // falls back to the current value.
    if (time && p->dAtTime.count(*time)) v = p->dAtTime.at(*time);
    // d has to hold at least valueCount entries, since at() throws on a shorter vector.
    for (int k = 0; k < valueCount(p->type); ++k) *va_arg(ap, double*) = v.at(static_cast<size_t>(k));
  } else if (isIntKind(p->type)) {
    *va_arg(ap, int*) = time && p->iAtTime.count(*time) ? p->iAtTime.at(*time) : p->i;
  } else if (p->type == kOfxParamTypeString) {
    // Both branches name strings inside the parameter, so the reference makes no copy and the
    // pointer handed out outlives this function.
    const std::string& s = time && p->sAtTime.count(*time) ? p->sAtTime.at(*time) : p->s;
    *va_arg(ap, char**) = const_cast<char*>(s.c_str());
  } else {
    // Types that carry no value, such as pages and groups, end up here.
    return kOfxStatErrBadHandle;
  }
  return kOfxStatOK;
}

// A variadic function cannot pass its arguments on directly, so both getters open a va_list and
// leave the reading to readValue.
OfxStatus paramGetValue(OfxParamHandle p, ...) {
  va_list ap;
  va_start(ap, p);
  OfxStatus stat = readValue(p, nullptr, ap);
  va_end(ap);
  return stat;
}
OfxStatus paramGetValueAtTime(OfxParamHandle p, OfxTime t, ...) {
  va_list ap;
  va_start(ap, t);
  OfxStatus stat = readValue(p, &t, ap);
  va_end(ap);
  return stat;
}
OfxStatus paramGetDerivative(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return kOfxStatErrUnsupported; }
// Takes the new value as variable arguments, by value and not by pointer. It changes just the
// current value; entries per time are left alone. valueStatus blocks writing in the same way as
// reading.
OfxStatus paramSetValue(OfxParamHandle p, ...) {
  if (p->valueStatus != kOfxStatOK) return p->valueStatus;
  va_list ap;
  va_start(ap, p);
  if (isDoubleKind(p->type)) {
    // Sizes the vector first, so that the loop takes exactly as many arguments as the type has:
    // for RGB three zeros, then three doubles in order.
    p->d.assign(static_cast<size_t>(valueCount(p->type)), 0.0);
    for (double& v : p->d) v = va_arg(ap, double);
  } else if (isIntKind(p->type)) {
    p->i = va_arg(ap, int);
  } else if (p->type == kOfxParamTypeString) {
    p->s = va_arg(ap, const char*);
  }
  va_end(ap);
  // Counts successful calls, so a test can tell whether a value was written at all, even if it
  // equals the old one.
  ++p->sets;
  return kOfxStatOK;
}
// Animation is not modelled: writing at a time and all key functions are refused, and tests supply
// values per time by filling the AtTime maps.
OfxStatus paramSetValueAtTime(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus paramGetNumKeys(OfxParamHandle, unsigned int*) { return kOfxStatErrUnsupported; }
OfxStatus paramGetKeyTime(OfxParamHandle, unsigned int, OfxTime*) { return kOfxStatErrUnsupported; }
OfxStatus paramGetKeyIndex(OfxParamHandle, OfxTime, int, int*) { return kOfxStatErrUnsupported; }
OfxStatus paramDeleteKey(OfxParamHandle, OfxTime) { return kOfxStatErrUnsupported; }
OfxStatus paramDeleteAllKeys(OfxParamHandle) { return kOfxStatErrUnsupported; }
OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) {
  return kOfxStatErrUnsupported;
}
// Edit blocks are accepted without effect, so code that brackets its changes runs unhindered.
OfxStatus paramEditBegin(OfxParamSetHandle, const char*) { return kOfxStatOK; }
OfxStatus paramEditEnd(OfxParamSetHandle) { return kOfxStatOK; }

OfxParameterSuiteV1 gParameterSuite = {
    paramDefine,      paramGetHandle,     paramSetGetPropertySet, paramGetPropertySet,
    paramGetValue,    paramGetValueAtTime, paramGetDerivative,    paramGetIntegral,
    paramSetValue,    paramSetValueAtTime, paramGetNumKeys,       paramGetKeyTime,
    paramGetKeyIndex, paramDeleteKey,     paramDeleteAllKeys,     paramCopy,
    paramEditBegin,   paramEditEnd};

////////////////////////////////////////////////////////////////////////////////
// Multi-thread suite: real threads, so the library's hand-over is exercised.

thread_local unsigned int tThreadIndex = 0;
// Needed beside the index, since the first spawned thread has index 0 just like the thread that
// runs the test.
thread_local bool tSpawned = false;

// Starts n threads, calls func once in each with its own index, and returns when all are done. arg
// therefore needs to live no longer than the call.
OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int n, void* arg) {
  if (gCurrent->multiThreadStatus != kOfxStatOK) return gCurrent->multiThreadStatus;
  // Counted after the status check, so the number covers real runs and not refused ones.
  ++gCurrent->spawnedRuns;
  std::vector<std::thread> threads;
  for (unsigned int k = 0; k < n; ++k) {
    // k is captured by value because the loop goes on changing it while the threads start. Each
    // thread is new, so its thread-local marks never need resetting.
    threads.emplace_back([func, k, n, arg] {
      tThreadIndex = k;
      tSpawned = true;
      try {
        func(k, n, arg);
      } catch (...) {
        // An exception leaving a thread's function would end the whole process through
        // std::terminate. Counting it instead lets a test report that the library let one through.
        ++gCurrent->escapedExceptions;
      }
    });
  }
  // A std::thread destroyed while still joinable also terminates the process, so every one is
  // joined before the vector goes away.
  for (auto& t : threads) t.join();
  return kOfxStatOK;
}
// The count is written even when cpuStatus is an error, so a caller has to go by the status.
OfxStatus multiThreadNumCPUs(unsigned int* n) {
  *n = gCurrent->cpus;
  return gCurrent->cpuStatus;
}
OfxStatus multiThreadIndex(unsigned int* index) {
  *index = tThreadIndex;
  return kOfxStatOK;
}
int multiThreadIsSpawnedThread() { return tSpawned ? 1 : 0; }
OfxStatus mutexCreate(OfxMutexHandle*, int) { return kOfxStatErrUnsupported; }
OfxStatus mutexDestroy(const OfxMutexHandle) { return kOfxStatErrUnsupported; }
OfxStatus mutexLock(const OfxMutexHandle) { return kOfxStatErrUnsupported; }
OfxStatus mutexUnLock(const OfxMutexHandle) { return kOfxStatErrUnsupported; }
OfxStatus mutexTryLock(const OfxMutexHandle) { return kOfxStatErrUnsupported; }

// The last four functions share one signature, so the compiler would not notice if two of them
// were swapped.
OfxMultiThreadSuiteV1 gThreadSuite = {multiThread, multiThreadNumCPUs, multiThreadIndex,
                                      multiThreadIsSpawnedThread, mutexCreate, mutexDestroy,
                                      mutexLock, mutexUnLock, mutexTryLock};

////////////////////////////////////////////////////////////////////////////////
// The rest

OfxStatus memoryAlloc(void*, size_t n, void** data) {
  *data = std::malloc(n);
  return *data ? kOfxStatOK : kOfxStatErrMemory;
}
// std::free ignores null, so freeing null succeeds as well.
OfxStatus memoryFree(void* data) {
  std::free(data);
  return kOfxStatOK;
}
OfxMemorySuiteV1 gMemorySuite = {memoryAlloc, memoryFree};

OfxStatus message(void*, const char*, const char*, const char*, ...) { return kOfxStatOK; }
OfxMessageSuiteV1 gMessageSuite = {message};

OfxStatus interactSwapBuffers(OfxInteractHandle) { return kOfxStatOK; }
// Redraws are counted and not carried out.
OfxStatus interactRedraw(OfxInteractHandle i) {
  ++i->redraws;
  return kOfxStatOK;
}
OfxStatus interactGetPropertySet(OfxInteractHandle i, OfxPropertySetHandle* h) {
  *h = &i->props;
  return kOfxStatOK;
}
OfxInteractSuiteV1 gInteractSuite = {interactSwapBuffers, interactRedraw, interactGetPropertySet};

OfxStatus getColour(OfxDrawContextHandle, OfxStandardColour, OfxRGBAColourF*) {
  return kOfxStatOK;
}
// calls goes up for setting a colour, drawing a shape and drawing text, but not for line width or
// stipple. Setting one colour and drawing one line gives 2.
OfxStatus setColour(OfxDrawContextHandle c, const OfxRGBAColourF*) {
  ++c->calls;
  return kOfxStatOK;
}
OfxStatus setLineWidth(OfxDrawContextHandle, float) { return kOfxStatOK; }
OfxStatus setLineStipple(OfxDrawContextHandle, OfxDrawLineStipplePattern) { return kOfxStatOK; }
OfxStatus draw(OfxDrawContextHandle c, OfxDrawPrimitive, const OfxPointD*, int) {
  ++c->calls;
  return kOfxStatOK;
}
OfxStatus drawText(OfxDrawContextHandle c, const char*, const OfxPointD*, int) {
  ++c->calls;
  return kOfxStatOK;
}
OfxDrawSuiteV1 gDrawSuite = {getColour, setColour, setLineWidth, setLineStipple, draw, drawText};

OfxStatus progressStart(void*, const char*, const char*) { return kOfxStatOK; }
OfxStatus progressUpdate(void*, double) { return kOfxStatOK; }
OfxStatus progressEnd(void*) { return kOfxStatOK; }
OfxProgressSuiteV2 gProgressSuiteV2 = {progressStart, progressUpdate, progressEnd};
// The two versions of the suite differ here only in the start function, so update and end serve
// both tables.
OfxStatus progressStartV1(void*, const char*) { return kOfxStatOK; }
OfxProgressSuiteV1 gProgressSuiteV1 = {progressStartV1, progressUpdate, progressEnd};

// The clock stands still at 0, and gotoTime accepts a new time without moving it.
OfxStatus getTime(void*, double* t) {
  *t = 0.0;
  return kOfxStatOK;
}
OfxStatus gotoTime(void*, double) { return kOfxStatOK; }
OfxStatus getTimeBounds(void*, double* a, double* b) {
  *a = *b = 0.0;
  return kOfxStatOK;
}
OfxTimeLineSuiteV1 gTimeLineSuite = {getTime, gotoTime, getTimeBounds};

// The host's single entry for suites: a static table for a known name and version, otherwise null.
const void* fetchSuite(OfxPropertySetHandle, const char* name, int version) {
  Host& h = *gCurrent;
  // Recorded before anything is refused, so didFetch also reports requests that were answered with
  // null.
  h.fetched.emplace_back(name, version);
  // Keyed by name and version together, so a test can withhold progress version 2 while version 1
  // remains available.
  if (h.missingSuites.count({name, version})) return nullptr;
  // Made a std::string so that the comparisons below look at the text and not at the addresses.
  const std::string n = name;
  if (n == kOfxPropertySuite && version == 1) return &gPropertySuite;
  if (n == kOfxImageEffectSuite && version == 1) return &gEffectSuite;
  if (n == kOfxParameterSuite && version == 1) return &gParameterSuite;
  if (n == kOfxMemorySuite && version == 1) return &gMemorySuite;
  if (n == kOfxMultiThreadSuite && version == 1) return &gThreadSuite;
  if (n == kOfxMessageSuite && version == 1) return &gMessageSuite;
  if (n == kOfxInteractSuite && version == 1) return &gInteractSuite;
  if (n == kOfxDrawSuite && version == 1) return &gDrawSuite;
  if (n == kOfxProgressSuite && version == 1) return &gProgressSuiteV1;
  if (n == kOfxProgressSuite && version == 2) return &gProgressSuiteV2;
  if (n == kOfxTimeLineSuite && version == 1) return &gTimeLineSuite;
  return nullptr;
}

}  // namespace

// ofxHost points to this object's own hostProps, so a copied or moved Host would still refer to
// the original's properties.
Host::Host() {
  ofxHost.host = &hostProps;
  ofxHost.fetchSuite = fetchSuite;
  hostProps.setStr(kOfxPropName, "org.ostrel.testhost");
  // Overlays are on by default. A test may write 0 over it, since index 0 already exists and is
  // simply replaced.
  hostProps.setInt(kOfxImageEffectPropSupportsOverlays, 1);
}

// The version has to match exactly; a fetch of version 1 does not count for version 2.
bool Host::didFetch(const std::string& name, int version) const {
  for (const auto& f : fetched)
    if (f.first == name && f.second == version) return true;
  return false;
}

// Only the pointer is kept, so the caller owns the host and must keep it alive while the library
// may call in.
void install(Host* h) { gCurrent = h; }

Host& host() { return *gCurrent; }

// Turns described parameters into those of an instance, in the same order, with the described
// default as the current value. The instance should start empty: its order list is only appended
// to, so names already there would be listed twice.
void instantiateParams(const OfxParamSetStruct& described, OfxParamSetStruct& instance) {
  for (const std::string& name : described.order) {
    const OfxParamStruct& from = *described.params.at(name);
    std::unique_ptr<OfxParamStruct> p(new OfxParamStruct);
    p->name = from.name;
    p->type = from.type;
    // A copy, so changes to the instance's properties do not reach the descriptor.
    p->props = from.props;
    const int n = valueCount(from.type);
    if (isDoubleKind(from.type)) {
      // Each component is checked on its own. A default of (1, 0.5, 0.25) is taken over whole,
      // while a pair with just its first value written gets 0.0 for the second.
      for (int k = 0; k < n; ++k)
        p->d.push_back(from.props.dim(kOfxParamPropDefault) > k
                           ? from.props.dbl(kOfxParamPropDefault, k)
                           : 0.0);
    } else if (isIntKind(from.type)) {
      p->i = from.props.dim(kOfxParamPropDefault) ? from.props.integer(kOfxParamPropDefault) : 0;
    } else if (from.type == kOfxParamTypeString) {
      p->s = from.props.dim(kOfxParamPropDefault) ? from.props.str(kOfxParamPropDefault) : "";
    }
    instance.order.push_back(name);
    // Groups, pages and push buttons get an entry too, with their properties but no value taken
    // from a default.
    instance.params[name] = std::move(p);
  }
}

// Builds a zero-filled image together with the properties that describe it. The bounds exclude x2
// and y2, and rowBytes may be 0 for tightly packed rows or negative for rows stored top-down.
std::unique_ptr<FakeImage> makeImage(OfxRectI bounds, int rowBytes, const char* depth,
                                     const char* components) {
  std::unique_ptr<FakeImage> image(new FakeImage);
  const int width = bounds.x2 - bounds.x1;
  const int height = bounds.y2 - bounds.y1;
  // A pixel takes 16 bytes, the size of four floats, whatever depth and components say. A row of
  // 10 pixels is 160 bytes.
  const int packed = width * 16;
  const int stride = rowBytes == 0 ? packed : rowBytes;
  const int absStride = stride < 0 ? -stride : stride;
  // The buffer is measured in floats, so the stride should be a multiple of 4 bytes: 160 bytes
  // make 40 floats per row, and three rows make 120.
  image->pixels.assign(static_cast<size_t>(absStride / 4) * static_cast<size_t>(height), 0.0f);
  // Top-down rows (negative stride) start at the last row of the buffer.
  float* base = image->pixels.data();
  // With a stride of -160 and three rows, base moves 40 * 2 = 80 floats in. Adding the stride for
  // each next row then leads back to the start of the buffer, never before it.
  if (stride < 0 && height > 0) base += static_cast<size_t>(absStride / 4) * static_cast<size_t>(height - 1);
  // The pointer leads into the pixels vector, so that vector must not be resized while the image
  // is in use. Returning the unique_ptr does not move it.
  image->props.setPtr(kOfxImagePropData, base);
  image->props.setStr(kOfxImageEffectPropPixelDepth, depth);
  image->props.setStr(kOfxImageEffectPropComponents, components);
  image->props.setInt(kOfxImagePropRowBytes, stride);
  // The four bounds must be written in index order, since store can only extend a list by one.
  image->props.setInt(kOfxImagePropBounds, bounds.x1, 0);
  image->props.setInt(kOfxImagePropBounds, bounds.y1, 1);
  image->props.setInt(kOfxImagePropBounds, bounds.x2, 2);
  image->props.setInt(kOfxImagePropBounds, bounds.y2, 3);
  return image;
}

}  // namespace fakehost
