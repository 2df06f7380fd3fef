// Parameter instances: fetched by name from an effect instance, they read and
// write the host's values through the parameter suite.

#include "ofxsParam.h"

#include "ofxsLibrary.h"

namespace OFX {

namespace {

// Fetches the property set that belongs to a parameter handle. The Param constructor uses it, and
// so does fetchParam when paramGetHandle gave no property set. A failing status leaves as an
// exception, so no Param is built around a handle that was refused here.
OfxPropertySetHandle paramProps(OfxParamHandle handle) {
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(Private::paramSuite().paramGetPropertySet(handle, &props));
  return props;
}

}  // namespace

// The property set is looked up through the handle argument, not the _paramHandle member, so the
// result does not depend on the order in which the members are declared.
Param::Param(const ParamSet* paramSet, const std::string& name, ParamTypeEnum type,
             OfxParamHandle handle)
    : _paramSet(paramSet),
      _paramName(name),
      _paramType(type),
      _paramProps(paramProps(handle)),
      _paramHandle(handle) {}

Param::~Param() = default;

ValueParam::ValueParam(const ParamSet* paramSet, const std::string& name, ParamTypeEnum type,
                       OfxParamHandle handle)
    : Param(paramSet, name, type, handle) {}

// The suite's value calls are variadic: the argument types must match the
// parameter kind exactly (double*, int*, char**; double, int, const char*).

IntParam::IntParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle)
    : ValueParam(paramSet, name, eIntParam, handle) {}

// The host writes straight into the caller's variable through its address. A failing status is
// reported by exception, so callers have no return value to check.
void IntParam::getValue(int& v) {
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &v));
}

void IntParam::getValueAtTime(double t, int& v) {
  throwSuiteStatusException(Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &v));
}

void IntParam::setValue(int v) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, v));
}

BaseDoubleParam::BaseDoubleParam(const ParamSet* paramSet, const std::string& name,
                                 ParamTypeEnum type, OfxParamHandle handle)
    : ValueParam(paramSet, name, type, handle) {}

DoubleParam::DoubleParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle)
    : BaseDoubleParam(paramSet, name, eDoubleParam, handle) {}

// Passes a double*, never a float*: nothing in a variadic call converts a pointer to the width the
// host will write.
void DoubleParam::getValue(double& v) {
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &v));
}

void DoubleParam::getValueAtTime(double t, double& v) {
  throwSuiteStatusException(Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &v));
}

void DoubleParam::setValue(double v) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, v));
}

Double2DParam::Double2DParam(const ParamSet* paramSet, const std::string& name,
                             OfxParamHandle handle)
    : BaseDoubleParam(paramSet, name, eDouble2DParam, handle) {}

// Both addresses go to the host in one call, in x, y order, so the pair comes from a single read.
void Double2DParam::getValue(double& x, double& y) {
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &x, &y));
}

void Double2DParam::getValueAtTime(double t, double& x, double& y) {
  throwSuiteStatusException(Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &x, &y));
}

// Hands over both coordinates in one call, so the host does not pass through a state with the new
// x and the old y.
void Double2DParam::setValue(double x, double y) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, x, y));
}

RGBParam::RGBParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle)
    : ValueParam(paramSet, name, eRGBParam, handle) {}

// The order of the addresses is the only thing that tells the components apart, so it must stay r,
// g, b here and in the two methods below.
void RGBParam::getValue(double& r, double& g, double& b) {
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &r, &g, &b));
}

void RGBParam::getValueAtTime(double t, double& r, double& g, double& b) {
  throwSuiteStatusException(
      Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &r, &g, &b));
}

void RGBParam::setValue(double r, double g, double b) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, r, g, b));
}

StringParam::StringParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle)
    : ValueParam(paramSet, name, eStringParam, handle) {}

void StringParam::getValue(std::string& v) {
  // Starts as null so that a host which reports success without setting the pointer gives an empty
  // string instead of a read through an indeterminate address.
  char* text = nullptr;
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &text));
  // The assignment copies the characters, so v does not depend on how long the host keeps its
  // buffer. Null is replaced first because a std::string cannot be assigned from a null pointer.
  v = text ? text : "";
}

void StringParam::getValueAtTime(double t, std::string& v) {
  char* text = nullptr;
  throwSuiteStatusException(Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &text));
  v = text ? text : "";
}

// A std::string object cannot travel through the variadic call, so its C string is passed. Text
// after an embedded NUL is therefore not seen by a host that reads up to the terminator.
void StringParam::setValue(const std::string& v) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, v.c_str()));
}

BooleanParam::BooleanParam(const ParamSet* paramSet, const std::string& name,
                           OfxParamHandle handle)
    : ValueParam(paramSet, name, eBooleanParam, handle) {}

void BooleanParam::getValue(bool& v) {
  // The suite stores booleans as int. Passing the address of the bool itself would let the host
  // write a whole int over a smaller object, so the value goes through a local.
  int value = 0;
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &value));
  // Any nonzero value counts as true: a host value of 2 gives true, 0 gives false.
  v = value != 0;
}

