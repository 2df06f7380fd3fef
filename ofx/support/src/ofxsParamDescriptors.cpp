// Parameter descriptors: the properties each kind sets while the effect
// describes itself in a context.

#include "ofxsParam.h"

#include "ofxsLibrary.h"

namespace OFX {

// Gives the type name that defineRawParam passes to the host. The switch has no default label, so
// a compiler that warns about unhandled enumerators will point here when a kind is added.
// eDummyParam has no host type and yields null.
const char* mapParamTypeEnumToString(ParamTypeEnum v) {
  switch (v) {
    case eStringParam: return kOfxParamTypeString;
    case eIntParam: return kOfxParamTypeInteger;
    case eInt2DParam: return kOfxParamTypeInteger2D;
    case eInt3DParam: return kOfxParamTypeInteger3D;
    case eDoubleParam: return kOfxParamTypeDouble;
    case eDouble2DParam: return kOfxParamTypeDouble2D;
    case eDouble3DParam: return kOfxParamTypeDouble3D;
    case eRGBParam: return kOfxParamTypeRGB;
    case eRGBAParam: return kOfxParamTypeRGBA;
    case eBooleanParam: return kOfxParamTypeBoolean;
    case eChoiceParam: return kOfxParamTypeChoice;
    case eStrChoiceParam: return kOfxParamTypeStrChoice;
    case eCustomParam: return kOfxParamTypeCustom;
    case eGroupParam: return kOfxParamTypeGroup;
    case ePageParam: return kOfxParamTypePage;
    case ePushButtonParam: return kOfxParamTypePushButton;
    case eParametricParam: return "OfxParamTypeParametric";
    case eDummyParam: break;
  }
  return nullptr;
}

namespace {

// A value outside the enumeration, possible through a cast, falls back to single line.
const char* stringTypeName(StringTypeEnum v) {
  switch (v) {
    case eStringTypeSingleLine: return kOfxParamStringIsSingleLine;
    case eStringTypeMultiLine: return kOfxParamStringIsMultiLine;
    case eStringTypeFilePath: return kOfxParamStringIsFilePath;
    case eStringTypeDirectoryPath: return kOfxParamStringIsDirectoryPath;
    case eStringTypeLabel: return kOfxParamStringIsLabel;
    case eStringTypeRichTextFormat: return kOfxParamStringIsRichTextFormat;
  }
  return kOfxParamStringIsSingleLine;
}

// Falls back to the plain type for a value outside the enumeration, as stringTypeName does with
// single line.
const char* doubleTypeName(DoubleTypeEnum v) {
  switch (v) {
    case eDoubleTypePlain: return kOfxParamDoubleTypePlain;
    case eDoubleTypeAngle: return kOfxParamDoubleTypeAngle;
    case eDoubleTypeScale: return kOfxParamDoubleTypeScale;
    case eDoubleTypeTime: return kOfxParamDoubleTypeTime;
    case eDoubleTypeAbsoluteTime: return kOfxParamDoubleTypeAbsoluteTime;
    case eDoubleTypeX: return kOfxParamDoubleTypeX;
    case eDoubleTypeXAbsolute: return kOfxParamDoubleTypeXAbsolute;
    case eDoubleTypeY: return kOfxParamDoubleTypeY;
    case eDoubleTypeYAbsolute: return kOfxParamDoubleTypeYAbsolute;
    case eDoubleTypeXY: return kOfxParamDoubleTypeXY;
    case eDoubleTypeXYAbsolute: return kOfxParamDoubleTypeXYAbsolute;
  }
  return kOfxParamDoubleTypePlain;
}

}  // namespace

////////////////////////////////////////////////////////////////////////////////

ParamDescriptor::ParamDescriptor(const std::string& name, ParamTypeEnum type,
                                 OfxPropertySetHandle props)
    : _paramName(name), _paramType(type), _paramProps(props) {}

ParamDescriptor::~ParamDescriptor() = default;

// Touches the main label only; short and long labels set earlier through setLabels keep their
// values.
void ParamDescriptor::setLabel(const std::string& label) {
  _paramProps.propSetString(kOfxPropLabel, label);
}

void ParamDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                const std::string& longLabel) {
  _paramProps.propSetString(kOfxPropLabel, label);
  _paramProps.propSetString(kOfxPropShortLabel, shortLabel);
  _paramProps.propSetString(kOfxPropLongLabel, longLabel);
}

// Replaces the whole hint. ChoiceParamDescriptor::appendOption adds lines to this same property,
// so a choice needs its hint set before its options are appended, or those lines are lost.
void ParamDescriptor::setHint(const std::string& hint) {
  _paramProps.propSetString(kOfxParamPropHint, hint);
}

