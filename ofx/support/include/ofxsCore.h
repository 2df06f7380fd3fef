#ifndef OFXS_CORE_H
#define OFXS_CORE_H

// OpenFX Support library: the C++ class layer over the OpenFX C API.
// Core part: the library's exceptions, status helpers and property sets.
//
// Every error a host reports through a suite becomes one of the exceptions
// below; the library's action dispatch turns them back into the status the
// host receives, so no exception ever reaches the host's C code.

#include "ofxCore.h"
#include "ofxImageEffect.h"
#include "ofxInteract.h"
#include "ofxMemory.h"
#include "ofxMessage.h"
#include "ofxMultiThread.h"
#include "ofxParam.h"
#include "ofxProperty.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace OFX {

/** @brief The kinds of value a property holds. */
enum PropertyTypeEnum { ePointer, eInt, eString, eDouble };

/** @brief Why an instance has had one of its values changed. */
enum InstanceChangeReason {
  eChangeUserEdit,    ///< the user edited a value
  eChangePluginEdit,  ///< the plug-in's own code set a value
  eChangeTime         ///< the current time moved and the value animates
};

/** @brief The name of a status code ("kOfxStatErrValue"), for messages. */
const char* mapStatusToString(OfxStatus stat);

namespace Exception {

/** @brief A suite returned a failure status; carries that status. */
class Suite : public std::exception {
 protected:
  OfxStatus _status;

 public:
  explicit Suite(OfxStatus s) noexcept : _status(s) {}
  OfxStatus status() const noexcept { return _status; }
  operator OfxStatus() const noexcept { return _status; }
  const char* what() const noexcept override;
};

// The message of the exceptions below is kept by value: the text they are
// made from is often a temporary that dies before the exception is caught.

/** @brief The host does not know a property the library asked for. */
class PropertyUnknownToHost : public std::exception {
  std::runtime_error _what;

 public:
  explicit PropertyUnknownToHost(const char* what) : _what(what ? what : "") {}
  const char* what() const noexcept override { return _what.what(); }
};

/** @brief The host rejected the value of a property. */
class PropertyValueIllegalToHost : public std::exception {
  std::runtime_error _what;

 public:
  explicit PropertyValueIllegalToHost(const char* what) : _what(what ? what : "") {}
  const char* what() const noexcept override { return _what.what(); }
};

/** @brief A named object (a parameter, a clip) exists, but is of another kind than asked for. */
class TypeRequest : public std::exception {
  std::runtime_error _what;

 public:
  explicit TypeRequest(const char* what) : _what(what ? what : "") {}
  const char* what() const noexcept override { return _what.what(); }
};

}  // namespace Exception

/** @brief Throws for a failure status: std::bad_alloc for kOfxStatErrMemory,
 *  OFX::Exception::Suite for every other error; returns for kOfxStatOK and the replies. */
void throwSuiteStatusException(OfxStatus stat);

/** @brief Throws OFX::Exception::Suite(kOfxStatErrMissingHostFeature) for a suite the host lacks. */
[[noreturn]] void throwHostMissingSuiteException(const std::string& name);

/** @brief Wraps an OpenFX property set handle.
 *
 * Setters and getters report a host failure as an exception when
 * throwOnFailure is true: kOfxStatErrUnknown and kOfxStatErrUnsupported give
 * PropertyUnknownToHost, kOfxStatErrValue PropertyValueIllegalToHost,
 * kOfxStatErrMemory std::bad_alloc, any other error Suite. With
 * throwOnFailure false a failure is ignored and a getter returns 0, "" or null.
 */
class PropertySet {
 protected:
  OfxPropertySetHandle _propHandle;

 public:
  PropertySet(OfxPropertySetHandle h = nullptr) : _propHandle(h) {}
  virtual ~PropertySet();
  PropertySet(const PropertySet&) = default;
  PropertySet& operator=(const PropertySet&) = default;

  void propSetHandle(OfxPropertySetHandle h) { _propHandle = h; }
  OfxPropertySetHandle propSetHandle() const { return _propHandle; }

  int propGetDimension(const std::string& property, bool throwOnFailure = true) const;
  void propReset(const std::string& property);

  void propSetPointer(const std::string& property, void* value, int idx, bool throwOnFailure = true);
  void propSetString(const std::string& property, const std::string& value, int idx,
                     bool throwOnFailure = true);
  void propSetDouble(const std::string& property, double value, int idx, bool throwOnFailure = true);
  void propSetInt(const std::string& property, int value, int idx, bool throwOnFailure = true);

  void propSetPointer(const std::string& property, void* value, bool throwOnFailure = true) {
    propSetPointer(property, value, 0, throwOnFailure);
  }
  void propSetString(const std::string& property, const std::string& value,
                     bool throwOnFailure = true) {
    propSetString(property, value, 0, throwOnFailure);
  }
  void propSetDouble(const std::string& property, double value, bool throwOnFailure = true) {
    propSetDouble(property, value, 0, throwOnFailure);
  }
  void propSetInt(const std::string& property, int value, bool throwOnFailure = true) {
    propSetInt(property, value, 0, throwOnFailure);
  }

  void* propGetPointer(const std::string& property, int idx, bool throwOnFailure = true) const;
  std::string propGetString(const std::string& property, int idx, bool throwOnFailure = true) const;
  double propGetDouble(const std::string& property, int idx, bool throwOnFailure = true) const;
  int propGetInt(const std::string& property, int idx, bool throwOnFailure = true) const;

  void* propGetPointer(const std::string& property, bool throwOnFailure = true) const {
    return propGetPointer(property, 0, throwOnFailure);
  }
  std::string propGetString(const std::string& property, bool throwOnFailure = true) const {
    return propGetString(property, 0, throwOnFailure);
  }
  double propGetDouble(const std::string& property, bool throwOnFailure = true) const {
    return propGetDouble(property, 0, throwOnFailure);
  }
  int propGetInt(const std::string& property, bool throwOnFailure = true) const {
    return propGetInt(property, 0, throwOnFailure);
  }
};

}  // namespace OFX

#endif  // OFXS_CORE_H
