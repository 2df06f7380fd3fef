// Parameters as the host keeps them: descriptors (properties only) while a
// plug-in describes itself, and instances with values and keyframes.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofxParam.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {

enum class ParamKind {
  Integer,
  Integer2D,
  Integer3D,
  Double,
  Double2D,
  Double3D,
  RGB,
  RGBA,
  Boolean,
  Choice,
  String,
  Custom,
  PushButton,
  Group,
  Page,
};

// The kind behind an OpenFX parameter type name; false for types this host
// does not offer.
bool paramKindFromType(const std::string& type, ParamKind* kind);
const char* paramTypeName(ParamKind kind);
// Short name used in dumps and messages: "Double", "Double2D", "Choice"...
const char* paramKindName(ParamKind kind);

// Number of values of a kind (0 for kinds that hold none).
int paramValueCount(ParamKind kind);
bool paramHoldsValue(ParamKind kind);
bool paramIsDoubleValued(ParamKind kind);  // Double*, RGB, RGBA
bool paramIsStringValued(ParamKind kind);  // String, Custom

// One value of a parameter: numbers for every numeric kind (integers,
// booleans and choice indices held exactly as doubles), text for strings.
struct ParamValue {
  std::vector<double> numbers;
  std::string text;
  bool operator==(const ParamValue& o) const { return numbers == o.numbers && text == o.text; }
  bool operator!=(const ParamValue& o) const { return !(*this == o); }
};

class ParamSet;

class Param {
 public:
  Param(ParamSet* owner, std::string name, ParamKind kind);

  const std::string& name() const { return name_; }
  ParamKind kind() const { return kind_; }
  ParamSet* owner() const { return owner_; }
  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }

  // ---- values (instances only) -------------------------------------------
  // The default as the instance sees it (normalised defaults already
  // converted to canonical coordinates).
  ParamValue defaultValue() const;
  ParamValue valueAt(double time) const;
  ParamValue value() const;  // the value at the instance's current time when no keys
  // Writes the value; with keys present a plain write sets a key at `time`.
  void setValue(const ParamValue& v, double time);
  void setValueAtTime(double time, const ParamValue& v);
  // Keys, in increasing time.
  std::vector<double> keyTimes() const;
  bool deleteKey(double time);
  void deleteAllKeys();
  bool hasKeys() const;
  // Only for instances: the static value and the default coordinates.
  void initialiseValue(const ParamValue& defaultValue);
  // Copies another parameter's value and keys, shifted by `offset`, keys
  // limited to `range` when given.
  void copyFrom(const Param& other, double offset, const OfxRangeD* range);

  OfxParamHandle handle() { return reinterpret_cast<OfxParamHandle>(this); }
  static Param* fromHandle(OfxParamHandle handle);

 private:
  unsigned magic_;
  ParamSet* owner_;
  std::string name_;
  ParamKind kind_;
  PropertySet props_;

  mutable std::mutex valueMutex_;
  ParamValue staticValue_;
  ParamValue default_;
  std::map<double, ParamValue> keys_;
  void updateAnimatingProperty();
};

class ParamSet {
 public:
  ParamSet();
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  // Adds a parameter descriptor with every property its kind has, at the
  // OpenFX defaults. Returns null when the name is taken.
  Param* define(ParamKind kind, const std::string& name);
  Param* find(const std::string& name);
  const Param* find(const std::string& name) const;
  // Definition order.
  const std::vector<std::unique_ptr<Param>>& params() const { return params_; }
  PropertySet& props() { return props_; }

  // Host options applied to every descriptor defined later.
  void setRejectedProperties(std::vector<std::string> names) { rejected_ = std::move(names); }

  OfxParamSetHandle handle() { return reinterpret_cast<OfxParamSetHandle>(this); }
  static ParamSet* fromHandle(OfxParamSetHandle handle);

  // Set by the instance that owns this set; used for normalised defaults,
  // the instance-changed notification of plug-in writes and edit brackets.
  struct Owner {
    virtual ~Owner() = default;
    virtual void paramWrittenByPlugin(Param& param, double time) = 0;
    virtual double currentTime() const = 0;
    virtual void beginEdit(const std::string& name) = 0;
    virtual void endEdit() = 0;
  };
  void setOwner(Owner* owner) { owner_ = owner; }
  Owner* owner() const { return owner_; }

 private:
  unsigned magic_;
  PropertySet props_;
  std::vector<std::unique_ptr<Param>> params_;
  std::vector<std::string> rejected_;
  Owner* owner_ = nullptr;
};

// Declares every descriptor property of a parameter kind, at its default.
void declareParamDescriptorProperties(PropertySet& props, ParamKind kind,
                                      const std::string& name);

}  // namespace host
}  // namespace ostrel