void ParamDescriptor::setScriptName(const std::string& name) {
  _paramProps.propSetString(kOfxParamPropScriptName, name);
}

// The link is made by name, not by pointer, so nothing here depends on how long the group's
// descriptor lives.
void ParamDescriptor::setParent(const GroupParamDescriptor& v) {
  _paramProps.propSetString(kOfxParamPropParent, v.getName());
}

ValueParamDescriptor::ValueParamDescriptor(const std::string& name, ParamTypeEnum type,
                                           OfxPropertySetHandle props)
    : ParamDescriptor(name, type, props) {}

// The property is an integer, so the flag is written as 1 or 0, as are the other booleans in these
// descriptors.
void ValueParamDescriptor::setEvaluateOnChange(bool v) {
  _paramProps.propSetInt(kOfxParamPropEvaluateOnChange, v ? 1 : 0);
}

StringParamDescriptor::StringParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : ValueParamDescriptor(name, eStringParam, props) {}

void StringParamDescriptor::setDefault(const std::string& v) {
  _paramProps.propSetString(kOfxParamPropDefault, v);
}

void StringParamDescriptor::setStringType(StringTypeEnum v) {
  _paramProps.propSetString(kOfxParamPropStringMode, stringTypeName(v));
}

IntParamDescriptor::IntParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : ValueParamDescriptor(name, eIntParam, props) {}

void IntParamDescriptor::setDefault(int v) { _paramProps.propSetInt(kOfxParamPropDefault, v); }

// Both limits are written as given, without a check; keeping min no greater than max is up to the
// caller.
void IntParamDescriptor::setRange(int min, int max) {
  _paramProps.propSetInt(kOfxParamPropMin, min);
  _paramProps.propSetInt(kOfxParamPropMax, max);
}

// Uses properties of its own, so the limits set by setRange stay as they are.
void IntParamDescriptor::setDisplayRange(int min, int max) {
  _paramProps.propSetInt(kOfxParamPropDisplayMin, min);
  _paramProps.propSetInt(kOfxParamPropDisplayMax, max);
}

// The kind is passed in by the derived class, which lets the one- and two-dimensional descriptors
// share the setters below.
BaseDoubleParamDescriptor::BaseDoubleParamDescriptor(const std::string& name, ParamTypeEnum type,
                                                     OfxPropertySetHandle props)
    : ValueParamDescriptor(name, type, props) {}

void BaseDoubleParamDescriptor::setDoubleType(DoubleTypeEnum v) {
  _paramProps.propSetString(kOfxParamPropDoubleType, doubleTypeName(v));
}

// Everything except eCoordinatesNormalised is written as canonical.
void BaseDoubleParamDescriptor::setDefaultCoordinateSystem(DefaultCoordinateSystemEnum v) {
  _paramProps.propSetString(kOfxParamPropDefaultCoordinateSystem,
                            v == eCoordinatesNormalised ? kOfxParamCoordinatesNormalised
                                                        : kOfxParamCoordinatesCanonical);
}

void BaseDoubleParamDescriptor::setIncrement(double v) {
  _paramProps.propSetDouble(kOfxParamPropIncrement, v);
}

DoubleParamDescriptor::DoubleParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : BaseDoubleParamDescriptor(name, eDoubleParam, props) {}

void DoubleParamDescriptor::setDefault(double v) {
  _paramProps.propSetDouble(kOfxParamPropDefault, v);
}

void DoubleParamDescriptor::setRange(double min, double max) {
  _paramProps.propSetDouble(kOfxParamPropMin, min);
  _paramProps.propSetDouble(kOfxParamPropMax, max);
}

void DoubleParamDescriptor::setDisplayRange(double min, double max) {
  _paramProps.propSetDouble(kOfxParamPropDisplayMin, min);
  _paramProps.propSetDouble(kOfxParamPropDisplayMax, max);
}

Double2DParamDescriptor::Double2DParamDescriptor(const std::string& name,
                                                 OfxPropertySetHandle props)
    : BaseDoubleParamDescriptor(name, eDouble2DParam, props) {}

// Index 0 is x and index 1 is y, matching the order in setDefault.
void Double2DParamDescriptor::setDimensionLabels(const std::string& x, const std::string& y) {
  _paramProps.propSetString(kOfxParamPropDimensionLabel, x, 0);
  _paramProps.propSetString(kOfxParamPropDimensionLabel, y, 1);
}

