/*
 * Translates the host's C status codes into C++ exceptions and back, and wraps the host's property
 * suite in typed getters and setters. Each PropertySet call goes to Private::propSuite() with the
 * stored handle, and the returned status decides whether an exception leaves the call. Failures
 * tied to a property can carry its name, while throwSuiteStatusException serves calls that have no
 * property to name. In the other direction, currentExceptionStatus reduces a caught exception to a
 * status fit for returning through the C interface.
 */
#include "ofxsCore.h"

#include "ofxsLibrary.h"

#include <new>

namespace OFX {

const char* mapStatusToString(OfxStatus stat) {
  switch (stat) {
    case kOfxStatOK: return "kOfxStatOK";
    case kOfxStatFailed: return "kOfxStatFailed";
    case kOfxStatErrFatal: return "kOfxStatErrFatal";
    case kOfxStatErrUnknown: return "kOfxStatErrUnknown";
    case kOfxStatErrMissingHostFeature: return "kOfxStatErrMissingHostFeature";
    case kOfxStatErrUnsupported: return "kOfxStatErrUnsupported";
    case kOfxStatErrExists: return "kOfxStatErrExists";
    case kOfxStatErrFormat: return "kOfxStatErrFormat";
    case kOfxStatErrMemory: return "kOfxStatErrMemory";
    case kOfxStatErrBadHandle: return "kOfxStatErrBadHandle";
    case kOfxStatErrBadIndex: return "kOfxStatErrBadIndex";
    case kOfxStatErrValue: return "kOfxStatErrValue";
    case kOfxStatReplyYes: return "kOfxStatReplyYes";
    case kOfxStatReplyNo: return "kOfxStatReplyNo";
    case kOfxStatReplyDefault: return "kOfxStatReplyDefault";
    case kOfxStatUnlicensed: return "kOfxStatUnlicensed";
    case kOfxStatErrImageFormat: return "kOfxStatErrImageFormat";
    // A code outside the list still yields a valid literal, so Suite::what() never returns null.
    default: return "unknown OpenFX status";
  }
}

namespace Exception {
const char* Suite::what() const noexcept { return mapStatusToString(_status); }
}  // namespace Exception

// The three reply codes are answers rather than errors, so they count as success along with
// kOfxStatOK.
static bool isFailure(OfxStatus stat) {
  return stat != kOfxStatOK && stat != kOfxStatReplyYes && stat != kOfxStatReplyNo &&
         stat != kOfxStatReplyDefault;
}

void throwSuiteStatusException(OfxStatus stat) {
  if (!isFailure(stat)) return;
  // Raised as the standard type so that a host allocation failure and a failed new share one
  // handler; currentExceptionStatus turns both back into kOfxStatErrMemory.
  if (stat == kOfxStatErrMemory) throw std::bad_alloc();
  throw Exception::Suite(stat);
}

void throwHostMissingSuiteException(const std::string&) {
  throw Exception::Suite(kOfxStatErrMissingHostFeature);
}

namespace Private {

// Call this only from inside a catch handler: it rethrows the exception in flight to sort it by
// type, and with none active the bare throw ends the process through std::terminate.
OfxStatus currentExceptionStatus() noexcept {
  try {
    throw;
  } catch (const Exception::Suite& e) {
    return e.status();
  } catch (const Exception::PropertyUnknownToHost&) {
    return kOfxStatErrMissingHostFeature;
  } catch (const std::bad_alloc&) {
    return kOfxStatErrMemory;
  } catch (...) {
    // Catches whatever the handlers above did not, even types unrelated to std::exception, because
    // nothing may escape a noexcept function.
    return kOfxStatFailed;
  }
}

}  // namespace Private

////////////////////////////////////////////////////////////////////////////////
// PropertySet

namespace {

// Returns normally for the same four codes that isFailure accepts. Both "unknown" and
// "unsupported" become PropertyUnknownToHost, so callers handle a property the host lacks in one
// place.
void throwPropertyException(OfxStatus stat, const std::string& property) {
  switch (stat) {
    case kOfxStatOK:
    case kOfxStatReplyYes:
    case kOfxStatReplyNo:
    case kOfxStatReplyDefault:
      return;
    case kOfxStatErrMemory:
      throw std::bad_alloc();
    case kOfxStatErrUnknown:
    case kOfxStatErrUnsupported:
      throw Exception::PropertyUnknownToHost(property.c_str());
    case kOfxStatErrValue:
      throw Exception::PropertyValueIllegalToHost(property.c_str());
    default:
      throw Exception::Suite(stat);
  }
}

// With throwOnFailure false the status is dropped here, which is why the getters test it again
// before using their value.
void check(OfxStatus stat, const std::string& property, bool throwOnFailure) {
  if (throwOnFailure) throwPropertyException(stat, property);
}

}  // namespace

PropertySet::~PropertySet() = default;

int PropertySet::propGetDimension(const std::string& property, bool throwOnFailure) const {
  int count = 0;
  OfxStatus stat = Private::propSuite().propGetDimension(_propHandle, property.c_str(), &count);
  check(stat, property, throwOnFailure);
  // Without throwing, a failed query gives 0, the same result as a property with no values.
  return stat == kOfxStatOK ? count : 0;
}

void PropertySet::propReset(const std::string& property) {
  throwPropertyException(Private::propSuite().propReset(_propHandle, property.c_str()), property);
}

void PropertySet::propSetPointer(const std::string& property, void* value, int idx,
                                 bool throwOnFailure) {
  // The suite takes the index before the value, the reverse of this wrapper's parameter order; the
  // other setters swap them too.
  check(Private::propSuite().propSetPointer(_propHandle, property.c_str(), idx, value), property,
        throwOnFailure);
}

void PropertySet::propSetString(const std::string& property, const std::string& value, int idx,
                                bool throwOnFailure) {
  check(Private::propSuite().propSetString(_propHandle, property.c_str(), idx, value.c_str()),
        property, throwOnFailure);
}

void PropertySet::propSetDouble(const std::string& property, double value, int idx,
                                bool throwOnFailure) {
  check(Private::propSuite().propSetDouble(_propHandle, property.c_str(), idx, value), property,
        throwOnFailure);
}

void PropertySet::propSetInt(const std::string& property, int value, int idx,
                             bool throwOnFailure) {
  check(Private::propSuite().propSetInt(_propHandle, property.c_str(), idx, value), property,
        throwOnFailure);
}

void* PropertySet::propGetPointer(const std::string& property, int idx,
                                  bool throwOnFailure) const {
  void* value = nullptr;
  OfxStatus stat = Private::propSuite().propGetPointer(_propHandle, property.c_str(), idx, &value);
  check(stat, property, throwOnFailure);
  // A reply code such as kOfxStatReplyDefault passes check without throwing but still yields null,
  // since only kOfxStatOK vouches for the value.
  return stat == kOfxStatOK ? value : nullptr;
}

std::string PropertySet::propGetString(const std::string& property, int idx,
                                       bool throwOnFailure) const {
  char* value = nullptr;
  OfxStatus stat = Private::propSuite().propGetString(_propHandle, property.c_str(), idx, &value);
  check(stat, property, throwOnFailure);
  // Copies the characters at once, so the result does not depend on how long the host keeps its
  // buffer. The null test matters because building a std::string from a null pointer is undefined.
  return stat == kOfxStatOK && value ? std::string(value) : std::string();
}

double PropertySet::propGetDouble(const std::string& property, int idx,
                                  bool throwOnFailure) const {
  double value = 0.0;
  OfxStatus stat = Private::propSuite().propGetDouble(_propHandle, property.c_str(), idx, &value);
  check(stat, property, throwOnFailure);
  return stat == kOfxStatOK ? value : 0.0;
}

int PropertySet::propGetInt(const std::string& property, int idx, bool throwOnFailure) const {
  int value = 0;
  OfxStatus stat = Private::propSuite().propGetInt(_propHandle, property.c_str(), idx, &value);
  check(stat, property, throwOnFailure);
  // On failure the result is 0 even if the host wrote something into value before returning its
  // error.
  return stat == kOfxStatOK ? value : 0;
}

}  // namespace OFX
