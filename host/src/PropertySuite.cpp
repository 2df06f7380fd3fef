/*
 * Exposes PropertySet to plug-ins as a table of plain C functions. Each function turns its handle
 * into a set, or returns kOfxStatErrBadHandle, and forwards to the matching method; the typed ones
 * go through four templates that add a PropType. No state is kept here: name, type and index
 * checks, as well as locking, happen inside PropertySet.
 */
#include "Suites.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {

namespace {

// Passes the address of its by-value parameter, so for strings the set receives a pointer to a
// char pointer, as storeOne expects. The value is stored before this returns, so the address need
// not outlive the call.
template <typename T>
OfxStatus setOne(OfxPropertySetHandle h, const char* name, int index, PropType type, T value) {
  PropertySet* set = PropertySet::fromHandle(h);
  if (set == nullptr) return kOfxStatErrBadHandle;
  return set->set(name, type, index, &value);
}

// Here T is already a pointer to the caller's array, so it is passed on as it is, without the
// extra & of setOne.
template <typename T>
OfxStatus setMany(OfxPropertySetHandle h, const char* name, int count, PropType type, T values) {
  PropertySet* set = PropertySet::fromHandle(h);
  if (set == nullptr) return kOfxStatErrBadHandle;
  return set->setN(name, type, count, values);
}

// The type of out is lost once it becomes void*, so type must name the PropType that matches T;
// the compiler cannot catch a mismatch.
template <typename T>
OfxStatus getOne(OfxPropertySetHandle h, const char* name, int index, PropType type, T* out) {
  PropertySet* set = PropertySet::fromHandle(h);
  if (set == nullptr) return kOfxStatErrBadHandle;
  return set->get(name, type, index, out);
}

template <typename T>
OfxStatus getMany(OfxPropertySetHandle h, const char* name, int count, PropType type, T* out) {
  PropertySet* set = PropertySet::fromHandle(h);
  if (set == nullptr) return kOfxStatErrBadHandle;
  return set->getN(name, type, count, out);
}

OfxStatus propSetPointer(OfxPropertySetHandle h, const char* n, int i, void* v) {
  return setOne(h, n, i, PropType::Pointer, v);
}
OfxStatus propSetString(OfxPropertySetHandle h, const char* n, int i, const char* v) {
  return setOne(h, n, i, PropType::String, v);
}
OfxStatus propSetDouble(OfxPropertySetHandle h, const char* n, int i, double v) {
  return setOne(h, n, i, PropType::Double, v);
}
OfxStatus propSetInt(OfxPropertySetHandle h, const char* n, int i, int v) {
  return setOne(h, n, i, PropType::Int, v);
}
OfxStatus propSetPointerN(OfxPropertySetHandle h, const char* n, int c, void* const* v) {
  return setMany(h, n, c, PropType::Pointer, v);
}
OfxStatus propSetStringN(OfxPropertySetHandle h, const char* n, int c, const char* const* v) {
  return setMany(h, n, c, PropType::String, v);
}
OfxStatus propSetDoubleN(OfxPropertySetHandle h, const char* n, int c, const double* v) {
  return setMany(h, n, c, PropType::Double, v);
}
OfxStatus propSetIntN(OfxPropertySetHandle h, const char* n, int c, const int* v) {
  return setMany(h, n, c, PropType::Int, v);
}
OfxStatus propGetPointer(OfxPropertySetHandle h, const char* n, int i, void** v) {
  return getOne(h, n, i, PropType::Pointer, v);
}
// The caller gets a pointer into the set's storage, not a copy to free.
OfxStatus propGetString(OfxPropertySetHandle h, const char* n, int i, char** v) {
  return getOne(h, n, i, PropType::String, v);
}
OfxStatus propGetDouble(OfxPropertySetHandle h, const char* n, int i, double* v) {
  return getOne(h, n, i, PropType::Double, v);
}
OfxStatus propGetInt(OfxPropertySetHandle h, const char* n, int i, int* v) {
  return getOne(h, n, i, PropType::Int, v);
}
OfxStatus propGetPointerN(OfxPropertySetHandle h, const char* n, int c, void** v) {
  return getMany(h, n, c, PropType::Pointer, v);
}
// Fills an array of c pointers, each into the set's own strings.
OfxStatus propGetStringN(OfxPropertySetHandle h, const char* n, int c, char** v) {
  return getMany(h, n, c, PropType::String, v);
}
OfxStatus propGetDoubleN(OfxPropertySetHandle h, const char* n, int c, double* v) {
  return getMany(h, n, c, PropType::Double, v);
}
OfxStatus propGetIntN(OfxPropertySetHandle h, const char* n, int c, int* v) {
  return getMany(h, n, c, PropType::Int, v);
}
OfxStatus propReset(OfxPropertySetHandle h, const char* n) {
  PropertySet* set = PropertySet::fromHandle(h);
  if (set == nullptr) return kOfxStatErrBadHandle;
  return set->resetProperty(n);
}
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* n, int* count) {
  PropertySet* set = PropertySet::fromHandle(h);
  if (set == nullptr) return kOfxStatErrBadHandle;
  return set->dimension(n, count);
}

// Initialized by position, so the order must follow the members of OfxPropertySuiteV1: single
// sets, array sets, single gets, array gets, then reset and dimension. Within each group the types
// run pointer, string, double, int.
const OfxPropertySuiteV1 kSuite = {
    propSetPointer,  propSetString,  propSetDouble,  propSetInt,     propSetPointerN,
    propSetStringN,  propSetDoubleN, propSetIntN,    propGetPointer, propGetString,
    propGetDouble,   propGetInt,     propGetPointerN, propGetStringN, propGetDoubleN,
    propGetIntN,     propReset,      propGetDimension,
};

}  // namespace

// Returns the same static table on each call, so callers may keep the pointer and must not free
// it.
const OfxPropertySuiteV1* propertySuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