// A single property holds both components: setDefault(0.5, 0.25) stores 0.5 at index 0 and 0.25 at
// index 1.
void Double2DParamDescriptor::setDefault(double x, double y) {
  _paramProps.propSetDouble(kOfxParamPropDefault, x, 0);
  _paramProps.propSetDouble(kOfxParamPropDefault, y, 1);
}

RGBParamDescriptor::RGBParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : ValueParamDescriptor(name, eRGBParam, props) {}

// Red, green and blue take indices 0, 1 and 2 of one property.
void RGBParamDescriptor::setDefault(double r, double g, double b) {
  _paramProps.propSetDouble(kOfxParamPropDefault, r, 0);
  _paramProps.propSetDouble(kOfxParamPropDefault, g, 1);
  _paramProps.propSetDouble(kOfxParamPropDefault, b, 2);
}

BooleanParamDescriptor::BooleanParamDescriptor(const std::string& name,
                                               OfxPropertySetHandle props)
    : ValueParamDescriptor(name, eBooleanParam, props) {}

void BooleanParamDescriptor::setDefault(bool v) {
  _paramProps.propSetInt(kOfxParamPropDefault, v ? 1 : 0);
}

ChoiceParamDescriptor::ChoiceParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : ValueParamDescriptor(name, eChoiceParam, props) {}

// The value is the index of an option, counted in the order of the appendOption calls: after
// "Low", "Mid" and "High", a default of 1 means "Mid".
void ChoiceParamDescriptor::setDefault(int v) { _paramProps.propSetInt(kOfxParamPropDefault, v); }

// Adds one option behind those already there, and optionally a line of help and a position in the
// menu. The host's property is the only record of the options; no copy is kept in the descriptor.
void ChoiceParamDescriptor::appendOption(const std::string& v, const std::string& label,
                                         int order) {
  // The current number of options is the index of the new one: 0 for the first call, 1 for the
  // second.
  const int index = _paramProps.propGetDimension(kOfxParamPropChoiceOption);
  _paramProps.propSetString(kOfxParamPropChoiceOption, v, index);
  if (!label.empty()) {
    // The label is added to the hint as a line of its own: with the hint "Mode", option "Fast" and
    // label "less exact", the hint becomes "Mode", a line break, then "Fast: less exact". An empty
    // hint gets no leading line break.
    std::string hint = _paramProps.propGetString(kOfxParamPropHint, false);
    if (!hint.empty()) hint += '\n';
    hint += v + ": " + label;
    _paramProps.propSetString(kOfxParamPropHint, hint);
  }
  // Only hosts of OpenFX 1.5 know the order; the others show options in index
  // order. Options appended without an order keep their index as order.
  if (order != INT_MIN) {
    // Fills the gap left by earlier options without an order, so that indices match those of the
    // options. With two such options and a third given order 5, the loop writes 0 and 1, and the
    // line after it writes 5 at index 2. When every earlier option has an order, the loop does
    // nothing.
    for (int k = _paramProps.propGetDimension(kOfxParamPropChoiceOrder, false); k < index; ++k)
      _paramProps.propSetInt(kOfxParamPropChoiceOrder, k, k, false);
    _paramProps.propSetInt(kOfxParamPropChoiceOrder, order, index, false);
  }
}

// Built directly on ParamDescriptor, because a group holds no value; hence it has no default and
// no evaluate-on-change setting.
GroupParamDescriptor::GroupParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : ParamDescriptor(name, eGroupParam, props) {}

void GroupParamDescriptor::setOpen(bool v) { _paramProps.propSetInt(kOfxParamPropGroupOpen, v ? 1 : 0); }

PageParamDescriptor::PageParamDescriptor(const std::string& name, OfxPropertySetHandle props)
    : ParamDescriptor(name, ePageParam, props) {}

// Children are listed by name in the order of the calls. Nothing looks for duplicates, so adding a
// parameter twice lists it twice.
void PageParamDescriptor::addChild(const ParamDescriptor& p) {
  const int index = _paramProps.propGetDimension(kOfxParamPropPageChild);
  _paramProps.propSetString(kOfxParamPropPageChild, p.getName(), index);
}

// Like groups and pages, a push button is not a ValueParamDescriptor and so offers no
// setEvaluateOnChange.
PushButtonParamDescriptor::PushButtonParamDescriptor(const std::string& name,
                                                     OfxPropertySetHandle props)
    : ParamDescriptor(name, ePushButtonParam, props) {}

////////////////////////////////////////////////////////////////////////////////

ParamSetDescriptor::ParamSetDescriptor() : _paramSetHandle(nullptr) {}

ParamSetDescriptor::~ParamSetDescriptor() = default;