void BooleanParam::getValueAtTime(double t, bool& v) {
  int value = 0;
  throwSuiteStatusException(Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &value));
  v = value != 0;
}

void BooleanParam::setValue(bool v) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, v ? 1 : 0));
}

ChoiceParam::ChoiceParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle)
    : ValueParam(paramSet, name, eChoiceParam, handle) {}

// A choice is exchanged as the int index of the selected option, not as its label.
void ChoiceParam::getValue(int& v) {
  throwSuiteStatusException(Private::paramSuite().paramGetValue(_paramHandle, &v));
}

void ChoiceParam::getValueAtTime(double t, int& v) {
  throwSuiteStatusException(Private::paramSuite().paramGetValueAtTime(_paramHandle, t, &v));
}

void ChoiceParam::setValue(int v) {
  throwSuiteStatusException(Private::paramSuite().paramSetValue(_paramHandle, v));
}

// Derives from Param directly, not from ValueParam, because a push button has no value to read or
// write.
PushButtonParam::PushButtonParam(const ParamSet* paramSet, const std::string& name,
                                 OfxParamHandle handle)
    : Param(paramSet, name, ePushButtonParam, handle) {}

////////////////////////////////////////////////////////////////////////////////

ParamSet::ParamSet() : _paramSetHandle(nullptr) {}

ParamSet::~ParamSet() = default;

// Must be called before the first fetch, which passes this handle to the suite. Parameters that
// were already fetched stay in the cache with the handles they were built from.
void ParamSet::setParamSetHandle(OfxParamSetHandle h) { _paramSetHandle = h; }

// Returns the cached object for a name or builds one from the host's handle, so repeated fetches
// give the same pointer. The set keeps ownership and callers must not delete the result. T and
// paramType must describe the same kind, since the cast on the cached path relies on it.
template <class T>
T* ParamSet::fetchParam(const std::string& name, ParamTypeEnum paramType) const {
  auto it = _fetchedParams.find(name);
  if (it != _fetchedParams.end()) {
    // The cache is keyed by name alone, so the kind has to be compared before the static_cast,
    // which checks nothing at run time.
    if (it->second->getType() != paramType)
      throw Exception::TypeRequest("parameter fetched as another kind");
    return static_cast<T*>(it->second.get());
  }
  OfxParamHandle handle = nullptr;
  OfxPropertySetHandle props = nullptr;
  // A name the host rejects ends here with an exception, and nothing is added to the cache.
  throwSuiteStatusException(
      Private::paramSuite().paramGetHandle(_paramSetHandle, name.c_str(), &handle, &props));
  // A success status with a null handle is treated as a failure, so later value calls do not
  // receive a null handle.
  if (!handle) throw Exception::Suite(kOfxStatFailed);
  // The host may leave the property set out of its answer; it is then asked for separately,
  // because the kind check below needs it.
  if (!props) props = paramProps(handle);
  // Compares the host's own type string with the requested kind. Without this, an IntParam could
  // wrap a double parameter and hand the host an int* where it writes a double.
  if (PropertySet(props).propGetString(kOfxParamPropType) != mapParamTypeEnumToString(paramType))
    throw Exception::TypeRequest("parameter is of another kind");
  // The unique_ptr holds the object until the map takes it, so an exception from emplace does not
  // leak it.
  std::unique_ptr<T> param(new T(this, name, handle));
  // Taken before the move, after which param is null.
  T* result = param.get();
  _fetchedParams.emplace(name, std::move(param));
  return result;
}

// This and the wrappers below pair each class with its own enum value. A mismatched pair would
// make the cached path cast to the wrong class.
IntParam* ParamSet::fetchIntParam(const std::string& name) const {
  return fetchParam<IntParam>(name, eIntParam);
}

DoubleParam* ParamSet::fetchDoubleParam(const std::string& name) const {
  return fetchParam<DoubleParam>(name, eDoubleParam);
}

Double2DParam* ParamSet::fetchDouble2DParam(const std::string& name) const {
  return fetchParam<Double2DParam>(name, eDouble2DParam);
}

StringParam* ParamSet::fetchStringParam(const std::string& name) const {
  return fetchParam<StringParam>(name, eStringParam);
}

RGBParam* ParamSet::fetchRGBParam(const std::string& name) const {
  return fetchParam<RGBParam>(name, eRGBParam);
}

BooleanParam* ParamSet::fetchBooleanParam(const std::string& name) const {
  return fetchParam<BooleanParam>(name, eBooleanParam);
}

// Choices carry ints as IntParam does but are a separate kind, so fetching the same name through
// fetchIntParam throws TypeRequest.
ChoiceParam* ParamSet::fetchChoiceParam(const std::string& name) const {
  return fetchParam<ChoiceParam>(name, eChoiceParam);
}

PushButtonParam* ParamSet::fetchPushButtonParam(const std::string& name) const {
  return fetchParam<PushButtonParam>(name, ePushButtonParam);
}

}  // namespace OFX
