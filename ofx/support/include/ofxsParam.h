#ifndef OFXS_PARAM_H
#define OFXS_PARAM_H

// OpenFX Support library: parameters.
//
// Descriptors (ParamDescriptor and its kinds) are used while the effect
// describes itself; instances (Param and its kinds) are fetched by an effect
// instance and read or write the host's values. The owning set (the effect
// descriptor or the effect instance) creates and deletes them; client code
// keeps plain pointers.

#include "ofxsCore.h"

#include <climits>
#include <map>
#include <memory>
#include <string>

namespace OFX {

class GroupParamDescriptor;
class ParamSet;
class ParamSetDescriptor;

/** @brief The kinds of parameter. */
enum ParamTypeEnum {
  eDummyParam,
  eStringParam,
  eIntParam,
  eInt2DParam,
  eInt3DParam,
  eDoubleParam,
  eDouble2DParam,
  eDouble3DParam,
  eRGBParam,
  eRGBAParam,
  eBooleanParam,
  eChoiceParam,
  eStrChoiceParam,
  eCustomParam,
  eGroupParam,
  ePageParam,
  ePushButtonParam,
  eParametricParam,
};

/** @brief The kinds of string parameter ("OfxParamPropStringMode"). */
enum StringTypeEnum {
  eStringTypeSingleLine,
  eStringTypeMultiLine,
  eStringTypeFilePath,
  eStringTypeDirectoryPath,
  eStringTypeLabel,
  eStringTypeRichTextFormat
};

/** @brief How the host interprets a double parameter ("OfxParamPropDoubleType"). */
enum DoubleTypeEnum {
  eDoubleTypePlain,
  eDoubleTypeAngle,
  eDoubleTypeScale,
  eDoubleTypeTime,
  eDoubleTypeAbsoluteTime,
  eDoubleTypeX,
  eDoubleTypeXAbsolute,
  eDoubleTypeY,
  eDoubleTypeYAbsolute,
  eDoubleTypeXY,
  eDoubleTypeXYAbsolute,
};

/** @brief The coordinate system of a spatial parameter's default value. */
enum DefaultCoordinateSystemEnum {
  eCoordinatesCanonical,
  eCoordinatesNormalised,
};

/** @brief The C API's name of a parameter kind ("OfxParamTypeDouble"); null for eDummyParam. */
const char* mapParamTypeEnumToString(ParamTypeEnum v);

////////////////////////////////////////////////////////////////////////////////
// Descriptors

/** @brief Base of every parameter descriptor. */
class ParamDescriptor {
 protected:
  std::string _paramName;
  ParamTypeEnum _paramType;
  PropertySet _paramProps;

  ParamDescriptor(const std::string& name, ParamTypeEnum type, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  ParamDescriptor(const ParamDescriptor&) = delete;
  ParamDescriptor& operator=(const ParamDescriptor&) = delete;
  virtual ~ParamDescriptor();

  ParamTypeEnum getType() const { return _paramType; }
  const std::string& getName() const { return _paramName; }
  PropertySet& getPropertySet() { return _paramProps; }

  /** @brief "OfxPropLabel" */
  void setLabel(const std::string& label);
  /** @brief "OfxPropLabel", "OfxPropShortLabel" and "OfxPropLongLabel" */
  void setLabels(const std::string& label, const std::string& shortLabel,
                 const std::string& longLabel);
  /** @brief "OfxParamPropHint" */
  void setHint(const std::string& hint);
  /** @brief "OfxParamPropScriptName" */
  void setScriptName(const std::string& name);
  /** @brief "OfxParamPropParent": the group's name */
  void setParent(const GroupParamDescriptor& v);
};

/** @brief Base of the parameters that hold a value. */
class ValueParamDescriptor : public ParamDescriptor {
 protected:
  ValueParamDescriptor(const std::string& name, ParamTypeEnum type, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  /** @brief "OfxParamPropEvaluateOnChange": whether a change asks for a new render (default true) */
  void setEvaluateOnChange(bool v);
};

class StringParamDescriptor : public ValueParamDescriptor {
 protected:
  StringParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  void setDefault(const std::string& v);
  /** @brief "OfxParamPropStringMode" */
  void setStringType(StringTypeEnum v);
};

class IntParamDescriptor : public ValueParamDescriptor {
 protected:
  IntParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  void setDefault(int v);
  /** @brief "OfxParamPropMin" / "OfxParamPropMax" */
  void setRange(int min, int max);
  /** @brief "OfxParamPropDisplayMin" / "OfxParamPropDisplayMax" */
  void setDisplayRange(int min, int max);
};

/** @brief Settings shared by the double parameter kinds. */
class BaseDoubleParamDescriptor : public ValueParamDescriptor {
 protected:
  BaseDoubleParamDescriptor(const std::string& name, ParamTypeEnum type,
                            OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  /** @brief "OfxParamPropDoubleType" */
  void setDoubleType(DoubleTypeEnum v);
  /** @brief "OfxParamPropDefaultCoordinateSystem" */
  void setDefaultCoordinateSystem(DefaultCoordinateSystemEnum v);
  /** @brief "OfxParamPropIncrement" */
  void setIncrement(double v);
};

class DoubleParamDescriptor : public BaseDoubleParamDescriptor {
 protected:
  DoubleParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  void setDefault(double v);
  void setRange(double min, double max);
  void setDisplayRange(double min, double max);
};

class Double2DParamDescriptor : public BaseDoubleParamDescriptor {
 protected:
  Double2DParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  /** @brief "OfxParamPropDimensionLabel" */
  void setDimensionLabels(const std::string& x, const std::string& y);
  void setDefault(double x, double y);
  void setDisplayRange(double minX, double minY, double maxX, double maxY);
};

class RGBParamDescriptor : public ValueParamDescriptor {
 protected:
  RGBParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  void setDefault(double r, double g, double b);
};

class BooleanParamDescriptor : public ValueParamDescriptor {
 protected:
  BooleanParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  void setDefault(bool v);
};

class ChoiceParamDescriptor : public ValueParamDescriptor {
 protected:
  ChoiceParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  void setDefault(int v);