// Must be called before the first define method, because the handle starts as null and
// defineRawParam passes it to the host as it is.
void ParamSetDescriptor::setParamSetHandle(OfxParamSetHandle h) { _paramSetHandle = h; }

// Returns null for an unknown name. The pointer stays owned by _definedParams, so callers must not
// delete it or use it after the set is gone.
ParamDescriptor* ParamSetDescriptor::findPreviouslyDefinedParam(const std::string& name) const {
  auto it = _definedParams.find(name);
  return it == _definedParams.end() ? nullptr : it->second.get();
}

ParamDescriptor* ParamSetDescriptor::getParamDescriptor(const std::string& name) const {
  return findPreviouslyDefinedParam(name);
}

// Has the host create the parameter and returns the property set the host made for it, which the
// new descriptor then fills. A bad status becomes an exception, and so does a missing property
// set, so callers can use the result without a null check.
OfxPropertySetHandle ParamSetDescriptor::defineRawParam(const std::string& name,
                                                        ParamTypeEnum paramType) {
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(Private::paramSuite().paramDefine(
      _paramSetHandle, mapParamTypeEnumToString(paramType), name.c_str(), &props));
  // Covers a host that reports success but hands back no property set.
  if (!props) throw Exception::Suite(kOfxStatFailed);
  return props;
}

// Common body of the define methods below. The first call for a name creates the parameter in the
// host and keeps its descriptor; a repeated call with the same kind returns that same object
// without asking the host again, so settings made earlier remain. The same name with another kind
// is refused.
template <class T>
T* ParamSetDescriptor::defineParamDescriptor(const std::string& name, ParamTypeEnum paramType) {
  if (ParamDescriptor* existing = findPreviouslyDefinedParam(name)) {
    if (existing->getType() != paramType)
      throw Exception::TypeRequest("parameter already defined as another kind");
    // The cast relies on the kind check above and on each define method pairing one kind with one
    // class. A new define method must keep that pairing, or the cast would yield a pointer of the
    // wrong type.
    return static_cast<T*>(existing);
  }
  OfxPropertySetHandle props = defineRawParam(name, paramType);
  // T's constructor sets the stored kind itself, and it must be the same as paramType, because the
  // check on a repeated define compares the two.
  std::unique_ptr<T> param(new T(name, props));
  // Taken before the move below, which leaves param empty.
  T* result = param.get();
  _definedParams.emplace(name, std::move(param));
  return result;
}

// Here and in the methods that follow, the returned descriptor belongs to the set, and an
// exception, not a null result, signals failure.
IntParamDescriptor* ParamSetDescriptor::defineIntParam(const std::string& name) {
  return defineParamDescriptor<IntParamDescriptor>(name, eIntParam);
}

DoubleParamDescriptor* ParamSetDescriptor::defineDoubleParam(const std::string& name) {
  return defineParamDescriptor<DoubleParamDescriptor>(name, eDoubleParam);
}

Double2DParamDescriptor* ParamSetDescriptor::defineDouble2DParam(const std::string& name) {
  return defineParamDescriptor<Double2DParamDescriptor>(name, eDouble2DParam);
}

StringParamDescriptor* ParamSetDescriptor::defineStringParam(const std::string& name) {
  return defineParamDescriptor<StringParamDescriptor>(name, eStringParam);
}

RGBParamDescriptor* ParamSetDescriptor::defineRGBParam(const std::string& name) {
  return defineParamDescriptor<RGBParamDescriptor>(name, eRGBParam);
}

BooleanParamDescriptor* ParamSetDescriptor::defineBooleanParam(const std::string& name) {
  return defineParamDescriptor<BooleanParamDescriptor>(name, eBooleanParam);
}

ChoiceParamDescriptor* ParamSetDescriptor::defineChoiceParam(const std::string& name) {
  return defineParamDescriptor<ChoiceParamDescriptor>(name, eChoiceParam);
}

GroupParamDescriptor* ParamSetDescriptor::defineGroupParam(const std::string& name) {
  return defineParamDescriptor<GroupParamDescriptor>(name, eGroupParam);
}

// Defines an empty page; its content comes from later addChild calls on the result, which need the
// descriptors of the children to exist already.
PageParamDescriptor* ParamSetDescriptor::definePageParam(const std::string& name) {
  return defineParamDescriptor<PageParamDescriptor>(name, ePageParam);
}

PushButtonParamDescriptor* ParamSetDescriptor::definePushButtonParam(const std::string& name) {
  return defineParamDescriptor<PushButtonParamDescriptor>(name, ePushButtonParam);
}

}  // namespace OFX