  /** @brief Appends option v ("OfxParamPropChoiceOption" at the next index).
   *
   * A non-empty label describes the option: the library appends
   * "<v>: <label>" as a line of the hint. With an empty label the hint is left
   * as it is. An order other than INT_MIN is published in
   * "OfxParamPropChoiceOrder" for hosts that know it.
   */
  void appendOption(const std::string& v, const std::string& label = "", int order = INT_MIN);
};

/** @brief A group of parameters; members name it with setParent. */
class GroupParamDescriptor : public ParamDescriptor {
 protected:
  GroupParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  /** @brief "OfxParamPropGroupOpen" */
  void setOpen(bool v);
};

/** @brief A page; lists its children in display order. */
class PageParamDescriptor : public ParamDescriptor {
 protected:
  PageParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;

 public:
  /** @brief Appends p's name to "OfxParamPropPageChild". */
  void addChild(const ParamDescriptor& p);
};

class PushButtonParamDescriptor : public ParamDescriptor {
 protected:
  PushButtonParamDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ParamSetDescriptor;
};

/** @brief The parameter set of an effect descriptor.
 *
 * A define call for a name already defined in this set returns the same
 * descriptor when the kind agrees and throws Exception::TypeRequest when it
 * does not. The set owns every descriptor it returns.
 */
class ParamSetDescriptor {
 protected:
  OfxParamSetHandle _paramSetHandle;
  std::map<std::string, std::unique_ptr<ParamDescriptor>> _definedParams;

  ParamSetDescriptor();
  void setParamSetHandle(OfxParamSetHandle h);
  ParamDescriptor* findPreviouslyDefinedParam(const std::string& name) const;

  /** @brief Asks the host to define the parameter; returns its property set. */
  OfxPropertySetHandle defineRawParam(const std::string& name, ParamTypeEnum paramType);

  template <class T>
  T* defineParamDescriptor(const std::string& name, ParamTypeEnum paramType);

 public:
  ParamSetDescriptor(const ParamSetDescriptor&) = delete;
  ParamSetDescriptor& operator=(const ParamSetDescriptor&) = delete;
  virtual ~ParamSetDescriptor();

  OfxParamSetHandle getParamSetHandle() const { return _paramSetHandle; }

  /** @brief The descriptor defined under name, or null. */
  ParamDescriptor* getParamDescriptor(const std::string& name) const;

  IntParamDescriptor* defineIntParam(const std::string& name);
  DoubleParamDescriptor* defineDoubleParam(const std::string& name);
  Double2DParamDescriptor* defineDouble2DParam(const std::string& name);
  StringParamDescriptor* defineStringParam(const std::string& name);
  RGBParamDescriptor* defineRGBParam(const std::string& name);
  BooleanParamDescriptor* defineBooleanParam(const std::string& name);
  ChoiceParamDescriptor* defineChoiceParam(const std::string& name);
  GroupParamDescriptor* defineGroupParam(const std::string& name);
  PageParamDescriptor* definePageParam(const std::string& name);
  PushButtonParamDescriptor* definePushButtonParam(const std::string& name);
};

////////////////////////////////////////////////////////////////////////////////
// Instances

/** @brief Base of every parameter instance. Host failures become exceptions. */
class Param {
 protected:
  const ParamSet* _paramSet;
  std::string _paramName;
  ParamTypeEnum _paramType;
  PropertySet _paramProps;
  OfxParamHandle _paramHandle;

  Param(const ParamSet* paramSet, const std::string& name, ParamTypeEnum type,
        OfxParamHandle handle);
  friend class ParamSet;

 public:
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;
  virtual ~Param();

  const std::string& getName() const { return _paramName; }
  ParamTypeEnum getType() const { return _paramType; }
  OfxParamHandle getHandle() const { return _paramHandle; }
  PropertySet& getPropertySet() { return _paramProps; }
};

/** @brief Base of the parameters that hold a value. */
class ValueParam : public Param {
 protected:
  ValueParam(const ParamSet* paramSet, const std::string& name, ParamTypeEnum type,
             OfxParamHandle handle);
  friend class ParamSet;
};

// getValue reads the value at the host's current time, getValueAtTime at
// time t; setValue writes the value itself, never a key at a time.

class IntParam : public ValueParam {
 protected:
  IntParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(int& v);
  int getValue() { int v = 0; getValue(v); return v; }
  void getValueAtTime(double t, int& v);
  int getValueAtTime(double t) { int v = 0; getValueAtTime(t, v); return v; }
  void setValue(int v);
};

class BaseDoubleParam : public ValueParam {
 protected:
  BaseDoubleParam(const ParamSet* paramSet, const std::string& name, ParamTypeEnum type,
                  OfxParamHandle handle);
  friend class ParamSet;
};

class DoubleParam : public BaseDoubleParam {
 protected:
  DoubleParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(double& v);
  double getValue() { double v = 0.0; getValue(v); return v; }
  void getValueAtTime(double t, double& v);
  double getValueAtTime(double t) { double v = 0.0; getValueAtTime(t, v); return v; }
  void setValue(double v);
};

class Double2DParam : public BaseDoubleParam {
 protected:
  Double2DParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(double& x, double& y);
  void getValueAtTime(double t, double& x, double& y);
  void setValue(double x, double y);
};

class RGBParam : public ValueParam {
 protected:
  RGBParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(double& r, double& g, double& b);
  void getValueAtTime(double t, double& r, double& g, double& b);
  void setValue(double r, double g, double b);
};

class StringParam : public ValueParam {
 protected:
  StringParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(std::string& v);
  void getValueAtTime(double t, std::string& v);
  void setValue(const std::string& v);
};

class BooleanParam : public ValueParam {
 protected:
  BooleanParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(bool& v);
  bool getValue() { bool v = false; getValue(v); return v; }
  void getValueAtTime(double t, bool& v);
  bool getValueAtTime(double t) { bool v = false; getValueAtTime(t, v); return v; }
  void setValue(bool v);
};

class ChoiceParam : public ValueParam {
 protected:
  ChoiceParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;

 public:
  void getValue(int& v);
  void getValueAtTime(double t, int& v);
  void setValue(int v);
};

class PushButtonParam : public Param {
 protected:
  PushButtonParam(const ParamSet* paramSet, const std::string& name, OfxParamHandle handle);
  friend class ParamSet;
};

/** @brief The parameters of an effect instance.
 *
 * A fetch returns the same object for the same name every time; the set owns
 * the objects and deletes them with itself. A name the host does not know
 * raises the host's status as Exception::Suite; a parameter of another kind
 * raises Exception::TypeRequest.
 */
class ParamSet {
  OfxParamSetHandle _paramSetHandle;
  mutable std::map<std::string, std::unique_ptr<Param>> _fetchedParams;

  template <class T>
  T* fetchParam(const std::string& name, ParamTypeEnum paramType) const;

 protected:
  ParamSet();
  void setParamSetHandle(OfxParamSetHandle h);

 public:
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;
  virtual ~ParamSet();

  OfxParamSetHandle getParamSetHandle() const { return _paramSetHandle; }

  IntParam* fetchIntParam(const std::string& name) const;
  DoubleParam* fetchDoubleParam(const std::string& name) const;
  Double2DParam* fetchDouble2DParam(const std::string& name) const;
  StringParam* fetchStringParam(const std::string& name) const;
  RGBParam* fetchRGBParam(const std::string& name) const;
  BooleanParam* fetchBooleanParam(const std::string& name) const;
  ChoiceParam* fetchChoiceParam(const std::string& name) const;
  PushButtonParam* fetchPushButtonParam(const std::string& name) const;
};

}  // namespace OFX

#endif  // OFXS_PARAM_H
